#pragma once
// A helper program of ours, started from an argument vector (never through a shell) in a
// process group of its own, that we talk to over its standard input and output. Reads and
// writes never block: output waits in a buffer until the pipe takes it, and a helper that has
// gone away shows as a closed pipe rather than a SIGPIPE. Ending it also ends the processes it
// started (a browser engine leaves several), so nothing outlives its use.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] (a path) with the given arguments; false with `error` set when it could not.
  // Its standard error is ours, unless `quiet` sends it nowhere.
  bool Start(const std::vector<std::string>& argv, std::string& error, bool quiet = false);
  bool Running() const { return pid_ > 0 && !exited_; }
  pid_t pid() const { return pid_; }

  // Appends what the child wrote since the last call; false once its output has ended.
  bool Read(std::string& into);
  // Waits up to `timeout` for output (or its end); true when there is something to read.
  bool WaitReadable(std::chrono::milliseconds timeout);
  // Queues bytes for the child's input and sends what the pipe takes; false when the child
  // no longer reads.
  bool Write(std::string_view bytes);
  // Tries again to send what is queued.
  bool Flush();
  // Whether the child has exited (reaping it when it has).
  bool Exited();
  // Sends the child a signal, e.g. to ask a server that ignores its input to stop.
  void Signal(int signal);

  // Remembers the processes the child has started so far, so they can be ended even after
  // the child itself is gone.
  void NoteDescendants();
  // Every live process below the child, direct or not.
  std::vector<pid_t> Descendants() const;
  // Closes the child's input (a well-behaved helper ends on that), waits up to `grace` for it
  // and for what it started to end, then kills whatever is left.
  void End(std::chrono::milliseconds grace);

 private:
  struct Known {
    pid_t pid;
    unsigned long long startTime;
  };
  void CloseInput();
  void CloseOutput();
  static bool Alive(const Known& k);

  pid_t pid_ = -1;
  bool exited_ = false;
  int in_ = -1;   // the child's standard input, our end
  int out_ = -1;  // the child's standard output, our end
  std::string pending_;
  std::vector<Known> descendants_;
};

}  // namespace Platform
