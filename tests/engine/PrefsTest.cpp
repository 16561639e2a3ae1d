#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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
    dir_ = fs::temp_directory_path() / ("korvane-prefs-" + std::to_string(::getpid()) + "-" + info->name());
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
  static void WriteRaw(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  fs::path Sibling(const char* suffix) const {
    fs::path p = file_;
    p += suffix;
    return p;
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(PrefsTest, ValuesSurviveAFreshStore) {
  {
    PrefsStore p;
    p.Open(file_);
    p.SetInt("CurrentGameLevel", 12);
    p.SetInt("CurrentCoins", -40);
    p.SetFloat("Volume", 0.35f);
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
    p.SetFloat("Scale", 2.0f);
    ASSERT_TRUE(p.Save());
  }
  PrefsStore q;
  q.Open(file_);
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
  const Case cases[] = {
      {"int of a string", [&] { return p.GetInt("Sound", 9) == 9; }},
      {"float of an int", [&] { return p.GetFloat("Music", 4.5f) == 4.5f; }},
      {"string of a float", [&] { return p.GetString("Shock", "dflt") == "dflt"; }},
      {"int of a float", [&] { return p.GetInt("Shock", -3) == -3; }},
  };
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_TRUE(c.gaveDefault()) << c.what;
    ASSERT_EQ(log.lines().size(), 1u) << c.what;
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error) << c.what;
  }
  // The stored value is untouched by the failed read.
  EXPECT_EQ(p.GetString("Sound"), "on");
}

TEST_F(PrefsTest, StaleTemporaryFileIsIgnoredAndRemoved) {
  WriteRaw(file_, R"({"CurrentCoins": 500})");
  WriteRaw(Sibling(".tmp"), "\x01\x02 half a save {{{");
  LogCapture log;
  PrefsStore p;
  p.Open(file_);
  EXPECT_EQ(p.GetInt("CurrentCoins"), 500);
  EXPECT_FALSE(fs::exists(Sibling(".tmp")));
  EXPECT_FALSE(fs::exists(Sibling(".corrupt")));
  EXPECT_FALSE(log.ContainsAt(LogLevel::Error, "Prefs")) << log.Joined();
}

TEST_F(PrefsTest, UnreadableFileIsKeptAsideAndPlayStartsFromDefaults) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"not JSON", "{\"CurrentCoins\": 5"},
      {"a JSON array", "[1, 2, 3]"},
      {"a nested object", R"({"CurrentCoins": {"x": 1}})"},
      {"an int too large", R"({"CurrentCoins": 99999999999})"},
  };
  for (const auto& c : cases) {
    fs::remove(Sibling(".corrupt"));
    WriteRaw(file_, c.text);
    LogCapture log;
    PrefsStore p;
    p.Open(file_);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "corrupt")) << c.what << "\n" << log.Joined();
    EXPECT_FALSE(p.HasKey("CurrentCoins")) << c.what;
    EXPECT_EQ(Read(Sibling(".corrupt")), c.text) << c.what;
    EXPECT_FALSE(fs::exists(file_)) << c.what;

    p.SetInt("CurrentCoins", 1000);
    ASSERT_TRUE(p.Save()) << c.what;
    auto j = nlohmann::json::parse(Read(file_), nullptr, false);
    ASSERT_TRUE(j.is_object()) << c.what;
    EXPECT_EQ(j.value("CurrentCoins", 0), 1000) << c.what;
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
  auto j = nlohmann::json::parse(Read(file_), nullptr, false);
  ASSERT_TRUE(j.is_object()) << Read(file_);
  EXPECT_EQ(j.value("CurrentGameLevel", 0), 3);
}

TEST_F(PrefsTest, SaveIntoAFolderThatCannotBeMadeFailsWithAnErrorLine) {
  WriteRaw(dir_ / "blocker", "a file, not a folder");
  PrefsStore p;
  p.Open(dir_ / "blocker" / "prefs.json");
  p.SetInt("a", 1);
  LogCapture log;
  EXPECT_FALSE(p.Save());
  EXPECT_TRUE(p.dirty());
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "could not write")) << log.Joined();
}

}  // namespace
