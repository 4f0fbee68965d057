#include "file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <set>

#include "os_error.h"
#include "paths.h"
#include "utf8.h"

namespace tolvane::commands::fileops {

FchmodFn fchmod_call = ::fchmod;

namespace {

Status from_errno(int err) { return Status::fail(os_error_text(err)); }

// Closes on scope exit; keeps errors of explicit closes visible.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { if (fd_ >= 0) ::close(fd_); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  bool valid() const { return fd_ >= 0; }
  int close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd);
  }

 private:
  int fd_;
};

int open_retry(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::open(path, flags, mode); while (fd < 0 && errno == EINTR);
  return fd;
}

bool write_all(int fd, const char* p, std::size_t n, int& err) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool fsync_retry(int fd, int& err) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    err = errno;
    return false;
  }
  return true;
}

void set_blocking(int fd) {
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
}

std::optional<std::string> canonical(const std::string& path) {
  char* p = ::realpath(path.c_str(), nullptr);
  if (!p) return std::nullopt;
  std::string out(p);
  std::free(p);
  return out;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string not_regular(const std::string& path) { return "Not a regular file: " + path; }

// Copy with the kernel's help where it can, plain reads and writes otherwise.
Status copy_bytes(int in, int out) {
  bool kernel = true;
  char buf[1 << 16];
  for (;;) {
    if (kernel) {
      ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
      if (n > 0) continue;
      if (n == 0) return Status::success();
      if (errno == EINTR) continue;
      if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM) {
        kernel = false;
        continue;
      }
      return from_errno(errno);
    }
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) return Status::success();
    if (n < 0) {
      if (errno == EINTR) continue;
      return from_errno(errno);
    }
    int err = 0;
    if (!write_all(out, buf, static_cast<std::size_t>(n), err)) return from_errno(err);
  }
}

Status copy_then_delete(const std::string& from, const std::string& to) {
  Status s = copy(from, to);
  if (!s.ok()) return s;
  if (::unlink(from.c_str()) != 0) return from_errno(errno);
  return Status::success();
}

Status make_parent_dirs(const std::string& path) {
  auto parent = parent_path(path);
  if (!parent || parent->empty()) return Status::success();
  return make_dirs(*parent);
}

}  // namespace

Status read_all(const std::string& path, std::string& out, std::uint64_t limit) {
  // Look before opening: opening a FIFO waits for a writer and opening a
  // device can have effects of its own.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return from_errno(errno);
  if (S_ISDIR(st.st_mode)) return from_errno(EISDIR);
  if (!S_ISREG(st.st_mode)) return Status::fail(not_regular(path));
  Fd fd(open_retry(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return from_errno(errno);
  if (::fstat(fd.get(), &st) != 0) return from_errno(errno);
  if (S_ISDIR(st.st_mode)) return from_errno(EISDIR);
  if (!S_ISREG(st.st_mode)) return Status::fail(not_regular(path));
  const std::string too_large = "Too large to read (over " + std::to_string(limit >> 20) + " MiB): " + path;
  if (static_cast<std::uint64_t>(st.st_size) > limit) return Status::fail(too_large);
  set_blocking(fd.get());

  out.clear();
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return from_errno(errno);
    }
    if (out.size() + static_cast<std::size_t>(n) > limit) return Status::fail(too_large);  // grew while read
    out.append(buf, static_cast<std::size_t>(n));
  }
  return Status::success();
}

Status mtime_millis(const std::string& path, std::uint64_t& out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return from_errno(errno);
  auto ms = millis_since_epoch(st.st_mtim);
  if (!ms) return Status::fail("invalid timestamp");
  out = *ms;
  return Status::success();
}

