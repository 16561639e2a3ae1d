/*
 * Reads HTTP requests from many sockets on one polling thread and gives a worker only those that
 * are all in. A socket goes from the accept loop through Admit into arrived_, then into the
 * poller's waiting_, and once Advance finds a whole request, Dispatch passes it to Serve on a
 * worker, which puts it back into arrived_ or closes it. One side at a time holds a connection, so
 * its fields need no lock; mu_ guards the hand-over list, the counts and the stop flags. StopGate
 * ends the poller before the workers, because the poller feeds them.
 */
#include "tools/sandbox/GatedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

namespace Korvane::Sandbox {

namespace {

// Steady clock, so that setting the system's time cannot stretch or cut short a deadline.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const char* Reason(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 408:
      return "Request Timeout";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 415:
      return "Unsupported Media Type";
    case 431:
      return "Request Header Fields Too Large";
    case 503:
      return "Service Unavailable";
    default:
      return "Error";
  }
}

// What a refused client gets when nothing better is known of its request.
constexpr const char* kTooMany = "too many connections from this client";

// Knows IPv4 and IPv6 only; on failure ip and port keep what the caller put there, which
// get_local_ip_and_port uses for its defaults.
bool Address(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                : getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  if (rc != 0) return false;
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    auto* a = reinterpret_cast<sockaddr_in*>(&addr);
    inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
    inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    port = ntohs(a->sin6_port);
  } else {
    return false;
  }
  ip = text;
  return true;
}

// Best effort: a refusal is a few hundred bytes, which an open socket takes at once.
void SendNow(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // Runs on the accept loop or the poller, so it must not block: if the socket takes no more,
    // the rest is given up. MSG_NOSIGNAL turns a vanished client into an error instead of a
    // SIGPIPE that would end the process.
    ssize_t k = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (k > 0) {
      done += static_cast<size_t>(k);
    } else if (k < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

}  // namespace

struct GatedServer::Connection {
  enum class Phase { Waiting, Busy, Draining, Closed };
  int fd = -1;
  std::string peer;
  int peerPort = 0;
  std::string buffer;  // bytes in and not yet answered
  Phase phase = Phase::Waiting;
  bool started = false;  // a byte of the next request has come
  bool inBody = false;   // its head is in, its body not yet
  size_t needed = 0;     // head and body, once the head is in
  int64_t deadline = 0;
  int served = 0;
  size_t dropped = 0;  // while draining
  RequestFrame frame;  // when busy: the request a worker answers
};

// The library's accept loop hands every accepted socket to its task queue; this one gives it to
// the gate at once, on the accept loop's own thread.
class GatedServer::Queue : public httplib::TaskQueue {
 public:
  explicit Queue(GatedServer& server) : server_(server) {}
  // Run inline, since the task only ends up in Admit, which does not wait for the client; a slow
  // task here would hold up accepting.
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override { server_.StopGate(); }

 private:
  GatedServer& server_;
};

// One buffered request for the library to read, and the connection (or a string) its answer
// goes to.
class GatedServer::RequestStream : public httplib::Stream {
 public:
  RequestStream(int fd, std::string request, std::string peer, int peerPort, int writeTimeoutMs, std::string* out)
      : fd_(fd),
        request_(std::move(request)),
        peer_(std::move(peer)),
        peerPort_(peerPort),
        writeTimeoutMs_(writeTimeoutMs),
        out_(out) {}

  bool is_readable() const override { return at_ < request_.size(); }
  bool is_writable() const override {
    if (out_) return true;
    pollfd p{fd_, POLLOUT, 0};
    return poll(&p, 1, writeTimeoutMs_) > 0 && (p.revents & POLLOUT);
  }
  // Never past the request: the library reads no body of its own beyond what the gate framed.
  ssize_t read(char* ptr, size_t size) override {
    // At the end of the request this gives 0, which the library takes as the end of the input, so
    // a pipelined next request is never read as part of this one.
    size_t n = std::min(size, request_.size() - at_);
    std::copy_n(request_.data() + at_, n, ptr);
    at_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    if (out_) {
      out_->append(ptr, size);
      return static_cast<ssize_t>(size);
    }
    size_t done = 0;
    while (done < size) {
      // The socket is non-blocking (Admit), so a full send buffer shows as EAGAIN and is waited
      // out in is_writable. The time-out starts anew at each stall: a client that keeps reading
      // slowly is not cut off.
      ssize_t k = ::send(fd_, ptr + done, size - done, MSG_NOSIGNAL);
      if (k > 0) {
        done += static_cast<size_t>(k);
      } else if (k < 0 && errno == EINTR) {
        continue;
      } else if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!is_writable()) return -1;  // the client reads nothing for the whole time-out
      } else {
        return -1;
      }
    }
    return static_cast<ssize_t>(done);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = peer_;
    port = peerPort_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
    if (fd_ >= 0) Address(fd_, false, ip, port);
  }
  socket_t socket() const override { return fd_; }

 private:
  int fd_;
  std::string request_;
  size_t at_ = 0;
  std::string peer_;
  int peerPort_;
  int writeTimeoutMs_;
  std::string* out_;
};

