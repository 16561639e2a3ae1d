#include "engine/Prefs.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/Debug.h"
#include "engine/SaveFile.h"
#include "engine/World.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {
// The index follows the order of types in PrefsStore::Value, so reordering the variant means
// changing these cases too.
const char* TypeName(const PrefsStore::Value& v) {
  switch (v.index()) {
    case 0: return "int";
    case 1: return "float";
    default: return "string";
  }
}

// Appends to the full name instead of replacing the extension: "prefs.json" with ".tmp" gives
// "prefs.json.tmp". The result stays in the same folder, which lets a rename between the two be
// atomic.
fs::path WithSuffix(const fs::path& p, const std::string& suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

std::string ErrnoText(int err) { return std::strerror(err); }

// The reader refuses a whole document for one number beyond double range (1e400). Such a
// number at the top level becomes null here, its key noted in `huge` with the number, so that
// only that key is dropped. Strings are passed over as they are.
std::string WithoutHugeNumbers(const std::string& text, std::map<std::string, std::string>& huge) {
  // For example {"a":1e400,"b":2} comes out as {"a":null,"b":2}, with huge["a"] set to "1e400".
  // Only strings, brackets and numbers are recognized; judging whether the text is valid JSON is
  // left to the parser.
  std::string out;
  out.reserve(text.size());
  int depth = 0;
  std::string lastString;  // the last string at the top level: the key of what follows
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '"') {
      size_t end = i + 1;
      while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
      // An unclosed string, or one ending in a backslash, can push `end` past the text; this pulls
      // it back to the last character.
      end = std::min(end, text.size() - 1);
      // String values land here too, but in an object a key always precedes its number, so the
      // last string seen is that key.
      if (depth == 1) lastString = text.substr(i, end - i + 1);
      out.append(text, i, end - i + 1);
      i = end + 1;
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') --depth;
    if (c == '-' || (c >= '0' && c <= '9')) {
      size_t end = i + 1;
      while (end < text.size() && std::strchr("0123456789+-.eE", text[end])) ++end;
      std::string token = text.substr(i, end - i);
      double d = std::strtod(token.c_str(), nullptr);
      // strtod gives infinity on overflow. Inside a nested array or object the number becomes null
      // without a note, because ReadValue drops the whole container anyway.
      if (std::isinf(d)) {
        if (depth == 1) {
          // Parsing the quoted key resolves its escapes, so it matches the key that the real parse
          // yields.
          auto key = nlohmann::json::parse(lastString, nullptr, false);
          if (key.is_string()) huge[key.get<std::string>()] = token;
        }
        out += "null";
      } else {
        out += token;
      }
      i = end;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

// One saved value, or why it cannot be kept.
bool ReadValue(const nlohmann::json& v, PrefsStore::Value& out, std::string& why) {
  // The notation in the file picks the type: 5 becomes an int and 5.0 a float, and the getters
  // later insist on that type. At the upper edge 2147483647 is kept and 2147483648 is refused.
  if (v.is_number_integer()) {
    // An unsigned number past the signed range would wrap if read as signed (2^64 - 1 as -1).
    bool fits = v.is_number_unsigned()
                    ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                    : v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                          v.get<int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) {
      why = "the whole number " + v.dump() + " is out of range";
      return false;
    }
    out = static_cast<int>(v.get<int64_t>());
    return true;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // Compared as double before narrowing: 1e39 is finite as a double but too large for a float,
    // and converting it would be undefined.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
      why = "the number " + v.dump() + " is beyond float range";
      return false;
    }
    out = static_cast<float>(d);
    return true;
  }
  if (v.is_string()) {
    out = v.get<std::string>();
    return true;
  }
  why = std::string("it holds ") + (v.is_null() ? "null" : std::string("a ") + v.type_name());
  return false;
}
}  // namespace

// The thread that writes saves, one at a time in the order given. A save given while another
// waits to begin takes its place: it holds everything the older one did, and answers for it.
struct PrefsStore::Writer {
  struct Job {
    fs::path file;
    std::string text;
    uint64_t serial = 0;
  };
  // What became of the saves up to `serial` (those it took the place of too).
  struct Answer {
    uint64_t serial = 0;
    bool ok = true;
    std::string why;
    fs::path file;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<Job> waiting;
  bool stop = false;
  uint64_t given = 0, done = 0;
  std::vector<Answer> answers;  // until the store takes them
  std::function<void()> hook;
  std::thread thread;

