// The two print commands: `export_pdf` writes the calling window's view into a
// PDF file with no panel, `print_window` prints it through the print panel.
// The printing itself needs the window system, so it comes in as `StartPrint`;
// this module decides the paper, where the output goes and what is answered.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "dispatcher.h"

namespace tolvane::commands {

// What the main thread is asked to print.
struct PrintRequest {
  std::string label;                     // the calling window
  std::optional<std::string> save_path;  // write a PDF here, no panel; none: print through the panel
  double width_pt = 0, height_pt = 0;    // paper size in points, margins are zero
};

// Called once on the main thread with the operation's success flag. Dropping
// it unreported tells the waiting command that the operation went away.
using PrintReport = std::function<void(bool success)>;

// Runs on the main thread: starts the operation and returns at once. An error
// text (the window is gone, say) is answered to the page as it is.
using StartPrint = std::function<std::optional<std::string>(const PrintRequest&, PrintReport)>;

inline constexpr std::chrono::seconds kPdfExportLimit{60};
inline constexpr std::chrono::seconds kPrintLimit{3600};

struct PrintLimits {
  std::chrono::milliseconds pdf = kPdfExportLimit;
  std::chrono::milliseconds print = kPrintLimit;
};

void register_print_commands(Dispatcher&, PostMain post_main, StartPrint start, PrintLimits limits = {});

// The PDF is written into a private folder beside the target and moved over
// it only once it is known to be good, so a failed export leaves any earlier
// file in place and nobody can slip a link in at the name being written.
class PdfStaging {
 public:
  // Makes the private folder; the error text when the path or folder is unusable.
  static std::optional<std::string> create(const std::string& target, PdfStaging& out);
  PdfStaging() = default;
  PdfStaging(PdfStaging&& other) noexcept;
  PdfStaging& operator=(PdfStaging&& other) noexcept;
  ~PdfStaging();  // removes whatever is still staged

  const std::string& temp_file() const { return file_; }
  // Moves a non-empty regular file over the target; false leaves the target as it was.
  bool commit();

 private:
  void discard();
  std::string target_, dir_, file_;
};

}  // namespace tolvane::commands
