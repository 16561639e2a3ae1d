/*
 * Starts a program with pipes on its standard input and output, exchanges bytes with it without
 * blocking, and later takes down the program and the processes below it. Write queues into a
 * buffer that Flush drains, and Read collects output until the pipe ends. Exited reaps the child
 * without waiting and sets the flag that guards later uses of its process id. NoteDescendants
 * keeps a list built from /proc, which End works through after the child itself has gone.
 */
#include "platform/webview/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace Platform {

namespace {

// Fields of /proc/<pid>/stat after the command name: state, parent, ..., start time (22nd).
struct ProcStat {
  char state = '?';
  pid_t parent = 0;
  unsigned long long startTime = 0;
};

bool ReadStat(pid_t pid, ProcStat& out) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(f, line)) return false;
  // The command name stands in parentheses and may itself hold spaces or ')', so splitting starts
  // after the last one. For "7 (a) b) S 1" the first field is then S.
  size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(line.substr(close + 1));
  std::string field;
  std::vector<std::string> fields;
  while (rest >> field) fields.push_back(field);
  // Field 3 of the line lands at index 0, so the start time, field 22, is at index 22 - 3 = 19 and
  // at least 20 fields are needed.
  if (fields.size() < 20) return false;
  out.state = fields[0].empty() ? '?' : fields[0][0];
  out.parent = static_cast<pid_t>(std::stol(fields[1]));
  out.startTime = std::stoull(fields[19]);
  return true;
}

// Direct children of every thread of `pid`.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> out;
  std::error_code ec;
  std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", ec);
  if (ec) return out;
  for (const auto& task : tasks) {
    std::ifstream f(task.path() / "children");
    pid_t child = 0;
    while (f >> child) out.push_back(child);
  }
  return out;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

ChildProcess::~ChildProcess() { End(std::chrono::milliseconds(1000)); }