  Writer() : thread([this] { Run(); }) {}
  ~Writer() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    changed.notify_all();
    thread.join();
  }
  uint64_t Give(fs::path file, std::string text) {
    std::lock_guard<std::mutex> lock(mutex);
    waiting = Job{std::move(file), std::move(text), ++given};
    changed.notify_all();
    return given;
  }
  void WaitFor(uint64_t serial) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return done >= serial; });
  }
  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stop || waiting.has_value(); });
      if (!waiting) return;  // stopping, with nothing left to write
      Job job = std::move(*waiting);
      waiting.reset();
      auto beforeWrite = hook;
      lock.unlock();
      if (beforeWrite) beforeWrite();
      std::string why = SaveFile::WriteAtomically(job.file, job.text);
      lock.lock();
      answers.push_back({job.serial, why.empty(), why, job.file});
      done = job.serial;
      changed.notify_all();
    }
  }
};

PrefsStore::PrefsStore() = default;
PrefsStore::~PrefsStore() { SaveBeforeExit(); }

void PrefsStore::SaveBeforeExit() {
  Flush();
  if (!dirty_) return;
  if (file_.empty() || unreadable_) {
    SaveIfDirty();
    return;
  }
  // The last chance for what a failed save left unwritten: one more try, whatever the wait
  // (once: the destructor after a quit that tried tries again only after a change).
  if (triedBeforeExit_ && !changedSinceFailure_) return;
  triedBeforeExit_ = true;
  Save();
}

void PrefsStore::SetWriterHookForTests(std::function<void()> hook) {
  if (!writer_) writer_ = std::make_unique<Writer>();
  std::lock_guard<std::mutex> lock(writer_->mutex);
  writer_->hook = std::move(hook);
}

void PrefsStore::Collect() {
  if (!writer_) return;
  std::vector<Writer::Answer> answers;
  {
    std::lock_guard<std::mutex> lock(writer_->mutex);
    answers.swap(writer_->answers);
  }
  if (answers.empty()) return;
  // Every save an answer stands for is told, in the order they were asked for; the callbacks
  // (and onSaveFailed) run once the store is in its new state, so that they may save again.
  std::vector<std::pair<std::function<void(bool)>, bool>> told;
  bool failed = false;
  for (const auto& a : answers) {
    while (!requests_.empty() && requests_.front().first <= a.serial) {
      if (requests_.front().second) told.emplace_back(std::move(requests_.front().second), a.ok);
      requests_.pop_front();
    }
    if (a.ok) {
      // On disk: saving works (again).
      if (!unreadable_) failing_ = false, retryDelay_ = kFirstRetryDelay;
    } else {
      // What it held is not on disk: kept dirty, so it goes again with the next try (on the
      // next change once the wait is over, like a failed save on this thread, and at exit).
      Debug::LogError("Prefs: could not write {0} ({1})", a.file.string(), a.why);
      dirty_ = true;
      NoteFailure();
      failed = true;
    }
  }
  for (auto& [done, ok] : told) done(ok);
  if (failed) onSaveFailed.Invoke();
}

void PrefsStore::Flush() {
  if (!writer_) return;
  uint64_t last = 0;
  {
    std::lock_guard<std::mutex> lock(writer_->mutex);
    last = writer_->given;
  }
  writer_->WaitFor(last);
  Collect();
}

void PrefsStore::SetClock(std::function<double()> clock) { clock_ = std::move(clock); }

double PrefsStore::Now() const {
  if (clock_) return clock_();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool PrefsStore::ParseValues(const std::string& text, Values& out) {
  out.clear();
  std::map<std::string, std::string> huge;
  // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
  nlohmann::json j = nlohmann::json::parse(WithoutHugeNumbers(text, huge), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  for (auto& [key, v] : j.items()) {
    Value value;
    std::string why;
    // The null test matters for repeated keys: in {"a":1e400,"a":3} the later value wins, so 3 is
    // kept although "a" is noted in `huge`.
    if (auto it = huge.find(key); it != huge.end() && v.is_null()) {
      Debug::LogError("Prefs: dropped '{0}' (the number {1} is beyond float range); it starts from its default", key,
                      it->second);
    } else if (ReadValue(v, value, why)) {
      out[key] = std::move(value);
    } else {
      Debug::LogError("Prefs: dropped '{0}' ({1}); it starts from its default", key, why);
    }
  }
  return true;
}

std::string PrefsStore::Serialize(const Values& values) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& entry : values) {
    const std::string& key = entry.first;
    // A float that is not finite would be written as null; SetFloat refuses them, and this
    // keeps a file that reads back whole whatever happens.
    if (const float* f = std::get_if<float>(&entry.second); f && !std::isfinite(*f)) continue;
    // Each value keeps its own type in the JSON, so an int 3 is written as 3 and a float 3 as 3.0,
    // which is how ReadValue tells them apart.
    std::visit([&](const auto& x) { j[key] = x; }, entry.second);
  }
  return j.dump(2);
}

