// Printing a document view with WebKit: into a PDF file with no panel, or to a
// printer through the print panel. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/gtk/gtk_platform.h"

namespace tolvane::platform {

// Starts printing `label`'s view on paper of `width_pt` × `height_pt` points
// with no margins and returns at once. With `save_path` the PDF goes to that
// file and no panel shows; without it the print panel asks for the printer.
// `done` is called once on the main thread with the operation's success (false
// when the panel was cancelled); if the operation goes away without reporting,
// `done` is dropped uncalled. Answers an error text when nothing could start.
Status print_view(GtkPlatform& platform, const std::string& label, const std::optional<std::string>& save_path,
                  double width_pt, double height_pt, std::function<void(bool)> done);

}  // namespace tolvane::platform