namespace {

// Saves killed midway leave their temporary file ("." + name + "." + process
// id + ".tmp") beside the document. Those of processes that no longer exist
// are removed; a live process's save (ours included) is never touched.
void remove_dead_leftovers(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  const std::string prefix = "." + name + ".";
  const pid_t self = ::getpid();
  while (const struct dirent* e = ::readdir(d)) {
    std::string_view entry = e->d_name;
    if (entry.size() <= prefix.size() + 4 || entry.substr(0, prefix.size()) != prefix ||
        entry.substr(entry.size() - 4) != ".tmp")
      continue;
    std::string_view digits = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
    if (digits.size() > 9 || digits.front() == '0' ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
      continue;
    const pid_t pid = static_cast<pid_t>(std::strtol(std::string(digits).c_str(), nullptr, 10));
    if (pid == self || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    const std::string leftover = join_path(dir, std::string(entry));
    struct stat st;
    if (::lstat(leftover.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
      ::unlink(leftover.c_str());
  }
  ::closedir(d);
}

}  // namespace

Status atomic_write(const std::string& path, std::string_view data, std::uint64_t* mtime) {
  if (!final_name(path)) return Status::fail("Invalid file path: " + path);

  // Save to the real file so that a document opened through a symbolic link
  // stays a link to the saved file.
  std::string target = path;
  struct stat old_st;
  bool had_file = ::stat(path.c_str(), &old_st) == 0;
  if (had_file) {
    if (auto real = canonical(path)) target = *real;
  }
  auto name = final_name(target);
  auto dir = parent_path(target);
  if (!name || !dir) return Status::fail("Invalid file path: " + path);
  const std::string tmp =
      join_path(*dir, "." + utf8_lossy(*name) + "." + std::to_string(::getpid()) + ".tmp");
  {
    // Once per document and run: a folder of thousands of files is read once,
    // not on every save.
    static std::mutex mutex;
    static std::set<std::string> swept;
    std::lock_guard lock(mutex);
    if (swept.insert(target).second) remove_dead_leftovers(*dir, utf8_lossy(*name));
  }

  // Never through a link and never someone else's file: a leftover of ours
  // (the name holds our process id) is removed and the create retried once.
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  Fd fd(open_retry(tmp.c_str(), flags, 0666));
  if (!fd.valid() && errno == EEXIST) {
    struct stat lst;
    if (::lstat(tmp.c_str(), &lst) == 0 && (S_ISREG(lst.st_mode) || S_ISLNK(lst.st_mode)) &&
        ::unlink(tmp.c_str()) == 0) {
      fd.reset(open_retry(tmp.c_str(), flags, 0666));
    } else {
      errno = EEXIST;
    }
  }
  if (!fd.valid()) return from_errno(errno);

  auto fail = [&](int err) {
    if (fd.valid()) fd.close();
    ::unlink(tmp.c_str());
    return from_errno(err);
  };

  int err = 0;
  if (had_file && S_ISREG(old_st.st_mode)) {
    // Keep the owner and group where the system lets us (it often will not
    // for the owner; the group is the part that usually matters)...
    struct stat mine;
    if (::fstat(fd.get(), &mine) == 0 && (mine.st_uid != old_st.st_uid || mine.st_gid != old_st.st_gid)) {
      if (::fchown(fd.get(), old_st.st_uid, old_st.st_gid) != 0) (void)!::fchown(fd.get(), static_cast<uid_t>(-1), old_st.st_gid);
    }
    // ...and the permissions (a private note stays private). Some network and
    // removable-media file systems refuse any change; the save still goes through.
    (void)fchmod_call(fd.get(), old_st.st_mode & 07777);
  }
  if (!write_all(fd.get(), data.data(), data.size(), err)) return fail(err);
  if (!fsync_retry(fd.get(), err)) return fail(err);
  struct stat new_st;
  bool have_new = ::fstat(fd.get(), &new_st) == 0;
  if (fd.close() != 0 && errno != EINTR) return fail(errno);
  if (::rename(tmp.c_str(), target.c_str()) != 0) return fail(errno);

  // The file is replaced from here on: nothing below may report a failure.
  {
    Fd d(open_retry(dir->empty() ? "." : dir->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.valid()) fsync_retry(d.get(), err);
  }
  if (mtime) {
    std::uint64_t ms = 0;
    if (!mtime_millis(target, ms).ok() && have_new) ms = millis_since_epoch(new_st.st_mtim).value_or(0);
    *mtime = ms;
  }
  return Status::success();
}

Status file_info(const std::string& path, Info& out) {
  struct statx sx;
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return from_errno(errno);
  auto ms = [](const struct statx_timestamp& t) {
    struct timespec ts{static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
    return millis_since_epoch(ts).value_or(0);
  };
  out.size = sx.stx_size;
  // Some file systems keep no birth time; 0 says "unknown" without failing.
  out.created = (sx.stx_mask & STATX_BTIME) ? ms(sx.stx_btime) : 0;
  out.modified = ms(sx.stx_mtime);
  return Status::success();
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

Status make_dirs(const std::string& dir) {
  if (dir.empty()) return Status::success();
  if (::mkdir(dir.c_str(), 0777) == 0) return Status::success();
  int err = errno;
  struct stat st;
  if (err == EEXIST) {
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Status::success();
    return from_errno(EEXIST);
  }
  if (err != ENOENT) {
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Status::success();
    return from_errno(err);
  }
  auto parent = parent_path(dir);
  if (!parent || parent->empty() || *parent == dir) return from_errno(err);
  Status up = make_dirs(*parent);
  if (!up.ok()) return up;
  if (::mkdir(dir.c_str(), 0777) == 0) return Status::success();
  err = errno;
  if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Status::success();
  return from_errno(err);
}

Status copy(const std::string& from, const std::string& to) {
  struct stat src;
  if (::stat(from.c_str(), &src) != 0) return from_errno(errno);
  if (S_ISDIR(src.st_mode)) return from_errno(EISDIR);
  if (!S_ISREG(src.st_mode)) return Status::fail(not_regular(from));
  Fd in(open_retry(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!in.valid()) return from_errno(errno);
  if (::fstat(in.get(), &src) != 0) return from_errno(errno);
  if (!S_ISREG(src.st_mode)) return Status::fail(not_regular(from));
  set_blocking(in.get());

  // Open without truncating, so that a target which is the source itself is
  // noticed before a single byte is lost.
  Fd out(open_retry(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, src.st_mode & 07777));
  if (!out.valid()) return from_errno(errno);
  struct stat dst;
  if (::fstat(out.get(), &dst) != 0) return from_errno(errno);
  if (same_file(src, dst)) return Status::fail("Cannot copy " + from + " onto itself");
  if (!S_ISREG(dst.st_mode)) return Status::fail(not_regular(to));
  set_blocking(out.get());
  if (::ftruncate(out.get(), 0) != 0) return from_errno(errno);
  // Best effort, as for saves: a file system that refuses it still takes the copy.
  (void)fchmod_call(out.get(), src.st_mode & 07777);
  Status s = copy_bytes(in.get(), out.get());
  if (!s.ok()) return s;
  if (out.close() != 0 && errno != EINTR) return from_errno(errno);
  return Status::success();
}

Status copy_file(const std::string& from, const std::string& to) {
  Status s = make_parent_dirs(to);
  if (!s.ok()) return s;
  return copy(from, to);
}

Status move_file(const std::string& from, const std::string& to) {
  struct stat a, b;
  if (::stat(from.c_str(), &a) == 0 && ::stat(to.c_str(), &b) == 0 && same_file(a, b)) {
    return Status::fail("Cannot move " + from + " onto itself");
  }
  Status s = make_parent_dirs(to);
  if (!s.ok()) return s;
  if (::rename(from.c_str(), to.c_str()) == 0) return Status::success();
  return copy_then_delete(from, to);
}

Status rename_path(const std::string& from, const std::string& to) {
  // Two names of one file (a change of letter case on a volume that ignores
  // case, say) are a rename, not a clash.
  const bool same = canonical(from) == canonical(to);
  if (!same && exists(to)) {
    std::string name = final_name(to).value_or(to);
    return Status::fail("\u201C" + name + "\u201D already exists there.");
  }
  if (::rename(from.c_str(), to.c_str()) == 0) return Status::success();
  struct stat st;
  if (::stat(from.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Status::fail("Could not move " + from);
  if (same && exists(from)) return Status::fail("Could not move " + from);  // copying onto itself would lose it
  return copy_then_delete(from, to);
}

}  // namespace tolvane::commands::fileops