void PrefsStore::Open(const fs::path& file) {
  // Saves for the file before go there first.
  Flush();
  file_ = file;
  values_.clear();
  dirty_ = false;
  unreadable_ = false;
  failing_ = false;
  changedSinceFailure_ = false;
  triedBeforeExit_ = false;
  retryDelay_ = kFirstRetryDelay;
  nextTry_ = 0;
  if (file_.empty()) return;
  std::error_code ec;
  // A temporary file left by a crash mid-save is never read: the renamed file is the truth.
  fs::remove(WithSuffix(file_, ".tmp"), ec);

  std::string text, why;
  using SaveFile::ReadOutcome;
  switch (SaveFile::Read(file_, kMaxFileBytes, text, why)) {
    case ReadOutcome::Missing: break;
    case ReadOutcome::Unreadable:
      unreadable_ = true;
      failing_ = true;
      Debug::LogError("Prefs: cannot read {0} ({1}); left it as it is, started from defaults, and nothing will be "
                      "saved over it",
                      file_.string(), why);
      return;
    case ReadOutcome::TooLarge:
      KeepAside(fmt::format("it is larger than {0} bytes", kMaxFileBytes));
      break;
    case ReadOutcome::Read:
      if (!ParseValues(text, values_)) KeepAside("it is not a JSON object");
      break;
  }
  CheckWritable();
}

// Moves the file aside as the newest ".corrupt" copy; older copies shift one number up and
// the oldest beyond the few kept is dropped.
void PrefsStore::KeepAside(const std::string& why) {
  values_.clear();
  std::error_code ec;
  auto copy = [&](int n) { return WithSuffix(file_, n == 0 ? ".corrupt" : ".corrupt." + std::to_string(n)); };
  // Goes from the highest number down so that no copy overwrites one still to be moved:
  // ".corrupt.3" replaces ".corrupt.4", then 2 moves to 3, 1 to 2, and ".corrupt" to ".corrupt.1".
  for (int n = kOlderCorruptCopies - 1; n >= 0; --n)
    if (fs::exists(copy(n), ec)) fs::rename(copy(n), copy(n + 1), ec);
  fs::rename(file_, copy(0), ec);
  // A successful rename clears the error code, so only the move of the current file is judged
  // here.
  if (ec) {
    Debug::LogError("Prefs: could not read {0} ({1}) nor keep it aside ({2}); started from defaults",
                    file_.string(), why, ec.message());
    return;
  }
  Debug::LogError("Prefs: could not read {0} ({1}); kept it as {2} and started from defaults", file_.string(), why,
                  copy(0).string());
}

// Says once, at opening, when saves will not be possible, rather than at the first change.
void PrefsStore::CheckWritable() {
  fs::path dir = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Uses the same name and open flags as WriteAtomically, so the probe meets the same obstacles as
  // a real save.
  fs::path probe = WithSuffix(file_, ".tmp");
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    ::unlink(probe.c_str());
    return;
  }
  std::string why = ErrnoText(errno);
  // No retry pause is set, so the first change after opening still gets a save attempt at once.
  failing_ = true;
  Debug::LogError("Prefs: progress cannot be saved in {0} ({1})", dir.string(), why);
}

int PrefsStore::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  Debug::LogError("Prefs: '{0}' holds a {1}, not an int; using {2}", key, TypeName(it->second), def);
  return def;
}

// Types are not converted: after SetInt("x", 2), GetFloat("x", 1) logs an error and returns 1, and
// the stored int stays.
float PrefsStore::GetFloat(const std::string& key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  Debug::LogError("Prefs: '{0}' holds a {1}, not a float; using {2}", key, TypeName(it->second), def);
  return def;
}

std::string PrefsStore::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  Debug::LogError("Prefs: '{0}' holds a {1}, not a string; using the default", key, TypeName(it->second));
  return def;
}

// Replaces the old value whatever its type, and marks the store dirty even when the new value is
// equal.
void PrefsStore::Set(const std::string& key, Value v) {
  values_[key] = std::move(v);
  dirty_ = true;
  changedSinceFailure_ = true;
}
void PrefsStore::SetInt(const std::string& key, int value) { Set(key, value); }
void PrefsStore::SetFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    Debug::LogError("Prefs: '{0}' cannot hold {1}; it keeps its value", key, value);
    return;
  }
  Set(key, value);
}
void PrefsStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }
bool PrefsStore::HasKey(const std::string& key) const { return values_.count(key) > 0; }
void PrefsStore::DeleteKey(const std::string& key) {
  // Deleting an absent key changes nothing and so causes no write.
  if (values_.erase(key)) {
    dirty_ = true;
    changedSinceFailure_ = true;
  }
}
void PrefsStore::DeleteAll() {
  values_.clear();
  dirty_ = true;
  changedSinceFailure_ = true;
}

