#pragma once
// cpp-httplib's server with a front door of the sandbox's own. The library accepts the
// connections, but their requests are read here, by one thread that polls every open
// connection, and a request reaches a worker only once it is all in: its head within the head
// time-out, then its body within the body time-out. So a client that sends slowly, or not at
// all, holds no worker; a head beyond its bounds or a body declared beyond the limit is refused
// from what has come (RequestFrame). Kept-alive connections wait here between their requests too.
// Open connections are bounded per client address and in all.
//
// Internal to the sandbox (it includes the library's header).

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/sandbox/RequestFrame.h"

namespace Korvane::Sandbox {

struct GateLimits {
  FrameLimits frame;
  int headTimeoutMs = 5000;    // from a connection's start, or a kept-alive one's first byte
  int bodyTimeoutMs = 10000;   // from the end of the head
  int keepAliveMs = 3000;      // an idle kept-alive connection is closed after this
  int writeTimeoutMs = 10000;  // for each write of an answer
  int lingerMs = 1000;         // after a refusal, what the client still sends is read and dropped this long
  int maxConnectionsPerClient = 32;
  int maxConnections = 128;
  int workers = 16;
};

// The body of an error answer for a request path: the route group's envelope.
struct ErrorBody {
  std::string contentType;
  std::string text;
};
using ErrorBodyFn = std::function<ErrorBody(const std::string& path, int status)>;

class GatedServer : public httplib::Server {
 public:
  GatedServer(GateLimits limits, ErrorBodyFn errorBody, std::function<void(const std::string&)> log);
  ~GatedServer() override;

  // The requests in `bytes`, answered one after another as a connection that brought them would
  // be, without a socket: what the fuzz target drives.
  std::string AnswerBytes(const std::string& bytes);

  // The library listens with a short queue of connections not yet accepted; a burst of clients
  // beyond it waits for the kernel to try again (a second or more).
  void WidenBacklog(int connections);

  // The answer text the gate writes itself when it refuses a request.
  static std::string RefusalText(int status, const ErrorBody& body);

  // The path the front door read from the request line of the request this thread is answering
  // ("" outside one). The library leaves the request's path empty when it cannot read that
  // line, and its 400 is still to be answered in the envelope of the path's route group.
  static const std::string& FramePath();

 protected:
  // Called by the library with each accepted socket; hands it to the gate and returns at once.
  bool process_and_close_socket(socket_t sock) override;

 private:
  struct Connection;
  class Queue;
  class RequestStream;

  void StartGate();
  void StopGate();
  void Admit(int fd);
  void PollLoop();
  // Looks at what a waiting connection holds: waits on, hands a complete request to a worker,
  // or refuses.
  void Advance(const std::shared_ptr<Connection>& c, int64_t now);
  void Refuse(const std::shared_ptr<Connection>& c, int status, const std::string& path, const std::string& why,
              int64_t now);
  // Hands the connections that hold a whole request to the workers.
  void Dispatch();
  void Serve(const std::shared_ptr<Connection>& c);
  void Close(Connection& c);
  void Wake();

  GateLimits limits_;
  ErrorBodyFn errorBody_;
  std::function<void(const std::string&)> log_;

  mutable std::mutex mu_;
  bool running_ = false;
  bool stopping_ = false;
  int wakeFd_ = -1;
  std::thread poller_;
  std::unique_ptr<httplib::ThreadPool> workers_;
  std::vector<std::shared_ptr<Connection>> waiting_;  // the poller's own
  std::vector<std::shared_ptr<Connection>> arrived_;  // admitted, or back from a worker: for the poller
  std::vector<std::pair<std::string, int>> perClient_;
  int open_ = 0;
};

}  // namespace Korvane::Sandbox
