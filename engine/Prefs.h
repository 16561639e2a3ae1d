#pragma once
// Saved key/value settings (level, coins, sound switches, ...) in one JSON file in the data
// folder. Saving writes a temporary file, flushes it to disk and renames it over the old one,
// so a crash never leaves half a file. Values set during a frame are handed to a writer thread
// when the frame ends, so a slow disk never holds up a frame: each save is the whole store as it
// stood, saves reach the disk in the order they were made (a newer one waiting replaces an older
// one not yet begun), and the last one is on disk before the store goes away. Save() writes at
// once and waits, for what must be on disk before the game goes on (a purchase's record before
// the card is charged); it first waits for the saves on their way, so an older save never lands
// over a newer one. Since every save holds the whole store, a crash at any moment leaves on disk
// the store as it stood at one save: values saved together (an order's "credited" mark and its
// coins) are there both or neither.
//
// What a damaged or hostile file costs:
//  - a value that is not a whole number in int range, a finite float or a string is dropped
//    on its own with an error line naming its key; the other keys are kept;
//  - a file that is not a JSON object, or is larger than kMaxFileBytes, is kept aside
//    as "<file>.corrupt" (the older copies move to ".corrupt.1" ... a few at most) with an error
//    line, and play starts from defaults;
//  - a file that exists but cannot be read is reported and left alone, and nothing is saved
//    over it this session;
//  - a folder that cannot be written is reported once when the store opens; every failed save
//    logs one line, and the end-of-frame save then waits for the next change and a growing
//    pause before it tries again, instead of retrying every frame;
//  - a save that would be larger than the reader takes is not written (the error line names
//    the largest key): the last save stays whole and readable.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/Event.h"

namespace Engine {

class PrefsStore {
 public:
  using Value = std::variant<int, float, std::string>;
  using Values = std::map<std::string, Value>;

  // The most a save may hold, written or read. Progress is a few hundred bytes and the purchase
  // journal keeps itself well under this; a file past it is not ours.
  static constexpr std::uintmax_t kMaxFileBytes = 8u << 20;
  // ".corrupt" plus this many older numbered copies.
  static constexpr int kOlderCorruptCopies = 4;
  // Pauses between retries of a failing end-of-frame save, in seconds.
  static constexpr double kFirstRetryDelay = 1.0;
  static constexpr double kLongestRetryDelay = 60.0;

  PrefsStore();
  ~PrefsStore();
  // Reads the file (or starts empty); later saves go there. An empty path keeps prefs in memory.
  void Open(const std::filesystem::path& file);
  const std::filesystem::path& file() const { return file_; }

  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  void SetInt(const std::string& key, int value);
  // A value that is not finite is refused with an error line; the key keeps its old value.
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key) const;
  // The stored value whatever its type; none when absent (for tools that print prefs).
  const Value* Find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
  }
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes now, after any save still on its way, and waits: false (with one error line) when
  // the file could not be written, or would be larger than kMaxFileBytes.
  bool Save();
  // The end-of-frame save: hands the values to the writer when something changed, except while a
  // failing save waits for its next try. A background save that failed is reported here (its
  // error line, CanSave, onSaveFailed) at the next frame's end.
  void SaveIfDirty();
  // Hands the values to the writer now, whatever the frame, and goes on at once; `done` hears
  // whether they reached the disk, on this thread, when the store next takes the writer's answers
  // (a frame's end, Flush, Save or the next save handed over). For the saves
  // a player's progress makes, which must not wait for a slow disk.
  void SaveInBackground(std::function<void(bool saved)> done = {});
  // Waits until every save handed to the writer is on disk (or failed, and is reported).
  void Flush();
  // At quit (and in the destructor): waits for the writer, then writes what is still unsaved,
  // on this thread, once, even while a failed save waits for its next try.
  void SaveBeforeExit();
  // Raised on the thread that ends frames when a save handed to the writer could not be written.
  Event<> onSaveFailed;
  // Off: every save is written on the calling thread (a target without threads; tests).
  static inline bool backgroundWriting =
#ifdef __EMSCRIPTEN__
      false;
#else
      true;
#endif
  // For tests: runs on the writer's thread before each file it writes.
  void SetWriterHookForTests(std::function<void()> hook);
  bool dirty() const { return dirty_; }
  // False from a failed save (or a folder found unwritable on opening) until a save succeeds.
  bool CanSave() const { return !failing_; }
  // The seconds clock that spaces out retries; the steady clock unless a test sets its own.
  void SetClock(std::function<double()> clock);

  // Reads a prefs file's text: false when it is not a JSON object. Each value that cannot be
  // kept is left out of `out` with an error line naming its key.
  static bool ParseValues(const std::string& text, Values& out);
  // The file's text for `values`, as Save writes it.
  static std::string Serialize(const Values& values);

 private:
  void Set(const std::string& key, Value v);
  void KeepAside(const std::string& why);
  void CheckWritable();
  void NoteFailure();
  double Now() const;
  // The text to write, or none (with its error line) when nothing may be written.
  std::optional<std::string> TextToSave();
  // Takes the writer's answers: a failed background save counts as a failure from here on.
  void Collect();
  void Hand(std::function<void(bool saved)> done);
  struct Writer;
  std::unique_ptr<Writer> writer_;
  // The saves handed to the writer and not answered yet, by serial.
  std::deque<std::pair<uint64_t, std::function<void(bool saved)>>> requests_;

  std::filesystem::path file_;
  Values values_;
  bool dirty_ = false;
  bool unreadable_ = false;  // the file is there but could not be read: never save over it
  bool failing_ = false;
  bool changedSinceFailure_ = false;
  bool triedBeforeExit_ = false;
  double retryDelay_ = kFirstRetryDelay;
  double nextTry_ = 0;
  std::function<double()> clock_;
};

// The current world's prefs.
class Prefs {
 public:
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static bool Save();
  static void SaveInBackground(std::function<void(bool saved)> done = {});
  static bool CanSave();
  // Where they are saved; empty while they are kept in memory only.
  static std::filesystem::path File();
};

}  // namespace Engine
