#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "os_error.h"

extern char** environ;

namespace tolvane::commands {
namespace {

// A write to a pipe whose reader has gone must fail with EPIPE, not end the
// program. A handler someone else installed is left alone.
void ignore_sigpipe_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction old{};
    if (::sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
      struct sigaction ign{};
      ign.sa_handler = SIG_IGN;
      ::sigemptyset(&ign.sa_mask);
      ::sigaction(SIGPIPE, &ign, nullptr);
    }
  });
}

struct Fd {
  int fd = -1;
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

bool make_pipe(Fd& read_end, Fd& write_end) {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return false;
  read_end.fd = p[0];
  write_end.fd = p[1];
  return true;
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

bool is_folder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

// Reads what is there; false once the pipe has ended (or failed).
bool drain(Fd& fd, std::string& into, std::size_t cap, bool& over) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.fd, buf, sizeof buf);
    if (n > 0) {
      std::size_t room = into.size() < cap ? cap - into.size() : 0;
      if (static_cast<std::size_t>(n) > room) over = true;
      into.append(buf, std::min(room, static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    fd.reset();
    return false;
  }
}

}  // namespace

bool ChildResult::exited_ok() const {
  return started && failure.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ChildResult run_child(const ChildRequest& req) {
  ignore_sigpipe_once();
  ChildResult result;

  Fd in_r, in_w, out_r, out_w, err_r, err_w;
  if ((req.input && !make_pipe(in_r, in_w)) || !make_pipe(out_r, out_w) || !make_pipe(err_r, err_w)) {
    result.failure = os_error_text(errno);
    return result;
  }

  SpawnSetup s;
  if (req.input) {
    posix_spawn_file_actions_adddup2(&s.actions, in_r.fd, 0);
  } else {
    posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&s.actions, out_w.fd, 1);
  posix_spawn_file_actions_adddup2(&s.actions, err_w.fd, 2);
  // A folder that is missing or not a folder leaves the host's own.
  if (req.cwd && is_folder(*req.cwd)) posix_spawn_file_actions_addchdir_np(&s.actions, req.cwd->c_str());
  // Nothing else the host has open reaches the child.
  posix_spawn_file_actions_addclosefrom_np(&s.actions, 3);

  // The child starts with no blocked signals and SIGPIPE at its default (an
  // ignored signal would survive exec), in a process group of its own so a
  // stop at the time limit also reaches whatever it started.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&s.attr, &none);
  posix_spawnattr_setsigdefault(&s.attr, &defaults);
  posix_spawnattr_setpgroup(&s.attr, 0);
  posix_spawnattr_setflags(&s.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(req.program.c_str()));
  for (const auto& a : req.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, req.program.c_str(), &s.actions, &s.attr, argv.data(), environ);
  if (rc != 0) {
    result.failure = os_error_text(rc);
    return result;
  }
  result.started = true;
  in_r.reset();
  out_w.reset();
  err_w.reset();

  if (in_w.fd >= 0) set_nonblocking(in_w.fd);
  set_nonblocking(out_r.fd);
  set_nonblocking(err_r.fd);

  const std::string empty;
  const std::string& input = req.input ? *req.input : empty;
  std::size_t written = 0;
  if (in_w.fd >= 0 && input.empty()) in_w.reset();

  const auto deadline = std::chrono::steady_clock::now() + req.time_limit;
  bool err_over = false;
  auto stop_child = [&] { ::kill(-pid, SIGKILL); };

  while (out_r.fd >= 0 || err_r.fd >= 0 || in_w.fd >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      stop_child();
      break;
    }
    struct pollfd fds[3];
    nfds_t n = 0;
    int in_at = -1, out_at = -1, err_at = -1;
    if (in_w.fd >= 0) fds[in_at = n++] = {in_w.fd, POLLOUT, 0};
    if (out_r.fd >= 0) fds[out_at = n++] = {out_r.fd, POLLIN, 0};
    if (err_r.fd >= 0) fds[err_at = n++] = {err_r.fd, POLLIN, 0};
    int ready = ::poll(fds, n, static_cast<int>(std::min<long long>(left.count(), 60'000)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      result.failure = os_error_text(errno);
      stop_child();
      break;
    }
    if (ready == 0) continue;

    if (in_at >= 0 && fds[in_at].revents) {
      for (;;) {
        ssize_t w = ::write(in_w.fd, input.data() + written, input.size() - written);
        if (w > 0) {
          written += static_cast<std::size_t>(w);
          if (written == input.size()) {
            in_w.reset();  // the child sees the end of its input
            break;
          }
          continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // The child stopped reading (it may have failed early); keep
        // collecting what it says and its status.
        result.write_failure = w == 0 ? std::string("failed to write whole buffer") : os_error_text(errno);
        in_w.reset();
        break;
      }
    }
    if (out_at >= 0 && fds[out_at].revents) {
      bool over = false;
      drain(out_r, result.out, req.max_output, over);
      if (over) {
        result.too_much_output = true;
        stop_child();
        break;
      }
    }
    if (err_at >= 0 && fds[err_at].revents) drain(err_r, result.err, req.max_errors, err_over);
  }
  in_w.reset();
  out_r.reset();
  err_r.reset();

  // The pipes have ended; a child that lingers after closing them is still
  // held to the time limit.
  bool stopped = result.timed_out || result.too_much_output || !result.failure.empty();
  for (;;) {
    pid_t w = ::waitpid(pid, &result.status, stopped ? 0 : WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {
      result.failure = os_error_text(errno);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timed_out = true;
      stop_child();
      stopped = true;
      continue;
    }
    ::usleep(5000);
  }
  return result;
}

}  // namespace tolvane::commands
