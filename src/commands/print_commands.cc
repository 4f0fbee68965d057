#include "print_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "args.h"
#include "os_error.h"
#include "paths.h"
#include "utf8.h"

namespace tolvane::commands {
namespace {

using nlohmann::json;

// Carries one success flag from the main thread to the waiting worker. It
// also closes when every copy of the report is gone unsent, so a job or an
// operation that vanished is noticed at once rather than at the time limit.
class ResultChannel {
 public:
  struct Outcome {
    std::optional<bool> success;     // none: closed unsent or timed out
    std::optional<std::string> error;  // the window shell refused the job
  };

  void send(bool ok) { settle([&] { if (!value_) value_ = ok; }); }
  void close() { settle([&] { closed_ = true; }); }
  void refuse(std::string error) { settle([&] { if (!error_) error_ = std::move(error); }); }

  Outcome wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, limit, [&] { return value_ || error_ || closed_; });
    return {value_, error_};
  }

 private:
  template <class F>
  void settle(F f) {
    {
      std::lock_guard lock(mu_);
      f();
    }
    cv_.notify_all();
  }
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<bool> value_;
  std::optional<std::string> error_;
  bool closed_ = false;
};

// The sending end: the first report wins; dropped unsent, it closes the channel.
class Sender {
 public:
  explicit Sender(std::shared_ptr<ResultChannel> ch) : ch_(std::move(ch)) {}
  ~Sender() { ch_->close(); }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  void send(bool ok) { ch_->send(ok); }

 private:
  std::shared_ptr<ResultChannel> ch_;
};

PrintReport report_into(const std::shared_ptr<ResultChannel>& ch) {
  auto sender = std::make_shared<Sender>(ch);
  return [sender](bool ok) { sender->send(ok); };
}

// Posts the print job to the main thread and waits for its report.
ResultChannel::Outcome run_print(const PostMain& post_main, const StartPrint& start, PrintRequest request,
                                 std::chrono::milliseconds limit) {
  auto ch = std::make_shared<ResultChannel>();
  post_main([start, request = std::move(request), report = report_into(ch), ch]() mutable {
    // Our own copy of the report stays alive until the refusal is recorded,
    // so a refused job answers its error and not "did not finish".
    PrintReport mine = std::move(report);
    if (auto error = start(request, mine)) ch->refuse(*error);
  });
  return ch->wait(limit);
}

}  // namespace

// ---- staging -----------------------------------------------------------------

std::optional<std::string> PdfStaging::create(const std::string& target, PdfStaging& out) {
  auto name = final_name(target);
  auto dir = parent_path(target);
  if (!name || !dir) return "Invalid file path: " + target;
  std::string pattern = join_path(*dir, "." + utf8_lossy(*name) + ".print-XXXXXX");
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  // A fresh folder only we may enter: the name written inside it cannot be a
  // link someone else placed.
  if (!::mkdtemp(buf.data())) return os_error_text(errno);
  PdfStaging s;
  s.target_ = target;
  s.dir_ = buf.data();
  s.file_ = s.dir_ + "/out.pdf";
  out = std::move(s);
  return std::nullopt;
}

PdfStaging::PdfStaging(PdfStaging&& other) noexcept { *this = std::move(other); }

PdfStaging& PdfStaging::operator=(PdfStaging&& other) noexcept {
  if (this != &other) {
    discard();
    target_ = std::exchange(other.target_, {});
    dir_ = std::exchange(other.dir_, {});
    file_ = std::exchange(other.file_, {});
  }
  return *this;
}

PdfStaging::~PdfStaging() { discard(); }

bool PdfStaging::commit() {
  if (dir_.empty()) return false;
  struct stat st;
  bool good = ::lstat(file_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
              ::rename(file_.c_str(), target_.c_str()) == 0;
  discard();
  return good;
}

void PdfStaging::discard() {
  if (dir_.empty()) return;
  ::unlink(file_.c_str());
  ::rmdir(dir_.c_str());
  dir_.clear();
  file_.clear();
}

// ---- commands ----------------------------------------------------------------

void register_print_commands(Dispatcher& d, PostMain post_main, StartPrint start, PrintLimits limits) {
  d.add_async("export_pdf", [post_main, start, limits](const json& args, const Caller& caller, Respond respond) {
    ArgReader a(args, "export_pdf");
    const std::string path = a.path("path");
    const double width = a.number("widthPt");
    const double height = a.number("heightPt");
    PdfStaging staging;
    if (auto error = PdfStaging::create(path, staging)) return respond(Answer::error(*error));
    auto got = run_print(post_main, start, PrintRequest{caller.label, staging.temp_file(), width, height}, limits.pdf);
    Answer answer = Answer::json(nullptr);
    if (got.error) {
      answer = Answer::error(*got.error);
    } else if (!got.success) {
      answer = Answer::error("PDF export did not finish");
    } else if (!*got.success || !staging.commit()) {
      // Failure reported: whatever was written is not trusted.
      answer = Answer::error("PDF export failed");
    }
    // Nothing staged may outlive the answer.
    { PdfStaging gone = std::move(staging); }
    respond(std::move(answer));
  });

  d.add_async("print_window", [post_main, start, limits](const json& args, const Caller& caller, Respond respond) {
    ArgReader a(args, "print_window");
    const double width = a.number("widthPt");
    const double height = a.number("heightPt");
    auto got = run_print(post_main, start, PrintRequest{caller.label, std::nullopt, width, height}, limits.print);
    if (got.error) return respond(Answer::error(*got.error));
    if (!got.success) return respond(Answer::error("Printing did not finish"));
    respond(Answer::json(*got.success));
  });
}

}  // namespace tolvane::commands
