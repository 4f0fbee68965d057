// A tiny HTTP/1.1 server on 127.0.0.1 for the page-fetch tests. Each path is
// answered by a script that writes raw bytes, so tests can send split,
// slow, repeated or broken responses.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tolvane::commands::testing {

// One thread accepts and each connection gets a thread of its own, which serves a single request.
// Tests and those threads share the members, so scripts, requests, descriptors and workers are
// touched under `mu_`, and the flag and the counter are atomic.
class HttpTestServer {
 public:
  struct Request {
    std::string method, path;
    std::vector<std::string> header_lines;  // as received, without the request line
  };
  // Writes the whole response (status line, headers, body) to the connection.
  using Script = std::function<void(int fd, const Request&)>;

  HttpTestServer() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays 0, so the system picks a free one, and getsockname below reads it back. Tests
    // running side by side therefore do not collide.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_fd_, 64);
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, when the socket is listening and the members the thread uses exist.
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~HttpTestServer() {
    // The flag is set before the socket is shut down, so the accept that then fails ends the loop
    // instead of being retried.
    stopping_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);
    ::close(listen_fd_);
    // After this join no new worker can appear, so the list can be walked without the lock below.
    acceptor_.join();
    {
      // Wakes workers blocked in recv. The lock must be released before the joins, because each
      // worker takes it to remove its descriptor.
      std::lock_guard lock(mu_);
      for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : workers_) t.join();
  }

  int port() const { return port_; }
  std::string connect_to() const { return "127.0.0.1:" + std::to_string(port_); }

  void on(const std::string& path, Script script) {
    std::lock_guard lock(mu_);
    // A second script for the same path replaces the first, also while the server is running.
    scripts_[path] = std::move(script);
  }

  // Counts accepted connections, even those that close without sending a request.
  int connections() const { return connections_; }
  std::vector<Request> requests() {
    std::lock_guard lock(mu_);
    return requests_;
  }

  // Helpers for scripts.
  static void send(int fd, const std::string& data) {
    std::size_t off = 0;
    while (off < data.size()) {
      // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that
      // has gone into an error return instead of a SIGPIPE that would end the test process.
      ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return;
      off += static_cast<std::size_t>(n);
    }
  }
  // Headers are given without line ends and without a length, which is added here: the body
  // "missing" gets Content-Length: 7.
  static std::string response(const std::string& status, const std::vector<std::string>& headers,
                              const std::string& body) {
    std::string out = "HTTP/1.1 " + status + "\r\n";
    for (const auto& h : headers) out += h + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return out;
  }
  static Script reply(const std::string& status, const std::vector<std::string>& headers, const std::string& body) {
    // Captures copies, since the script runs long after the arguments are gone.
    return [=](int fd, const Request&) { send(fd, response(status, headers, body)); };
  }
  static Script redirect(const std::string& status, const std::string& location) {
    return reply(status, {"Location: " + location}, "");
  }
  // Keeps the connection open without answering until the server stops.
  Script stall(std::chrono::milliseconds at_most = std::chrono::seconds(30)) {
    // Looks at the stop flag every 10 ms, so the destructor does not wait for the full time.
    return [this, at_most](int, const Request&) {
      auto until = std::chrono::steady_clock::now() + at_most;
      while (!stopping_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
  }

 private:
  void accept_loop() {
    for (;;) {
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (stopping_) return;
        continue;
      }
      ++connections_;
      std::lock_guard lock(mu_);
      // Recorded under the same lock that adds the worker, so the destructor finds the descriptor
      // of each thread it joins.
      open_fds_.push_back(fd);
      workers_.emplace_back([this, fd] { serve(fd); });
    }
  }

  void serve(int fd) {
    std::string in;
    char buf[4096];
    // Reads up to the blank line that ends the headers. A client that closes early leaves this
    // loop too, and what it sent is still recorded.
    while (in.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      in.append(buf, static_cast<std::size_t>(n));
    }
    Request req;
    std::size_t pos = 0, end;
    bool first = true;
    while ((end = in.find("\r\n", pos)) != std::string::npos && end != pos) {
      std::string line = in.substr(pos, end - pos);
      if (first) {
        // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4
        // on. A query stays part of it and must be in the registered path.
        auto sp1 = line.find(' '), sp2 = line.rfind(' ');
        req.method = line.substr(0, sp1);
        req.path = line.substr(sp1 + 1, sp2 - sp1 - 1);
        first = false;
      } else {
        req.header_lines.push_back(line);
      }
      pos = end + 2;
    }
    // The script is copied under the lock and run outside it, so a slow one holds up neither other
    // connections nor the test.
    Script script;
    {
      std::lock_guard lock(mu_);
      requests_.push_back(req);
      auto it = scripts_.find(req.path);
      if (it != scripts_.end()) script = it->second;
    }
    if (script) {
      script(fd, req);
    } else {
      send(fd, response("404 Not Found", {"Content-Type: text/html"}, "missing"));
    }
    ::shutdown(fd, SHUT_WR);
    // Drain until the client closes so that no reset cuts the response short.
    while (::recv(fd, buf, sizeof buf, 0) > 0) {
    }
    std::lock_guard lock(mu_);
    // Removed before it is closed, so the destructor cannot shut down a number the system has
    // given out again.
    std::erase(open_fds_, fd);
    ::close(fd);
  }

  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread acceptor_;
  std::mutex mu_;
  std::map<std::string, Script> scripts_;
  std::vector<Request> requests_;
  std::vector<int> open_fds_;
  std::vector<std::thread> workers_;
};

}  // namespace tolvane::commands::testing
