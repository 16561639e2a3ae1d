#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/Prefs.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep test processes running side by side out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("korvane-prefs-" + std::to_string(::getpid()) + "-" + info->name());
    // Clears what an earlier run that ended before TearDown may have left under the same name, so
    // a test starts with no prefs file.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "prefs.json";
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a store
  // opens the file.
  static void WriteRaw(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  fs::path Sibling(const char* suffix) const {
    fs::path p = file_;
    // Appending with += adds no separator, giving "prefs.json.tmp" in the same folder; the /
    // operator would make a path below the file.
    p += suffix;
    return p;
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(PrefsTest, ValuesSurviveAFreshStore) {
  {
    // The inner scope destroys this store before the second one opens the file, so the values read
    // back can only come from disk.
    PrefsStore p;
    p.Open(file_);
    p.SetInt("CurrentGameLevel", 12);
    p.SetInt("CurrentCoins", -40);
    p.SetFloat("Volume", 0.35f);
    // Quotes, a newline and a two-byte UTF-8 character need correct escaping and encoding to come
    // back unchanged.
    p.SetString("Grimwharf_UserId", "u-\"quoted\"\n\xc3\xa9");
    EXPECT_TRUE(p.Save());
    EXPECT_FALSE(p.dirty());
  }
  EXPECT_FALSE(fs::exists(Sibling(".tmp")));
  PrefsStore q;
  q.Open(file_);
  EXPECT_EQ(q.GetInt("CurrentGameLevel"), 12);
  EXPECT_EQ(q.GetInt("CurrentCoins"), -40);
  EXPECT_FLOAT_EQ(q.GetFloat("Volume"), 0.35f);
  EXPECT_EQ(q.GetString("Grimwharf_UserId"), "u-\"quoted\"\n\xc3\xa9");
  EXPECT_TRUE(q.HasKey("Volume"));
  EXPECT_FALSE(q.HasKey("Missing"));
  EXPECT_EQ(q.GetInt("Missing", 7), 7);
}

TEST_F(PrefsTest, WholeFloatStaysAFloatAcrossASave) {
  {
    PrefsStore p;
    p.Open(file_);
    // A whole number is the risky case: written as "2" it would load as an int, and GetFloat on an
    // int returns the default with an error line.
    p.SetFloat("Scale", 2.0f);
    ASSERT_TRUE(p.Save());
  }
  PrefsStore q;
  q.Open(file_);
  // Starts after Open, so it captures the typed read alone; an empty log shows that no type
  // mismatch was reported.
  LogCapture log;
  EXPECT_FLOAT_EQ(q.GetFloat("Scale", -1), 2.0f);
  EXPECT_TRUE(log.lines().empty()) << log.Joined();
}

TEST_F(PrefsTest, DeletedKeysStayDeletedOnDisk) {
  {
    PrefsStore p;
    p.Open(file_);
    p.SetInt("a", 1);
    p.SetInt("b", 2);
    // Puts both keys on disk first, so the later delete has to take "a" out of an existing file
    // rather than merely never write it.
    p.Save();
    p.DeleteKey("a");
    EXPECT_TRUE(p.dirty());
  }  // the store saves what is left when it goes
  PrefsStore q;
  q.Open(file_);
  EXPECT_FALSE(q.HasKey("a"));
  EXPECT_EQ(q.GetInt("b"), 2);
}

TEST_F(PrefsTest, WrongTypeReadGivesTheDefaultWithAnErrorLine) {
  PrefsStore p;
  p.Open(file_);
  p.SetString("Sound", "on");
  p.SetInt("Music", 1);
  p.SetFloat("Shock", 0.5f);
  struct Case {
    const char* what;
    std::function<bool()> gaveDefault;
  };
  // The defaults differ from what a conversion would give: 0.5 cut to an int is 0, not -3, and the
  // int 1 as a float is 1, not 4.5. A silent conversion therefore fails the case.
  const Case cases[] = {
      {"int of a string", [&] { return p.GetInt("Sound", 9) == 9; }},
      {"float of an int", [&] { return p.GetFloat("Music", 4.5f) == 4.5f; }},
      {"string of a float", [&] { return p.GetString("Shock", "dflt") == "dflt"; }},
      {"int of a float", [&] { return p.GetInt("Shock", -3) == -3; }},
  };
  for (const auto& c : cases) {
    // A new capture per case makes the count of one line belong to a single read.
    LogCapture log;
    EXPECT_TRUE(c.gaveDefault()) << c.what;
    // Must be an ASSERT, because the next line indexes the first entry.
    ASSERT_EQ(log.lines().size(), 1u) << c.what;
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error) << c.what;
  }
  // The stored value is untouched by the failed read.
  EXPECT_EQ(p.GetString("Sound"), "on");
}

TEST_F(PrefsTest, StaleTemporaryFileIsIgnoredAndRemoved) {
  WriteRaw(file_, R"({"CurrentCoins": 500})");
  // The bytes are not JSON, so taking this file for the real save would lose the 500 coins.
  WriteRaw(Sibling(".tmp"), "\x01\x02 half a save {{{");
  LogCapture log;
  PrefsStore p;
  p.Open(file_);
  EXPECT_EQ(p.GetInt("CurrentCoins"), 500);
  EXPECT_FALSE(fs::exists(Sibling(".tmp")));
  EXPECT_FALSE(fs::exists(Sibling(".corrupt")));
  EXPECT_FALSE(log.ContainsAt(LogLevel::Error, "Prefs")) << log.Joined();
}

TEST_F(PrefsTest, ABadValueDropsOnlyItsOwnKey) {
  struct Case {
    const char* what;
    const char* value;
  };
  // The numbers fail at different limits: 2147483648 is one above the largest int, 1e39 fits a
  // double but not a float (about 3.4e38 at most), and 1e400 does not fit a double either. That
  // last kind can make a JSON parser reject the whole text, yet here too only the one key may go.
  const Case cases[] = {
      {"null", "null"},
      {"an array", "[1, 2]"},
      {"an object", R"({"x": 1})"},
      {"true", "true"},
      {"one past the int range", "2147483648"},
      {"one below the int range", "-2147483649"},
      {"the largest unsigned 64-bit number", "18446744073709551615"},
      {"beyond float range", "1e39"},
      {"beyond float range, negative", "-1e39"},
      {"beyond double range", "1e400"},
      {"beyond double range, negative", "-1e999"},
  };
  for (const auto& c : cases) {
    // The bad value sits between two good ones, so losing what comes before or after it would
    // show.
    WriteRaw(file_, std::string(R"({"CurrentGameLevel": 7, "CurrentCoins": )") + c.value + R"(, "Name": "ann"})");
    LogCapture log;
    PrefsStore p;
    p.Open(file_);
    EXPECT_FALSE(p.HasKey("CurrentCoins")) << c.what;
    EXPECT_EQ(p.GetInt("CurrentCoins", 1000), 1000) << c.what;
    EXPECT_EQ(p.GetInt("CurrentGameLevel"), 7) << c.what;
    EXPECT_EQ(p.GetString("Name"), "ann") << c.what;
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "'CurrentCoins'")) << c.what << "\n" << log.Joined();
    EXPECT_FALSE(fs::exists(Sibling(".corrupt"))) << c.what;

    // What is written back reads whole: no null, nothing lost but the bad key.
    p.SetInt("CurrentCoins", 5);
    ASSERT_TRUE(p.Save()) << c.what;
    // With exceptions turned off, a parse failure gives a discarded value, which the is_object
    // check below turns into a test failure.
    auto j = nlohmann::json::parse(Read(file_), nullptr, false);
    ASSERT_TRUE(j.is_object()) << c.what;
    EXPECT_EQ(j.value("CurrentGameLevel", 0), 7) << c.what;
    EXPECT_EQ(j.value("CurrentCoins", 0), 5) << c.what;
  }
}

