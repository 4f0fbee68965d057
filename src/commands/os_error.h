// Error texts and times in the forms every command answers with.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace tolvane::commands {

// The system's description of `err` followed by " (os error N)".
std::string os_error_text(int err);

// Milliseconds since the epoch: whole seconds × 1000 plus nanoseconds / 1e6.
// A time before the epoch gives 0; a nanosecond part outside 0..999,999,999
// gives nothing.
std::optional<std::uint64_t> millis_since_epoch(const struct timespec& ts);

}  // namespace tolvane::commands
