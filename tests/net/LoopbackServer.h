#pragma once
// Servers for the request tests, all on 127.0.0.1 with a port the OS picks:
//   LoopbackServer - a real HTTP server (cpp-httplib) whose handlers the test writes;
//   ClosingServer  - accepts connections and closes them at once, without a byte of answer;
//   ScriptedServer - a bare HTTP/1.1 server that counts the requests that arrive, answers the
//                    first few on a kept-alive connection and then drops or ignores the rest;
//   SilentListener - a port whose listen queue is full, so connecting to it never completes.
// Pump() drives a TestWorld until a condition holds, bounded in frames and wall time.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/FixedStep.h"

namespace KorvaneTest {

class LoopbackServer {
 public:
  LoopbackServer() = default;
  ~LoopbackServer() { Stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& http() { return server_; }

  // Binds and starts serving; false when no port could be bound.
  bool Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return server_.is_running();
  }
  void Stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  int port() const { return port_; }
  std::string root() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

class ClosingServer {
 public:
  ClosingServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 16) != 0) return;
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        int c = accept(fd_, nullptr, nullptr);
        if (c < 0) continue;
        ++accepted;
        // Read what the client sent, so it sees a clean close rather than a reset.
        char buf[4096];
        pollfd q{c, POLLIN, 0};
        if (poll(&q, 1, 200) > 0) (void)!read(c, buf, sizeof buf);
        close(c);
      }
    });
  }
  ~ClosingServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  ClosingServer(const ClosingServer&) = delete;
  ClosingServer& operator=(const ClosingServer&) = delete;
  int port() const { return port_; }
  std::string root() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::atomic<int> accepted{0};

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Requests are read in full (headers and a Content-Length body) before they count as arrived.
// The first `answered` arrivals get `answer` as a 200 with "Connection: keep-alive"; every later
// one is then dropped (the connection closed without a byte of answer) or held (the connection
// stays open and silent until the server stops). With `twiceAfterMs`, every answer is written
// again that long after the first copy, before anything else on its connection (as a server
// with one worker per connection would), and an answer's "n" is its request's number.
class ScriptedServer {
 public:
  enum class Then { Drop, Hold };

  ScriptedServer(int answered, Then then, std::string answer = R"({"code":0})", int twiceAfterMs = 0)
      : answered_(answered), then_(then), answer_(std::move(answer)), twiceAfterMs_(twiceAfterMs) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 16) != 0) return;
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (auto& [c, buf] : conns_) close(c);
    if (fd_ >= 0) close(fd_);
  }
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int port() const { return port_; }
  std::string root() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::atomic<int> arrivals{0};
  std::atomic<int> connections{0};

 private:
  using Clock = std::chrono::steady_clock;
  // Writes what is due on every connection, in order.
  void Flush() {
    for (auto& [c, conn] : conns_)
      while (!conn.out.empty() && conn.out.front().first <= Clock::now()) {
        (void)!write(c, conn.out.front().second.data(), conn.out.front().second.size());
        conn.out.erase(conn.out.begin());
      }
  }
  void Serve() {
    while (!stop_) {
      Flush();
      std::vector<pollfd> fds{{fd_, POLLIN, 0}};
      for (auto& [c, buf] : conns_) fds.push_back({c, POLLIN, 0});
      if (poll(fds.data(), fds.size(), 20) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        int c = accept(fd_, nullptr, nullptr);
        if (c >= 0) {
          ++connections;
          conns_[c];
        }
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        int c = fds[i].fd;
        char chunk[4096];
        ssize_t n = read(c, chunk, sizeof chunk);
        if (n <= 0) {
          close(c);
          conns_.erase(c);
          continue;
        }
        Conn& conn = conns_[c];
        if (conn.silent) continue;  // held: read and ignore
        conn.buf.append(chunk, static_cast<size_t>(n));
        while (TakeRequest(conn.buf)) {
          int count = ++arrivals;
          if (count <= answered_) {
            std::string body = answer_;
            if (twiceAfterMs_ > 0) body = R"({"code":0,"n":)" + std::to_string(count) + "}";
            std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: keep-alive\r\n"
                                "Content-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
            Clock::time_point at = conn.out.empty() ? Clock::now() : conn.out.back().first;
            conn.out.emplace_back(at, reply);
            if (twiceAfterMs_ > 0) conn.out.emplace_back(at + std::chrono::milliseconds(twiceAfterMs_), reply);
            Flush();
          } else if (then_ == Then::Drop) {
            close(c);
            conns_.erase(c);  // `conn` is gone: leave the loop at once
            break;
          } else {
            conn.silent = true;
            break;
          }
        }
      }
    }
  }
  // Removes one complete request from the front of `buf`; false while it is incomplete.
  static bool TakeRequest(std::string& buf) {
    size_t end = buf.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    std::string head = buf.substr(0, end);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char ch) { return std::tolower(ch); });
    size_t length = 0;
    size_t at = head.find("\r\ncontent-length:");
    if (at != std::string::npos) length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
    if (buf.size() < end + 4 + length) return false;
    buf.erase(0, end + 4 + length);
    return true;
  }

  struct Conn {
    std::string buf;
    bool silent = false;
    std::vector<std::pair<Clock::time_point, std::string>> out;  // what to write, and when
  };
  int answered_;
  Then then_;
  std::string answer_;
  int twiceAfterMs_ = 0;
  int fd_ = -1;
  int port_ = 0;
  std::map<int, Conn> conns_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A listening port that never accepts, with its one-place queue taken by a connection of its
// own: the kernel drops further connection attempts, so a client's connect hangs until it gives up.
class SilentListener {
 public:
  SilentListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 0) != 0) return;
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    // Fill the queue (a backlog of 0 still holds one connection; two make sure of it).
    for (int i = 0; i < 2; ++i) {
      int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      (void)!connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      fillers_.push_back(c);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    port_ = ntohs(addr.sin_port);
  }
  ~SilentListener() {
    for (int c : fillers_) close(c);
    if (fd_ >= 0) close(fd_);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int port() const { return port_; }
  std::string root() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

// Steps the world one frame at a time (with a short real sleep, so transfers progress) until
// `done` holds; at most `maxFrames` frames and 20 s of wall time. Returns whether it held.
inline bool Pump(Engine::TestWorld& world, const std::function<bool()>& done, int maxFrames = 1200) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) return false;
    world.Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

}  // namespace KorvaneTest