TEST_F(PrefsTest, ValuesAtTheEdgesOfTheirRangesAreKept) {
  // These lie just inside the limits the bad-value test steps over: both ends of int, and 3.4e38
  // just under the largest float.
  WriteRaw(file_, R"({"top": 2147483647, "bottom": -2147483648, "big": 3.4e38, "tiny": -1.5e-3})");
  LogCapture log;
  PrefsStore p;
  p.Open(file_);
  EXPECT_EQ(p.GetInt("top"), 2147483647);
  // Written as a subtraction because 2147483648 by itself does not fit an int.
  EXPECT_EQ(p.GetInt("bottom"), -2147483647 - 1);
  EXPECT_FLOAT_EQ(p.GetFloat("big"), 3.4e38f);
  EXPECT_FLOAT_EQ(p.GetFloat("tiny"), -1.5e-3f);
  EXPECT_TRUE(log.lines().empty()) << log.Joined();
}

TEST_F(PrefsTest, NonFiniteFloatsAreNeverStoredNorWritten) {
  PrefsStore p;
  p.Open(file_);
  // Gives the rejected writes a good value to leave in place; without it, a refused write and a
  // cleared key would look alike.
  p.SetFloat("Volume", 0.5f);
  for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()}) {
    LogCapture log;
    p.SetFloat("Volume", bad);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "'Volume'")) << bad;
    EXPECT_FLOAT_EQ(p.GetFloat("Volume"), 0.5f) << bad;
  }
  ASSERT_TRUE(p.Save());
  // The JSON library writes a non-finite number as null, so that word in the file would mean one
  // had got through.
  EXPECT_EQ(Read(file_).find("null"), std::string::npos) << Read(file_);
}

