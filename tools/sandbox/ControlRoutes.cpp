// Test control ("/sandbox/", only with testControl): the endpoints that arm faults, move the
// clock and read counts and orders, and the faults themselves as they strike a request.

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "tools/sandbox/RouteParts.h"
#include "tools/sandbox/SandboxServer.h"

namespace Korvane::Sandbox {

namespace {

// ---- the connection under a request, for the two faults that break it -------------------

// The socket whose ends are this request's two ports. The server library does not hand its
// sockets to handlers, so the process's descriptors are searched; only connected sockets with
// exactly these ends match.
int ConnectionSocket(int localPort, int remotePort) {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  int found = -1;
  while (dirent* e = readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(e->d_name, &end, 10);
    if (!end || *end || fd < 0) continue;
    sockaddr_storage self{}, peer{};
    socklen_t sl = sizeof self, pl = sizeof peer;
    if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&self), &sl) != 0) continue;
    if (self.ss_family != AF_INET) continue;
    if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &pl) != 0) continue;
    auto* s = reinterpret_cast<sockaddr_in*>(&self);
    auto* p = reinterpret_cast<sockaddr_in*>(&peer);
    if (ntohs(s->sin_port) == localPort && ntohs(p->sin_port) == remotePort) {
      found = static_cast<int>(fd);
      break;
    }
  }
  closedir(dir);
  return found;
}

// Resets the connection at once (RST, no FIN). The descriptor number stays valid for the
// server library, which goes on to close an unconnected socket in its place.
void ResetConnection(int localPort, int remotePort) {
  int fd = ConnectionSocket(localPort, remotePort);
  if (fd < 0) return;
  linger l{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  int dead = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (dead < 0) {
    shutdown(fd, SHUT_RDWR);
    return;
  }
  dup2(dead, fd);
  close(dead);
}

}  // namespace

bool SandboxServer::FaultBefore(const httplib::Request& req, httplib::Response& res) {
  auto& fault = CurrentFault();
  fault.reset();
  if (StartsWith(req.path, kControlPrefix)) return false;
  fault = faults_.Take(req.path, options_.testControl);
  if (!fault) return false;
  Log(std::string("sandbox: fault ") + FaultPlan::NameOf(fault->kind) + (fault->after ? " after" : "") + " on " +
      req.path);
  if (fault->after) return false;  // the work first
  switch (fault->kind) {
    case FaultKind::Refuse:
      ResetConnection(req.local_port, req.remote_port);
      fault.reset();
      return true;
    case FaultKind::Delay:
      Sleep(fault->delayMs);
      fault.reset();
      return false;
    case FaultKind::Http500:
      res.status = 500;
      res.set_content("sandbox fault: internal server error", "text/plain");
      fault.reset();
      return true;
    default:
      return false;  // applied to the answer
  }
}

void SandboxServer::FaultAfter(const httplib::Request& req, httplib::Response& res) {
  auto& fault = CurrentFault();
  if (!fault) return;
  Fault f = *fault;
  fault.reset();
  // The headers are made before this runs, so a new body needs its own length.
  auto replaceBody = [&res](const std::string& body) {
    res.body = body;
    res.headers.erase("Content-Length");
    res.set_header("Content-Length", std::to_string(body.size()));
  };
  switch (f.kind) {
    case FaultKind::Refuse:  // after the work: the connection goes before a byte of the answer
      ResetConnection(req.local_port, req.remote_port);
      break;
    case FaultKind::Delay:
      Sleep(f.delayMs);
      break;
    case FaultKind::Http500:
      res.status = 500;
      res.headers.erase("Content-Type");
      res.set_header("Content-Type", "text/plain");
      replaceBody("sandbox fault: internal server error after the work was done");
      break;
    case FaultKind::Twice: {
      // The whole answer, then the same answer again on the connection, as a server that
      // answered twice would: a client that reads the copy takes it for its next answer.
      std::string body = res.body;
      std::string type = res.get_header_value("Content-Type");
      if (type.empty()) type = "application/json";
      std::string copy = "HTTP/1.1 " + std::to_string(res.status) + " OK\r\nContent-Type: " + type +
                         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
      res.body.clear();
      res.headers.erase("Content-Length");
      res.headers.erase("Content-Type");
      res.set_header("Content-Length", std::to_string(body.size()));
      const int wait = f.delayMs > 0 ? f.delayMs : 100;
      res.set_content_provider(body.size(), type.c_str(),
                               [this, body, copy, wait](size_t, size_t, httplib::DataSink& sink) {
                                 sink.write(body.data(), body.size());
                                 Sleep(wait);
                                 sink.write(copy.data(), copy.size());
                                 return true;
                               });
      break;
    }
    case FaultKind::Malformed:
      res.status = 200;
      replaceBody("{code: 0, data: [not, json}");
      break;
    case FaultKind::Truncated:
      replaceBody(res.body.substr(0, res.body.size() / 2));
      break;
    case FaultKind::Reset: {
      std::string body = res.body;
      std::string type = res.get_header_value("Content-Type");
      res.body.clear();
      res.headers.erase("Content-Length");
      res.headers.erase("Content-Type");
      res.set_header("Content-Length", std::to_string(body.size()));
      const int local = req.local_port, remote = req.remote_port;
      res.set_content_provider(body.size(), type.empty() ? "application/octet-stream" : type.c_str(),
                               [this, body, local, remote](size_t, size_t, httplib::DataSink& sink) {
                                 sink.write(body.data(), body.size() / 2);
                                 Sleep(30);  // let the first half reach the client before the reset
                                 ResetConnection(local, remote);
                                 return false;
                               });
      break;
    }
    default:
      break;
  }
}