// Successive failures wait 1, 2, 4, 8, 16, 32 and then 60 seconds, since 64 is capped. dirty_
// stays set, so the unsaved change is not forgotten.
void PrefsStore::NoteFailure() {
  failing_ = true;
  changedSinceFailure_ = false;
  nextTry_ = Now() + retryDelay_;
  retryDelay_ = std::min(retryDelay_ * 2, kLongestRetryDelay);
}

std::optional<std::string> PrefsStore::TextToSave() {
  if (unreadable_) {
    Debug::LogError("Prefs: not saving over {0}, which could not be read", file_.string());
    NoteFailure();
    return std::nullopt;
  }
  std::string text = Serialize(values_);
  if (text.size() > kMaxFileBytes) {
    // The next start would set such a file aside, and every value in it with it.
    auto largest = std::max_element(values_.begin(), values_.end(), [](const auto& a, const auto& b) {
      return Serialize({a}).size() < Serialize({b}).size();
    });
    Debug::LogError("Prefs: not saving {0}: it would be {1} bytes, more than the {2} a save may hold (the largest "
                    "value is '{3}'); the last save stays",
                    file_.string(), text.size(), kMaxFileBytes, largest->first);
    NoteFailure();
    return std::nullopt;
  }
  return text;
}

bool PrefsStore::Save() {
  if (file_.empty()) {
    dirty_ = false;
    return true;
  }
  // After what is on its way, never before it: an older save must not land over this one.
  Flush();
  std::optional<std::string> text = TextToSave();
  if (!text) return false;
  if (std::string why = SaveFile::WriteAtomically(file_, *text); !why.empty()) {
    Debug::LogError("Prefs: could not write {0} ({1})", file_.string(), why);
    NoteFailure();
    return false;
  }
  dirty_ = false;
  failing_ = false;
  changedSinceFailure_ = false;
  retryDelay_ = kFirstRetryDelay;
  return true;
}

void PrefsStore::SaveIfDirty() {
  Collect();
  if (!dirty_) return;
  if (failing_ && (!changedSinceFailure_ || Now() < nextTry_)) return;
  if (file_.empty() || !backgroundWriting) {
    Save();
    return;
  }
  Hand({});
}

void PrefsStore::SaveInBackground(std::function<void(bool saved)> done) {
  Collect();
  if (file_.empty() || !backgroundWriting) {
    bool saved = Save();
    if (done) done(saved);
    return;
  }
  Hand(std::move(done));
}

void PrefsStore::Hand(std::function<void(bool saved)> done) {
  std::optional<std::string> text = TextToSave();
  if (!text) {
    if (done) done(false);
    return;
  }
  if (!writer_) writer_ = std::make_unique<Writer>();
  requests_.emplace_back(writer_->Give(file_, std::move(*text)), std::move(done));
  dirty_ = false;
  changedSinceFailure_ = false;
}

namespace {
PrefsStore& Current() {
  // Never opened, so its path stays empty and saves succeed without a file. Values set here are
  // not carried into a world made later.
  static PrefsStore memoryOnly;
  World* w = World::Current();
  return w ? w->prefs() : memoryOnly;
}
}  // namespace

int Prefs::GetInt(const std::string& k, int d) { return Current().GetInt(k, d); }
float Prefs::GetFloat(const std::string& k, float d) { return Current().GetFloat(k, d); }
std::string Prefs::GetString(const std::string& k, const std::string& d) { return Current().GetString(k, d); }
void Prefs::SetInt(const std::string& k, int v) { Current().SetInt(k, v); }
void Prefs::SetFloat(const std::string& k, float v) { Current().SetFloat(k, v); }
void Prefs::SetString(const std::string& k, const std::string& v) { Current().SetString(k, v); }
bool Prefs::HasKey(const std::string& k) { return Current().HasKey(k); }
void Prefs::DeleteKey(const std::string& k) { Current().DeleteKey(k); }
void Prefs::DeleteAll() { Current().DeleteAll(); }
bool Prefs::Save() { return Current().Save(); }
void Prefs::SaveInBackground(std::function<void(bool saved)> done) { Current().SaveInBackground(std::move(done)); }
bool Prefs::CanSave() { return Current().CanSave(); }
std::filesystem::path Prefs::File() { return Current().file(); }

}  // namespace Engine
