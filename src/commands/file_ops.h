// The file-system work behind the file commands, on plain POSIX calls.
// Each operation answers an empty error on success or the text the page
// shows on failure.
#pragma once

#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::commands::fileops {

// Files above this size are refused by the whole-file reads: they would be
// copied into the page in one message and hold up every window meanwhile.
inline constexpr std::uint64_t kMaxReadBytes = 256ull * 1024 * 1024;

struct Status {
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
  static Status success() { return {}; }
  static Status fail(std::string text) { return {std::move(text)}; }
};

// Whole contents of a regular file (symbolic links followed).
Status read_all(const std::string& path, std::string& out, std::uint64_t limit = kMaxReadBytes);

// Modification time in milliseconds, following links.
Status mtime_millis(const std::string& path, std::uint64_t& out);

// Replaces the file at `path` in one step: a temporary file beside the real
// target (after resolving links) is written, flushed and renamed over it.
// On success `mtime` holds the new file's modification time.
Status atomic_write(const std::string& path, std::string_view data, std::uint64_t* mtime);

struct Info {
  std::uint64_t size = 0, created = 0, modified = 0;
};
Status file_info(const std::string& path, Info& out);

bool exists(const std::string& path);

// Creates `dir` and its missing parents; an existing folder is no failure.
Status make_dirs(const std::string& dir);

// Copies the bytes of a regular file over `to` (created or truncated). Refuses
// when `to` is the very file being read.
Status copy(const std::string& from, const std::string& to);

Status copy_file(const std::string& from, const std::string& to);
Status move_file(const std::string& from, const std::string& to);
Status rename_path(const std::string& from, const std::string& to);

// The permission change that saves and copies make, replaceable so tests can
// stand for a file system that refuses it (some network and removable-media
// mounts do). Answers 0 or -1 with errno set, as fchmod does.
using FchmodFn = int (*)(int fd, mode_t mode);
extern FchmodFn fchmod_call;

}  // namespace tolvane::commands::fileops
