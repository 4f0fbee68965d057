// Prints figures for the command path; not a test, nothing is asserted.
//  1. Command round trip (dispatch on the main loop, answer back on it), p50
//     and p99 over 1,000 calls, against fetching a tiny asset over a kept-alive
//     loopback HTTP connection, as a ratio.
//  2. Saving a 1 MB file with write_file against `dd conv=fsync` of the same bytes.
#include <arpa/inet.h>
#include <glib.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/file_ops.h"

using namespace tolvane::commands;
using Clock = std::chrono::steady_clock;
extern char** environ;

namespace {

// Converts to fractional microseconds, so calls shorter than one microsecond don't round to zero.
double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Stats {
  double p50, p99;
};
// Takes its own copy because it sorts, and needs at least one sample. For 1,000 samples it picks
// indexes 500 and 990; for 30 it picks 15 and 29, so there p99 is simply the slowest run.
Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)]};
}

std::vector<double> round_trips(Dispatcher& d, GMainContext* ctx, const char* name, const std::string& args,
                                int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) {
    // A plain bool is enough because the answer is expected on this same thread, from inside the
    // loop below. The callback holds a reference to it, so the loop must not be left before the
    // answer has come; a command that never answers would keep it here.
    bool done = false;
    auto t0 = Clock::now();
    d.dispatch(name, args, Caller{"main"}, [&](Answer) { done = true; });
    while (!done) g_main_context_iteration(ctx, TRUE);
    out.push_back(us(Clock::now() - t0));
  }
  return out;
}

// A kept-alive HTTP server answering every request with two bytes.
class TinyServer {
 public:
  // Binds without naming a port, so the kernel picks a free one. The socket is already listening
  // when the thread starts, so a client may connect as soon as the constructor returns.
  TinyServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 4);
    // Reads the address back from the socket to learn which port the kernel chose.
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      // Accepts a single connection, so all the requests have to travel over that one.
      int c = ::accept(fd_, nullptr, nullptr);
      std::string in;
      char buf[4096];
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";
      for (;;) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        // Zero means the client has closed its end; this is how the thread normally finishes.
        if (n <= 0) break;
        in.append(buf, static_cast<std::size_t>(n));
        std::size_t end;
        // A blank line ends a request without a body. One read may hold several requests or part
        // of one, so complete ones are cut off and answered in turn and the rest waits in the
        // buffer.
        while ((end = in.find("\r\n\r\n")) != std::string::npos) {
          in.erase(0, end + 4);
          ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
      }
      ::close(c);
    });
  }
  // Closing the listening socket doesn't end a connection already accepted, so the client must
  // have closed its own before this runs, or the join would wait for it. tiny_fetches does so when
  // it cleans up its handle.
  ~TinyServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  int port() const { return port_; }

 private:
  int fd_, port_;
  std::thread thread_;
};

std::vector<double> tiny_fetches(int port, int n) {
  // One handle serves all the requests, which lets libcurl reuse the connection.
  CURL* c = curl_easy_init();
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/tiny.txt";
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Returning the full size tells libcurl that the data was taken. Without a callback the bodies
  // would be written to standard output, among the figures.
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t m, void*) { return s * m; });
  std::vector<double> out;
  // Makes one request more than asked, so n samples remain after the first is dropped.
  for (int i = 0; i < n + 1; ++i) {
    auto t0 = Clock::now();
    curl_easy_perform(c);
    if (i > 0) out.push_back(us(Clock::now() - t0));  // the first one opens the connection
  }
  curl_easy_cleanup(c);
  return out;
}

// Times dd from its start to its exit, in microseconds, or returns -1 when it can't be started.
double run_dd(const std::string& from, const std::string& to) {
  std::string in = "if=" + from, of = "of=" + to;
  // With conv=fsync, dd flushes the file to disk before it exits, so the time covers more than
  // filling the page cache.
  const char* argv[] = {"dd", in.c_str(), of.c_str(), "bs=1M", "conv=fsync", "status=none", nullptr};
  auto t0 = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, "dd", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
  int status;
  waitpid(pid, &status, 0);
  return us(Clock::now() - t0);
}

}  // namespace