// ---- test control ------------------------------------------------------------------------

void SandboxServer::Control(const httplib::Request& req, httplib::Response& res) {
  const std::string what = req.matches[1];
  if (what == "faults" && req.method == "POST") {
    auto j = nlohmann::json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("path") || !j["path"].is_string() || !j.contains("kind") ||
        !j["kind"].is_string())
      return SendJson(res, json{{"ok", false}, {"error", "send {\"path\", \"kind\", \"count\", \"delay_ms\"}"}}, 400);
    auto kind = FaultPlan::KindFromName(j["kind"].get<std::string>());
    if (!kind) return SendJson(res, json{{"ok", false}, {"error", "unknown fault kind"}}, 400);
    int count = j.contains("count") && j["count"].is_number_integer() ? j["count"].get<int>() : 1;
    int delay = j.contains("delay_ms") && j["delay_ms"].is_number_integer() ? j["delay_ms"].get<int>() : 0;
    bool after = j.contains("after") && j["after"].is_boolean() && j["after"].get<bool>();
    std::string error;
    if (!ArmFault(j["path"].get<std::string>(), *kind, count, delay, error, after))
      return SendJson(res, json{{"ok", false}, {"error", error}}, 400);
    return SendJson(res, json{{"ok", true}});
  }
  if (what == "clock" && req.method == "POST") {
    auto j = nlohmann::json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("advance_ms") || !j["advance_ms"].is_number_integer() ||
        j["advance_ms"].get<int64_t>() < 0)
      return SendJson(res, json{{"ok", false}, {"error", "send {\"advance_ms\": N} with N of 0 or more"}}, 400);
    AdvanceClock(j["advance_ms"].get<int64_t>());
    return SendJson(res, json{{"ok", true}});
  }
  if (what == "reset" && req.method == "POST") {
    faults_.Clear();
    return SendJson(res, json{{"ok", true}});
  }
  if (what == "requests" && req.method == "GET") {
    json counts = json::object();
    for (const auto& [path, n] : faults_.Counts()) counts[path] = n;
    return SendJson(res, json{{"counts", counts}});
  }
  if (what == "orders" && req.method == "GET") {
    json list = json::array();
    for (const auto& o : store_.All()) {
      json history = json::array();
      for (const auto& e : store_.History(o.order_no))
        history.push_back(json{{"status", e.status}, {"what", e.what}, {"at", e.at}});
      list.push_back(json{{"order_no", o.order_no},
                          {"app_order_id", o.launched_for},
                          {"kind", o.kind},
                          {"channel", o.channel},
                          {"amount", o.amount},
                          {"status", o.status},
                          {"step", o.step},
                          {"history", history}});
    }
    return SendJson(res, json{{"orders", list}});
  }
  SendJson(res, json{{"ok", false}, {"error", "unknown control request"}}, 404);
}

}  // namespace Korvane::Sandbox