bool ChildProcess::Start(const std::vector<std::string>& argv, std::string& error, bool quiet) {
  if (pid_ > 0 || argv.empty()) {
    error = argv.empty() ? "nothing to start" : "already started";
    return false;
  }
  int toChild[2], fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    close(toChild[0]);
    close(toChild[1]);
    return false;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Nothing else of ours (sockets, the window system's descriptors) leaks into the helper.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  // The child starts with no signal blocked and SIGPIPE at its default, whatever this thread has
  // set; a blocked or ignored signal would otherwise stay so across the exec.
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Group 0 makes the child lead a new group whose id is its own pid, which is what lets End kill
  // the group through -pid_.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // Our copies of the child's ends must go: while we held the write end of its output, Read would
  // never see that output end.
  close(toChild[0]);
  close(fromChild[1]);
  if (rc != 0) {
    error = argv[0] + ": " + std::strerror(rc);
    close(toChild[1]);
    close(fromChild[0]);
    return false;
  }
  pid_ = pid;
  exited_ = false;
  in_ = toChild[1];
  out_ = fromChild[0];
  SetNonBlocking(in_);
  SetNonBlocking(out_);
  return true;
}

// Drains the pipe until it is empty or closed. Bytes that arrived just before the end are appended
// even when this returns false, so look at the buffer either way.
bool ChildProcess::Read(std::string& into) {
  if (out_ < 0) return false;
  char buf[16384];
  for (;;) {
    ssize_t n = read(out_, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    CloseOutput();  // end of output, or an error that means the same
    return false;
  }
}

bool ChildProcess::WaitReadable(std::chrono::milliseconds timeout) {
  if (out_ < 0) return false;
  pollfd p{out_, POLLIN, 0};
  int rc = poll(&p, 1, static_cast<int>(timeout.count()));
  return rc > 0;
}

bool ChildProcess::Write(std::string_view bytes) {
  if (in_ < 0) return false;
  pending_.append(bytes);
  return Flush();
}

bool ChildProcess::Flush() {
  if (in_ < 0) return false;
  // A write to a pipe nobody reads raises SIGPIPE, which would end the game; hold it back on
  // this thread and take it off again, so the write just fails with EPIPE.
  sigset_t pipeSet, old;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
  bool ok = true;
  while (!pending_.empty()) {
    ssize_t n = write(in_, pending_.data(), pending_.size());
    if (n > 0) {
      pending_.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;  // the rest goes next time
    ok = false;
    // If the caller already had SIGPIPE blocked it is left pending, since restoring that mask does
    // not deliver it. Otherwise it must be consumed here, before the mask below unblocks it.
    if (errno == EPIPE && !sigismember(&old, SIGPIPE)) {
      timespec zero{};
      sigtimedwait(&pipeSet, nullptr, &zero);
    }
    pending_.clear();
    CloseInput();
    break;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

bool ChildProcess::Exited() {
  if (pid_ <= 0) return true;
  if (exited_) return true;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  // ECHILD means there is no such child left to wait for, so that counts as exited too.
  if (r == pid_ || (r < 0 && errno == ECHILD)) exited_ = true;
  return exited_;
}

void ChildProcess::Signal(int signal) {
  // Exited comes first because an unreaped child keeps its pid reserved; once reaped, the number
  // could belong to a stranger.
  if (!Exited()) kill(pid_, signal);
}

// A pid can be reused, so the start time must match as well. A zombie counts as gone: it has ended
// and only awaits its parent.
bool ChildProcess::Alive(const Known& k) {
  ProcStat st;
  if (!ReadStat(k.pid, st)) return false;
  return st.startTime == k.startTime && st.state != 'Z' && st.state != 'X';
}

std::vector<pid_t> ChildProcess::Descendants() const {
  std::vector<pid_t> out;
  if (pid_ <= 0 || exited_) return out;
  std::vector<pid_t> todo = ChildrenOf(pid_);
  while (!todo.empty()) {
    pid_t p = todo.back();
    todo.pop_back();
    if (std::find(out.begin(), out.end(), p) != out.end()) continue;
    out.push_back(p);
    for (pid_t c : ChildrenOf(p)) todo.push_back(c);
  }
  return out;
}

// Call this while the child lives: once it ends, its children get another parent and can no longer
// be found below it. Those noted earlier stay listed until they end.
void ChildProcess::NoteDescendants() {
  for (pid_t p : Descendants()) {
    ProcStat st;
    if (!ReadStat(p, st)) continue;
    auto same = [&](const Known& k) { return k.pid == p; };
    auto it = std::find_if(descendants_.begin(), descendants_.end(), same);
    if (it == descendants_.end())
      descendants_.push_back({p, st.startTime});
    else
      it->startTime = st.startTime;
  }
  descendants_.erase(std::remove_if(descendants_.begin(), descendants_.end(), [](const Known& k) { return !Alive(k); }),
                     descendants_.end());
}

void ChildProcess::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

void ChildProcess::CloseOutput() {
  if (out_ >= 0) close(out_);
  out_ = -1;
}

// Can take about twice the grace, once for the child and once for its noted descendants: with the
// destructor's 1000 ms, about two seconds. Afterwards pid_ is -1, so a second End returns at once
// and Start may be used again.
void ChildProcess::End(std::chrono::milliseconds grace) {
  if (pid_ <= 0) return;
  if (!Exited()) NoteDescendants();
  Flush();
  CloseInput();
  using clock = std::chrono::steady_clock;
  auto deadline = clock::now() + grace;
  while (!Exited() && clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (!Exited()) {
    // The negative pid reaches the processes still in the child's group; noted descendants that
    // moved to another group are dealt with further down.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
  }
  // What it started notices it is gone and leaves by itself; give that the same time.
  auto anyAlive = [this] { return std::any_of(descendants_.begin(), descendants_.end(), Alive); };
  deadline = clock::now() + grace;
  while (anyAlive() && clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  for (const Known& k : descendants_)
    if (Alive(k)) kill(k.pid, SIGKILL);
  descendants_.clear();
  CloseOutput();
  pending_.clear();
  pid_ = -1;
}

}  // namespace Platform