int main() {
  GMainContext* ctx = g_main_context_default();
  // An idle source always runs on the thread iterating the context;
  // g_main_context_invoke would run the job on the worker itself whenever it
  // can take the context.
  Dispatcher d([ctx](std::function<void()> job) {
    GSource* source = g_idle_source_new();
    // Idle sources start at a lower priority; this puts the jobs level with ordinary event
    // sources.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    // The job is moved to the heap because it runs after this function has returned. The source
    // runs it once, and the destroy callback deletes it when the source is removed.
    g_source_set_callback(
        source,
        [](gpointer p) {
          (*static_cast<std::function<void()>*>(p))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(job)), [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
    g_source_attach(source, ctx);
    // The context holds its own reference after the attach, so the creator's is given up here.
    g_source_unref(source);
  });
  register_file_commands(d);
  // Echo does no work of its own, so its time is almost wholly the cost of passing the call and
  // the answer along.
  d.add_async("echo", [](const nlohmann::json& args, const Caller&, Respond r) { r(Answer::json(args)); });

  const int n = 1000;
  // These results are thrown away, so one-time costs of the first calls stay out of the figures.
  round_trips(d, ctx, "path_exists", R"({"path":"/"})", 50);  // warm up
  auto sync_rt = stats(round_trips(d, ctx, "path_exists", R"({"path":"/"})", n));
  auto async_rt = stats(round_trips(d, ctx, "echo", R"({"x":1})", n));
  curl_global_init(CURL_GLOBAL_DEFAULT);
  TinyServer server;
  auto fetch = stats(tiny_fetches(server.port(), n));

  std::printf("command round trip over %d calls (microseconds)\n", n);
  std::printf("  sync  path_exists   p50 %8.1f  p99 %8.1f\n", sync_rt.p50, sync_rt.p99);
  std::printf("  async echo (pool)   p50 %8.1f  p99 %8.1f\n", async_rt.p50, async_rt.p99);
  std::printf("  tiny asset fetch    p50 %8.1f  p99 %8.1f  (kept-alive loopback HTTP)\n", fetch.p50, fetch.p99);
  std::printf("  ratio async/fetch   p50 %8.2fx p99 %8.2fx  (target <= 1.5x)\n", async_rt.p50 / fetch.p50,
              async_rt.p99 / fetch.p99);
  std::printf("  note: the dispatcher alone; the web view's message hop is measured by the host.\n");

  // Saving 1 MB.
  auto dir = std::filesystem::temp_directory_path() / ("tolvane-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string mb(1 << 20, 'x');
  // Puts a newline at every 64th byte, which makes 16,384 lines and so resembles text rather than
  // one endless line.
  for (std::size_t i = 0; i < mb.size(); i += 64) mb[i] = '\n';
  const std::string src = (dir / "src.md").string(), save = (dir / "save.md").string(), dd = (dir / "dd.md").string();
  {
    // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
    // closed before dd reads it.
    std::ofstream(src, std::ios::binary) << mb;
  }
  std::vector<double> saves, dds;
  // Saves and dd runs alternate, so a change in disk load during the test touches both series
  // alike.
  for (int i = 0; i < 30; ++i) {
    auto t0 = Clock::now();
    fileops::atomic_write(save, mb, nullptr);
    saves.push_back(us(Clock::now() - t0));
    dds.push_back(run_dd(src, dd));
  }
  auto s = stats(saves), dst = stats(dds);
  std::printf("saving 1 MB, 30 runs (microseconds)\n");
  std::printf("  write_file          p50 %8.1f  p99 %8.1f\n", s.p50, s.p99);
  std::printf("  dd conv=fsync       p50 %8.1f  p99 %8.1f  (includes starting dd)\n", dst.p50, dst.p99);
  std::printf("  ratio save/dd       p50 %8.2fx\n", s.p50 / dst.p50);

  // A save looks through its folder for leftovers of ended saves: a small
  // note beside 10 and beside 5,000 other files.
  auto small_save = [&](int others) {
    // Each count gets a folder of its own (f10, f5000), so the files of one run don't weigh on the
    // other.
    auto folder = dir / ("f" + std::to_string(others));
    std::filesystem::create_directories(folder);
    for (int i = 0; i < others; ++i) std::ofstream((folder / ("n" + std::to_string(i) + ".md")).string()) << "x";
    std::vector<double> t;
    for (int i = 0; i < 30; ++i) {
      auto t0 = Clock::now();
      // Every run writes the same name, so the first creates the note and the other 29 save over
      // it.
      fileops::atomic_write((folder / "note.md").string(), "# Note\n", nullptr);
      t.push_back(us(Clock::now() - t0));
    }
    return stats(t);
  };
  auto few = small_save(10), many = small_save(5000);
  std::printf("saving a small note, 30 runs (microseconds)\n");
  std::printf("  beside 10 files     p50 %8.1f\n", few.p50);
  std::printf("  beside 5,000 files  p50 %8.1f\n", many.p50);
  // A ratio near 1 means that the cost of a save hardly depends on how full its folder is.
  std::printf("  ratio 5,000/10      p50 %8.2fx\n", many.p50 / few.p50);
  std::filesystem::remove_all(dir);
  return 0;
}