TEST_F(PrefsTest, AFileThatIsNoPrefsObjectIsKeptAsideAndPlayStartsFromDefaults) {
  struct Case {
    const char* what;
    std::string text;
  };
  // The last text is well-formed JSON, but the 9 characters around the filler take it past
  // kMaxFileBytes, so size alone is what condemns it.
  const Case cases[] = {
      {"not JSON", "{\"CurrentCoins\": 5"},
      {"a JSON array", "[1, 2, 3]"},
      {"a JSON string", "\"CurrentCoins\""},
      {"far larger than any save", "{\"k\": \"" + std::string(PrefsStore::kMaxFileBytes, 'x') + "\"}"},
  };
  for (const auto& c : cases) {
    // Removes the previous case's copy, so the comparison below reads the one made by this case.
    fs::remove(Sibling(".corrupt"));
    WriteRaw(file_, c.text);
    LogCapture log;
    PrefsStore p;
    p.Open(file_);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "corrupt")) << c.what << "\n" << log.Joined();
    EXPECT_FALSE(p.HasKey("CurrentCoins")) << c.what;
    EXPECT_FALSE(p.HasKey("k")) << c.what;
    EXPECT_EQ(Read(Sibling(".corrupt")), c.text) << c.what;
    // The bad file is moved, not copied, which leaves the name free for the save that follows.
    EXPECT_FALSE(fs::exists(file_)) << c.what;

    p.SetInt("CurrentCoins", 1000);
    ASSERT_TRUE(p.Save()) << c.what;
    auto j = nlohmann::json::parse(Read(file_), nullptr, false);
    ASSERT_TRUE(j.is_object()) << c.what;
    EXPECT_EQ(j.value("CurrentCoins", 0), 1000) << c.what;
  }
}