GatedServer::GatedServer(GateLimits limits, ErrorBodyFn errorBody, std::function<void(const std::string&)> log)
    : limits_(limits), errorBody_(std::move(errorBody)), log_(std::move(log)) {
  // The library asks for its task queue when it starts to listen, so the poller and workers start
  // only then; a server used just for AnswerBytes has no threads.
  new_task_queue = [this] {
    StartGate();
    return new Queue(*this);
  };
}

GatedServer::~GatedServer() { StopGate(); }

std::string GatedServer::RefusalText(int status, const ErrorBody& body) {
  return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\nContent-Type: " + body.contentType +
         "\r\nContent-Length: " + std::to_string(body.text.size()) + "\r\nConnection: close\r\n\r\n" + body.text;
}

void GatedServer::WidenBacklog(int connections) {
  // Calling listen again on a socket that already listens only changes its queue length. Before
  // the library has bound one there is nothing to widen.
  const socket_t sock = svr_sock_;
  if (sock != INVALID_SOCKET) ::listen(sock, connections);
}

void GatedServer::StartGate() {
  // The new poller takes mu_ first thing in its loop, so it cannot run on before workers_ and the
  // flags are all set.
  std::lock_guard<std::mutex> l(mu_);
  if (running_) return;
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  stopping_ = false;
  running_ = true;
  workers_ = std::make_unique<httplib::ThreadPool>(static_cast<size_t>(std::max(1, limits_.workers)));
  poller_ = std::thread([this] { PollLoop(); });
}

void GatedServer::StopGate() {
  {
    std::lock_guard<std::mutex> l(mu_);
    if (!running_) return;
    // From here on Admit and Serve put nothing more into arrived_, so what is swapped out below is
    // all there will be.
    stopping_ = true;
  }
  // Called with mu_ released, as Wake locks it itself. Without it the poller could sleep in poll
  // with no time-out and the join would not return.
  Wake();
  // Joined before the workers shut down: Dispatch runs on the poller and must not enqueue into a
  // pool that is going away. After the join this thread may touch waiting_ too.
  if (poller_.joinable()) poller_.join();
  // Requests being answered finish (their connections close after them).
  workers_->shutdown();
  std::vector<std::shared_ptr<Connection>> left;
  {
    std::lock_guard<std::mutex> l(mu_);
    // Swapped out under the lock and closed outside it, because Close takes mu_.
    left.swap(arrived_);
  }
  for (auto& c : left) Close(*c);
  for (auto& c : waiting_) Close(*c);
  waiting_.clear();
  std::lock_guard<std::mutex> l(mu_);
  workers_.reset();
  ::close(wakeFd_);
  // The descriptor is closed and set to -1 under mu_, so a late Wake finds either an open one or
  // none and never writes to a reused number.
  wakeFd_ = -1;
  running_ = false;
}

