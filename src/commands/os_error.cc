#include "os_error.h"

#include <cstring>

namespace tolvane::commands {

std::string os_error_text(int err) {
  char buf[256];
  // GNU strerror_r returns the message, which may or may not live in buf.
  const char* msg = strerror_r(err, buf, sizeof buf);
  return std::string(msg) + " (os error " + std::to_string(err) + ")";
}

std::optional<std::uint64_t> millis_since_epoch(const struct timespec& ts) {
  if (ts.tv_nsec < 0 || ts.tv_nsec > 999'999'999) return std::nullopt;
  if (ts.tv_sec < 0) return 0;
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000u;
}

}  // namespace tolvane::commands