// The writer and the reader agree on how big a save may be: what is written always reads back,
// and what would not is refused, with a line naming the key that grew, the last save kept.
TEST_F(PrefsTest, ASaveTheReaderWouldRefuseIsNeverWritten) {
  const size_t overhead = PrefsStore::Serialize({{"CurrentCoins", 4321}, {"k", std::string()}}).size();
  ASSERT_LT(overhead, PrefsStore::kMaxFileBytes);
  const size_t fits = PrefsStore::kMaxFileBytes - overhead;
  struct Case {
    const char* what;
    std::string value;
    bool saved;
  };
  const Case cases[] = {
      {"exactly the limit", std::string(fits, 'x'), true},
      {"one byte over", std::string(fits + 1, 'x'), false},
      // Quotes are written escaped, two bytes each: short enough as text, too long on disk.
      {"escaped past the limit", std::string(fits / 2 + 1, '"'), false},
  };
  for (const auto& c : cases) {
    fs::remove(file_);
    fs::remove(Sibling(".corrupt"));
    {
      PrefsStore p;
      p.Open(file_);
      p.SetInt("CurrentCoins", 4321);
      ASSERT_TRUE(p.Save()) << c.what;
      p.SetString("k", c.value);
      LogCapture log;
      EXPECT_EQ(p.Save(), c.saved) << c.what;
      EXPECT_EQ(p.CanSave(), c.saved) << c.what;
      if (!c.saved) {
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "'k'")) << c.what << "\n" << log.Joined();
        EXPECT_TRUE(log.Contains(std::to_string(PrefsStore::kMaxFileBytes))) << c.what << "\n" << log.Joined();
      }
      p.Open({});  // nothing more written when it goes
    }
    LogCapture log;
    PrefsStore q;
    q.Open(file_);
    EXPECT_FALSE(fs::exists(Sibling(".corrupt"))) << c.what << "\n" << log.Joined();
    EXPECT_EQ(q.GetInt("CurrentCoins"), 4321) << c.what;
    EXPECT_EQ(q.HasKey("k"), c.saved) << c.what;
    if (c.saved) {
      EXPECT_EQ(q.GetString("k").size(), c.value.size()) << c.what;
    }
  }
}

TEST_F(PrefsTest, EachCorruptFileIsKeptAFewAtMost) {
  // The newest copy, plus the older numbered ones. Two files more than that are written, so
  // "broken 1" and "broken 2" must drop out and "broken 3" is the oldest left.
  const int kept = PrefsStore::kOlderCorruptCopies + 1;
  for (int i = 1; i <= kept + 2; ++i) {
    WriteRaw(file_, "broken " + std::to_string(i));
    PrefsStore p;
    p.Open(file_);
  }
  // The newest is ".corrupt", the ones before it count up; the two oldest are gone.
  int newest = kept + 2;
  EXPECT_EQ(Read(Sibling(".corrupt")), "broken " + std::to_string(newest));
  for (int n = 1; n < kept; ++n)
    EXPECT_EQ(Read(Sibling((".corrupt." + std::to_string(n)).c_str())), "broken " + std::to_string(newest - n)) << n;
  EXPECT_FALSE(fs::exists(Sibling((".corrupt." + std::to_string(kept)).c_str())));
}

TEST_F(PrefsTest, AFileThatCannotBeReadIsLeftAloneAndNotSavedOver) {
  struct Case {
    const char* what;
    std::function<void()> make;
    bool needsNonRoot;  // permissions do not stop root
  };
  const Case cases[] = {
      {"a folder where the file should be", [&] { fs::create_directories(file_ / "inside"); }, false},
      {"a file without read permission",
       [&] {
         WriteRaw(file_, R"({"CurrentCoins": 4321})");
         fs::permissions(file_, fs::perms::none);
       },
       true},
  };
  for (const auto& c : cases) {
    // Root can read the file despite its permissions, so the failure this case needs would not
    // happen.
    if (c.needsNonRoot && ::geteuid() == 0) continue;
    // The recursive form is needed because the first case leaves a folder with content under this
    // name.
    fs::remove_all(file_);
    c.make();
    LogCapture log;
    PrefsStore p;
    p.Open(file_);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "cannot read")) << c.what << "\n" << log.Joined();
    EXPECT_FALSE(fs::exists(Sibling(".corrupt"))) << c.what;
    EXPECT_TRUE(fs::exists(file_)) << c.what;
    // Saving stays off since the path may hold progress that merely could not be read; writing the
    // near-empty store over it would destroy that.
    EXPECT_FALSE(p.CanSave()) << c.what;
    p.SetInt("CurrentCoins", 1);
    EXPECT_FALSE(p.Save()) << c.what;
    // Gives read access back, so the test itself can check that the content is unchanged.
    fs::permissions(file_, fs::perms::owner_all);
    if (fs::is_regular_file(file_)) {
      EXPECT_EQ(Read(file_), R"({"CurrentCoins": 4321})") << c.what;
    }
    p.Open({});
  }
}