// Adds 1 to the eventfd's counter, so wakes before the poller looks fold into one and none is
// lost. Callers must not hold mu_, and must have changed the shared state first.
void GatedServer::Wake() {
  std::lock_guard<std::mutex> l(mu_);
  if (wakeFd_ < 0) return;
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

bool GatedServer::process_and_close_socket(socket_t sock) {
  Admit(sock);
  return true;
}

void GatedServer::Admit(int fd) {
  auto c = std::make_shared<Connection>();
  c->fd = fd;
  // Clients whose address cannot be read all share the entry "?", and so one per-client limit.
  if (!Address(fd, true, c->peer, c->peerPort)) c->peer = "?";
  // The poller reads each socket until EAGAIN; a blocking one would stall every other connection
  // there.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  bool admitted = false;
  {
    // Check, count and hand-over happen under one lock, so two admissions cannot both take the
    // last place. With the default limits the 33rd open connection of one address is refused, and
    // so is the 129th in all.
    std::lock_guard<std::mutex> l(mu_);
    auto it = std::find_if(perClient_.begin(), perClient_.end(), [&](const auto& p) { return p.first == c->peer; });
    const int mine = it == perClient_.end() ? 0 : it->second;
    if (!stopping_ && mine < limits_.maxConnectionsPerClient && open_ < limits_.maxConnections) {
      if (it == perClient_.end()) {
        perClient_.emplace_back(c->peer, 1);
      } else {
        ++it->second;
      }
      ++open_;
      // The head's time runs from here, so a client that connects and sends nothing is closed too.
      c->deadline = NowMs() + limits_.headTimeoutMs;
      arrived_.push_back(c);
      admitted = true;
    }
  }
  if (admitted) return Wake();
  SendNow(fd, RefusalText(503, {"text/plain; charset=utf-8", kTooMany}));
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
  if (log_) log_(std::string("sandbox: refused a connection: ") + kTooMany);
}

void GatedServer::Close(Connection& c) {
  // Makes a second Close harmless: the descriptor is closed and the counts lowered once. The
  // caller must not hold mu_.
  if (c.fd < 0) return;
  ::close(c.fd);
  c.fd = -1;
  c.phase = Connection::Phase::Closed;
  // The swap frees the memory now; clear would keep it, and a closed connection stays in waiting_
  // until the next Dispatch.
  std::string().swap(c.buffer);
  std::lock_guard<std::mutex> l(mu_);
  auto it = std::find_if(perClient_.begin(), perClient_.end(), [&](const auto& p) { return p.first == c.peer; });
  // An entry goes when its count reaches 0, so perClient_ holds only addresses with open
  // connections and stays short enough for a linear search.
  if (it != perClient_.end() && --it->second == 0) perClient_.erase(it);
  --open_;
}

void GatedServer::Refuse(const std::shared_ptr<Connection>& c, int status, const std::string& path,
                         const std::string& why, int64_t now) {
  SendNow(c->fd, RefusalText(status, errorBody_(path, status)));
  // What the client still sends is read and dropped for a while, so that closing with unread
  // bytes does not reset the connection before the client has read the answer.
  ::shutdown(c->fd, SHUT_WR);
  // The connection stays in waiting_, where PollLoop goes on reading it until the client closes,
  // too much has come or lingerMs is over.
  c->phase = Connection::Phase::Draining;
  std::string().swap(c->buffer);
  c->deadline = now + limits_.lingerMs;
  if (log_) log_("sandbox: refused a request (" + std::to_string(status) + ": " + why + ")");
}

void GatedServer::Advance(const std::shared_ptr<Connection>& c, int64_t now) {
  if (c->phase != Connection::Phase::Waiting || c->buffer.empty()) return;
  if (!c->started) {
    c->started = true;
    // A kept-alive connection's head is timed from its first byte; a new one's from its start.
    if (c->served > 0) c->deadline = now + limits_.headTimeoutMs;
  }
  // Saves framing the buffer again for every piece of a body. With a head of 200 bytes and a body
  // of 1000, needed is 1200, and at 700 bytes this returns.
  if (c->inBody && c->buffer.size() < c->needed) return;
  RequestFrame frame = FrameRequest(c->buffer, limits_.frame);
  switch (frame.state) {
    case RequestFrame::State::Refused:
      return Refuse(c, frame.status, frame.path, frame.reason, now);
    case RequestFrame::State::NeedMore:
      // True only the first time the head is found complete, so the body's deadline is set once
      // and not pushed on by each piece, and 100 Continue is sent once.
      if (frame.headBytes > 0 && !c->inBody) {
        c->inBody = true;
        c->needed = frame.headBytes + frame.bodyBytes;
        c->deadline = now + limits_.bodyTimeoutMs;
        if (frame.expectsContinue) SendNow(c->fd, "HTTP/1.1 100 Continue\r\n\r\n");
      }
      return;
    // The buffer may hold bytes past this request; they stay for Serve, which removes just the
    // answered part.
    case RequestFrame::State::Complete:
      // Handed to a worker once the poller holds it no more (Dispatch).
      c->phase = Connection::Phase::Busy;
      c->frame = std::move(frame);
      return;
  }
}

void GatedServer::Dispatch() {
  std::vector<std::shared_ptr<Connection>> busy;
  // Busy connections leave waiting_ before any is enqueued, so the poller does not look at one
  // that a worker is changing. Closed ones are dropped here as well, and not during the scans of
  // PollLoop, which rely on fixed positions.
  std::erase_if(waiting_, [&](const auto& c) {
    if (c->phase == Connection::Phase::Busy) busy.push_back(c);
    return c->phase == Connection::Phase::Busy || c->phase == Connection::Phase::Closed;
  });
  for (auto& c : busy) workers_->enqueue([this, c] { Serve(c); });
}

namespace {

// One per thread, as several workers answer different paths at once.
thread_local std::string framePath;

// The frame's path for the library's answer to it (FramePath), for as long as it is answered.
class AnsweringPath {
 public:
  explicit AnsweringPath(const std::string& path) { framePath = path; }
  // Cleared by the destructor so that the path is gone even if answering throws, and cannot show
  // up in the thread's next request.
  ~AnsweringPath() { framePath.clear(); }
  AnsweringPath(const AnsweringPath&) = delete;
  AnsweringPath& operator=(const AnsweringPath&) = delete;
};

}  // namespace

const std::string& GatedServer::FramePath() { return framePath; }

void GatedServer::Serve(const std::shared_ptr<Connection>& c) {
  const RequestFrame frame = std::move(c->frame);
  // With a maximum of 5 requests per connection, the fifth comes with served at 4 and 4 + 1 >= 5
  // makes it the last; process_request is told so before it answers.
  bool last = c->served + 1 >= static_cast<int>(keep_alive_max_count_);
  {
    std::lock_guard<std::mutex> l(mu_);
    last = last || stopping_;
  }
  // The head comes from the frame, the body from the buffer behind the head's original length, so
  // the two lengths to cut by are those of the bytes received.
  RequestStream stream(c->fd, frame.head + c->buffer.substr(frame.headBytes, frame.bodyBytes), c->peer, c->peerPort,
                       limits_.writeTimeoutMs, nullptr);
  bool closed = false;
  bool ok = false;
  {
    const AnsweringPath answering(frame.path);
    ok = process_request(stream, last, closed, nullptr);
  }
  ++c->served;
  // Only the answered request goes; a pipelined next one stays and is framed when the poller takes
  // the connection back.
  c->buffer.erase(0, frame.headBytes + frame.bodyBytes);
  if (!ok || closed || last) return Close(*c);
  c->phase = Connection::Phase::Waiting;
  c->started = c->inBody = false;
  c->needed = 0;
  // Set before the connection is handed back: once it is in arrived_, the poller owns it and this
  // thread must not touch its fields.
  c->deadline = NowMs() + limits_.keepAliveMs;
  bool back = false;
  {
    std::lock_guard<std::mutex> l(mu_);
    // stopping_ is looked at again because it may have been set during the answer. The poller may
    // then be gone, and a connection put into arrived_ would have nobody to take it.
    if (!stopping_) {
      arrived_.push_back(c);
      back = true;
    }
  }
  if (!back) return Close(*c);
  Wake();
}

void GatedServer::PollLoop() {
  std::vector<pollfd> fds;
  std::vector<char> chunk(16 * 1024);
  for (;;) {
    std::vector<std::shared_ptr<Connection>> fresh;
    {
      std::lock_guard<std::mutex> l(mu_);
      // Leaves the connections in waiting_ as they are; StopGate closes them after the join.
      if (stopping_) return;
      fresh.swap(arrived_);
    }
    int64_t now = NowMs();
    for (auto& c : fresh) {
      waiting_.push_back(c);
      Advance(c, now);  // a kept-alive connection may hold its next request already
    }
    Dispatch();

    // Entry 0 is the wake descriptor and entry i belongs to waiting_[i - 1]. This holds because
    // nothing adds to or removes from waiting_ until the next round.
    fds.assign(1, pollfd{wakeFd_, POLLIN, 0});
    int64_t next = INT64_MAX;
    for (const auto& c : waiting_) {
      fds.push_back(pollfd{c->fd, POLLIN, 0});
      next = std::min(next, c->deadline);
    }
    // Sleeps until the nearest deadline, at most a second: one 5000 ms away gives 1000, one
    // already past gives 0. With no connection it is -1, and only Wake ends the sleep.
    const int timeout = next == INT64_MAX ? -1 : static_cast<int>(std::clamp<int64_t>(next - now, 0, 1000));
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return;
    now = NowMs();
    if (fds[0].revents & POLLIN) {
      // Reading sets the counter back to 0; otherwise poll would return at once from now on.
      uint64_t n = 0;
      [[maybe_unused]] ssize_t k = ::read(wakeFd_, &n, sizeof n);
    }
    for (size_t i = 1; i < fds.size(); ++i) {
      auto& c = waiting_[i - 1];
      if (fds[i].revents == 0) continue;
      for (;;) {
        ssize_t k = ::recv(c->fd, chunk.data(), chunk.size(), 0);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (k <= 0) {  // the client has gone, or closed its end
          Close(*c);
          break;
        }
        if (c->phase == Connection::Phase::Draining) {
          c->dropped += static_cast<size_t>(k);
          // Draining is bounded by size as well as time: past one largest head plus one largest
          // body the connection is closed.
          if (c->dropped > limits_.frame.maxBodyBytes + limits_.frame.maxHeadBytes) Close(*c);
          if (c->phase == Connection::Phase::Closed) break;
          continue;
        }
        const bool newLine = std::find(chunk.data(), chunk.data() + k, '\n') != chunk.data() + k;
        c->buffer.append(chunk.data(), static_cast<size_t>(k));
        // The head is looked at again only when a line has ended or it has outgrown its bound.
        if (newLine || c->inBody || c->buffer.size() > limits_.frame.maxHeadBytes) Advance(c, now);
        // A complete request stops the reading, so what follows waits in the kernel until the
        // answer is out; a refused one is drained from the next poll on.
        if (c->phase != Connection::Phase::Waiting) break;
      }
    }
    for (auto& c : waiting_) {
      if (c->phase == Connection::Phase::Closed || c->phase == Connection::Phase::Busy || c->deadline > now) continue;
      // Only a request Advance has begun on is told 408. A refusal made earlier in this round is
      // not closed here, as its new deadline lies ahead.
      if (c->phase == Connection::Phase::Waiting && c->started) {
        // Framed once more just for the path, which picks the envelope of the answer.
        Refuse(c, 408, FrameRequest(c->buffer, limits_.frame).path, "not all in within its time", now);
      } else {
        Close(*c);  // idle, or done draining
      }
    }
  }
}

// Follows Serve's loop with a string in place of the socket. A whole request followed by half of
// another gives the first answer and then a 408; empty input gives an empty string.
std::string GatedServer::AnswerBytes(const std::string& bytes) {
  std::string out;
  std::string_view rest = bytes;
  for (size_t served = 0; !rest.empty(); ++served) {
    RequestFrame frame = FrameRequest(rest, limits_.frame);
    if (frame.state != RequestFrame::State::Complete) {
      // What a connection that stopped sending here gets, at once or after its time-out.
      const int status = frame.state == RequestFrame::State::Refused ? frame.status : 408;
      out += RefusalText(status, errorBody_(frame.path, status));
      break;
    }
    RequestStream stream(-1, frame.head + std::string(rest.substr(frame.headBytes, frame.bodyBytes)), "127.0.0.1", 0,
                         limits_.writeTimeoutMs, &out);
    const bool last = served + 1 >= keep_alive_max_count_;
    bool closed = false;
    bool ok = false;
    {
      const AnsweringPath answering(frame.path);
      ok = process_request(stream, last, closed, nullptr);
    }
    // Moves the view on without copying, so the next round starts at the following request.
    rest.remove_prefix(frame.headBytes + frame.bodyBytes);
    if (!ok || closed || last) break;
  }
  return out;
}

}  // namespace Korvane::Sandbox