TEST_F(PrefsTest, ValuesSetDuringAFrameAreOnDiskWhenItEnds) {
  struct Saver : Component {
    int frames = 0;
    void Update() override {
      if (++frames == 2) Prefs::SetInt("CurrentGameLevel", 3);
    }
  };
  TestWorld w;
  w.prefs().Open(file_);
  w.CreateGameObject("saver").AddComponent<Saver>();
  w.Frames(1);
  EXPECT_FALSE(fs::exists(file_));  // nothing set yet, nothing written
  w.Frames(1);
  EXPECT_FALSE(w.prefs().dirty());
  w.prefs().Flush();  // the writer's thread has it on disk soon after the frame
  auto j = nlohmann::json::parse(Read(file_), nullptr, false);
  ASSERT_TRUE(j.is_object()) << Read(file_);
  EXPECT_EQ(j.value("CurrentGameLevel", 0), 3);
}

TEST_F(PrefsTest, AnUnwritableFolderIsReportedOnceAndRetriedOnChangesWithGrowingPauses) {
  WriteRaw(dir_ / "blocker", "a file, not a folder");
  double now = 0;
  TestWorld w;
  w.prefs().SetClock([&] { return now; });
  LogCapture log;
  w.prefs().Open(dir_ / "blocker" / "prefs.json");
  EXPECT_EQ(log.Count("progress cannot be saved in"), 1) << log.Joined();
  EXPECT_FALSE(w.prefs().CanSave());

  auto writeFailures = [&] { return log.Count("could not write"); };
  auto frames = [&](int n, bool changeEachFrame) {
    for (int i = 0; i < n; ++i) {
      if (changeEachFrame) w.prefs().SetInt("CurrentCoins", i);
      w.Frames(1);
      w.prefs().Flush();  // each frame's save done before the next, as on a quick disk
      now += 1.0 / 60;
    }
  };
  // A change is tried at once, and fails with one line.
  w.prefs().SetInt("CurrentGameLevel", 2);
  frames(1, false);
  EXPECT_EQ(writeFailures(), 1);
  // Without a change nothing is tried again, however long it runs.
  frames(600, false);
  EXPECT_EQ(writeFailures(), 1);
  // Changes every frame are tried with pauses that double (2, 4, 8 s), not every frame:
  // 20 s of them make tries at 100, 102, 106 and 114 s.
  now = 100;
  frames(60 * 20, true);
  EXPECT_EQ(writeFailures(), 5);

  // An explicit save is one attempt and one line, and says so.
  EXPECT_FALSE(w.prefs().Save());
  EXPECT_EQ(writeFailures(), 6);
  EXPECT_TRUE(w.prefs().dirty());

  // Once the folder can be made the next try writes everything kept meanwhile.
  fs::remove(dir_ / "blocker");
  now += 1000;
  w.prefs().SetInt("CurrentGameLevel", 9);
  frames(1, false);
  EXPECT_TRUE(w.prefs().CanSave());
  EXPECT_FALSE(w.prefs().dirty());
  auto j = nlohmann::json::parse(Read(dir_ / "blocker" / "prefs.json"), nullptr, false);
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j.value("CurrentGameLevel", 0), 9);
  EXPECT_EQ(writeFailures(), 6);
}

// A background save that fails is reported on the main thread (its line, its callback, CanSave,
// onSaveFailed), what it held stays unsaved, and the next try writes it with what came after.
TEST_F(PrefsTest, ABackgroundSaveThatFailsIsReportedAndRetried) {
  const fs::path folder = dir_ / "data", file = folder / "prefs.json";
  double now = 0;
  PrefsStore p;
  p.SetClock([&] { return now; });
  p.Open(file);
  ASSERT_TRUE(p.CanSave());
  int writes = 0;
  // The first write finds a file where its folder was; the later ones find the folder again.
  p.SetWriterHookForTests([&] {
    if (++writes == 1) {
      fs::remove_all(folder);
      WriteRaw(folder, "a file, not a folder");
    }
  });
  int failedEvents = 0;
  auto sub = p.onSaveFailed.Subscribe([&] { ++failedEvents; });
  LogCapture log;
  std::vector<bool> told;
  p.SetInt("CurrentCoins", 6000);
  p.SaveInBackground([&](bool saved) { told.push_back(saved); });
  EXPECT_FALSE(p.dirty());  // handed over
  p.Flush();
  ASSERT_EQ(told, std::vector<bool>{false});
  EXPECT_EQ(failedEvents, 1);
  EXPECT_EQ(log.Count("could not write"), 1) << log.Joined();
  EXPECT_FALSE(p.CanSave());
  EXPECT_TRUE(p.dirty());  // the coins are not on disk: kept for the next try

  // The folder comes back; the next change after the wait writes everything kept meanwhile.
  fs::remove(folder);
  now += 10;
  p.SetInt("CurrentGameLevel", 4);
  p.SaveIfDirty();
  p.Flush();
  EXPECT_TRUE(p.CanSave());
  EXPECT_FALSE(p.dirty());
  EXPECT_EQ(log.Count("could not write"), 1);
  PrefsStore q;
  q.Open(file);
  EXPECT_EQ(q.GetInt("CurrentCoins"), 6000);
  EXPECT_EQ(q.GetInt("CurrentGameLevel"), 4);
}

// Saves reach the disk in the order they were made, each callback hears of its own, and a save
// that must be on disk at once waits for those on their way: an older one never lands over it.
TEST_F(PrefsTest, BackgroundSavesLandInOrderAndAnImmediateSaveWaitsForThem) {
  PrefsStore p;
  p.Open(file_);
  p.SetWriterHookForTests([] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); });
  std::vector<int> told;
  for (int i = 1; i <= 5; ++i) {
    p.SetInt("CurrentCoins", 1000 + i);
    p.SaveInBackground([&told, i](bool saved) { told.push_back(saved ? i : -i); });
  }
  EXPECT_TRUE(told.empty());  // the callbacks run on this thread, later
  p.SetString("journal", "credited");
  ASSERT_TRUE(p.Save());
  EXPECT_EQ(told, (std::vector<int>{1, 2, 3, 4, 5}));
  p.Flush();
  PrefsStore q;
  q.Open(file_);
  EXPECT_EQ(q.GetInt("CurrentCoins"), 1005);
  EXPECT_EQ(q.GetString("journal"), "credited");
}

// Quitting writes everything: what the writer still holds, what was never handed to it, and
// what a failed background save left, even while its retry would still wait.
TEST_F(PrefsTest, ShutdownWritesEverything) {
  {
    PrefsStore p;
    p.Open(file_);
    p.SetWriterHookForTests([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    p.SetInt("CurrentCoins", 7000);
    p.SaveInBackground();
    p.SetInt("CurrentGameLevel", 8);  // never handed over
  }
  {
    PrefsStore q;
    q.Open(file_);
    EXPECT_EQ(q.GetInt("CurrentCoins"), 7000);
    EXPECT_EQ(q.GetInt("CurrentGameLevel"), 8);
  }
  fs::remove(file_);
  {
    double now = 0;
    PrefsStore p;
    p.SetClock([&] { return now; });
    p.Open(file_);
    // The background write fails: its temporary file's place is taken by a folder.
    fs::create_directories(Sibling(".tmp"));
    p.SetInt("CurrentCoins", 9000);
    p.SaveInBackground();
    p.Flush();
    EXPECT_FALSE(p.CanSave());
    EXPECT_TRUE(p.dirty());
    fs::remove_all(Sibling(".tmp"));
    p.SaveBeforeExit();  // at once, with no change and within the wait
    EXPECT_TRUE(p.CanSave());
    EXPECT_FALSE(p.dirty());
  }
  PrefsStore q;
  q.Open(file_);
  EXPECT_EQ(q.GetInt("CurrentCoins"), 9000);
}

}  // namespace
