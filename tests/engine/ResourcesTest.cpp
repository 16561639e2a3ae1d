/*
 * Checks how Resources turns a slash-separated path into a file under its root, hands the file to
 * a type's LoadFromResource and caches the result. The small asset types near the top stand in for
 * real ones, and Note counts its loader calls, so a test can tell a cached answer from a fresh
 * read. The fixture gives each test its own temporary folder, because the root and the cache are
 * static state shared by the whole process. Most tests write files, load them, then compare the
 * asset, the loader count, the cached count and the captured log.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "engine/Debug.h"
#include "engine/Resources.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// A tiny asset: the text must start with "note:"; "throw" makes the loader throw.
struct Note {
  std::string name;
  std::string path;
  std::string body;
  // Counts loader calls, including those that throw or return null. It outlives a single test, so
  // SetUp puts it back to zero.
  inline static int loads = 0;
  static std::shared_ptr<Note> LoadFromResource(const ResourceFile& f) {
    ++loads;
    if (f.text == "throw") throw std::runtime_error("broken note");
    // A null return is the quiet way to refuse a file and is logged as a warning; the exception
    // above is logged as an error with its message.
    if (!f.text.starts_with("note:")) return nullptr;
    return std::make_shared<Note>(Note{f.name, f.path, f.text.substr(5)});
  }
};

// Same files, another type: cached apart from Note.
struct Shout {
  std::string body;
  static std::shared_ptr<Shout> LoadFromResource(const ResourceFile& f) {
    std::string s = f.text;
    // The cast to unsigned char matters because std::toupper is undefined for negative values,
    // which a plain char may hold.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::make_shared<Shout>(Shout{s});
  }
};

// Its own extension.
struct Glyphs {
  // Note and Shout lack this constant and are read from .json files, so one path can name a
  // different file for each type.
  static constexpr std::string_view kResourceExtension = ".txt";
  std::string text;
  static std::shared_ptr<Glyphs> LoadFromResource(const ResourceFile& f) {
    return std::make_shared<Glyphs>(Glyphs{f.text});
  }
};

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test runs going on at the same time apart, and the test name separates
    // the tests within one run.
    base_ = fs::temp_directory_path() / ("korvane-res-" + std::to_string(::getpid()) + "-" + info->name());
    // A crashed run may have left a folder behind under a reused process id; stale files would
    // upset the folder listings.
    fs::remove_all(base_);
    root_ = base_ / "resources";
    fs::create_directories(root_);
    Resources::SetRoot(root_);
    Note::loads = 0;
  }
  void TearDown() override {
    // The root is static, so it must not go on pointing at a folder that is about to be deleted.
    Resources::SetRoot({});
    fs::remove_all(base_);
  }
  // Creates the parent folders as needed and replaces a file that exists. Binary mode keeps line
  // endings as given, and the temporary stream closes at the end of its statement, so the text is
  // on disk before the next load.
  void Write(const fs::path& rel, const std::string& text) {
    fs::path p = root_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  fs::path base_;
  fs::path root_;
};

TEST_F(ResourcesTest, LoadReadsThePathWithTheTypesExtension) {
  Write("Data/SO/Level12.json", "note:twelve");
  Write("Data/SO/Level12.txt", "plain glyphs");
  auto note = Resources::Load<Note>("Data/SO/Level12");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->name, "Level12");
  EXPECT_EQ(note->path, "Data/SO/Level12");
  EXPECT_EQ(note->body, "twelve");
  auto glyphs = Resources::Load<Glyphs>("Data/SO/Level12");
  ASSERT_NE(glyphs, nullptr);
  EXPECT_EQ(glyphs->text, "plain glyphs");
}

TEST_F(ResourcesTest, LoaderSeesFullPathAndExactBytes) {
  // The explicit length, five characters of "note:" plus four more bytes, keeps what follows the
  // zero byte; without it the string would end after the colon.
  std::string bytes("note:\0\xff\r\n", 9);
  Write("Configs/CubeConfig.json", bytes);
  struct Probe {
    static std::shared_ptr<Probe> LoadFromResource(const ResourceFile& f) {
      auto p = std::make_shared<Probe>();
      // Keeps a copy of the whole record, since the test looks at it after the loader has
      // returned.
      p->file = f;
      return p;
    }
    ResourceFile file;
  };
  auto probe = Resources::Load<Probe>("Configs/CubeConfig");
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->file.fullPath, root_ / "Configs" / "CubeConfig.json");
  EXPECT_EQ(probe->file.text, bytes);
  EXPECT_EQ(probe->file.name, "CubeConfig");
}

TEST_F(ResourcesTest, CachedPerTypeAndPathUntilUnloaded) {
  Write("Configs/Greeting.json", "note:hi");
  auto a = Resources::Load<Note>("Configs/Greeting");
  auto b = Resources::Load<Note>("Configs/./Greeting");  // same asset, spelt differently
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(Note::loads, 1);

  auto shout = Resources::Load<Shout>("Configs/Greeting");
  ASSERT_NE(shout, nullptr);
  EXPECT_EQ(shout->body, "NOTE:HI");
  // One file but two entries, one for each type it was loaded as.
  EXPECT_EQ(Resources::cachedCount(), 2u);

  // A changed file is only seen after the cache is dropped; holders keep the old asset.
  Write("Configs/Greeting.json", "note:hello");
  EXPECT_EQ(Resources::Load<Note>("Configs/Greeting")->body, "hi");
  Resources::UnloadAll();
  EXPECT_EQ(Resources::cachedCount(), 0u);
  auto c = Resources::Load<Note>("Configs/Greeting");
  ASSERT_NE(c, nullptr);
  // The first asset is still held by a, so the new one cannot reuse its address and comparing
  // pointers is meaningful.
  EXPECT_NE(c, a);
  EXPECT_EQ(c->body, "hello");
  EXPECT_EQ(a->body, "hi");
  EXPECT_EQ(Note::loads, 2);
}

TEST_F(ResourcesTest, MissingResourceGivesNoneAndAWarningNamingIt) {
  LogCapture log;
  EXPECT_EQ(Resources::Load<Note>("Data/SO/Level99"), nullptr);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "Data/SO/Level99")) << log.Joined();
  // A missing file is noticed before the type's loader is called.
  EXPECT_EQ(Note::loads, 0);
  EXPECT_FALSE(Resources::LoadText("Data/SO/Level99").has_value());
  // A folder with the asset's name is not the asset.
  fs::create_directories(root_ / "Data" / "Odd.json");
  EXPECT_EQ(Resources::Load<Note>("Data/Odd"), nullptr);
  EXPECT_EQ(Note::loads, 0);
}

TEST_F(ResourcesTest, BadAssetGivesNoneWithALineAndIsNotCached) {
  Write("Configs/Bad.json", "not a note");
  Write("Configs/Throws.json", "throw");
  LogCapture log;
  EXPECT_EQ(Resources::Load<Note>("Configs/Bad"), nullptr);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "Configs/Bad")) << log.Joined();
  EXPECT_EQ(Resources::Load<Note>("Configs/Throws"), nullptr);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "broken note")) << log.Joined();
  // Failures leave no entry behind, which is why the corrected file below loads without UnloadAll.
  EXPECT_EQ(Resources::cachedCount(), 0u);

  Write("Configs/Bad.json", "note:fixed");
  auto fixed = Resources::Load<Note>("Configs/Bad");
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->body, "fixed");
}

TEST_F(ResourcesTest, PathsLeavingTheRootAreRefused) {
  // A real file just outside the root, which a naive join would reach.
  std::ofstream(base_ / "secret.json") << "note:outside";
  // Written without .json because loading adds the extension. Joining an absolute path with
  // operator/ discards the left side, so a plain join would drop the root.
  const std::string absolute = (base_ / "secret").string();
  struct Case {
    std::string path;
  };
  // The second case goes down one folder and up two, ending beside the root. The last carries a
  // zero byte, and its length of 18 keeps the part after it, which would otherwise be cut to
  // "Data".
  const Case cases[] = {
      {"../secret"}, {"Data/../../secret"}, {absolute}, {"/etc/passwd"}, {std::string("Data\0/../../secret", 18)}};
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(Resources::Load<Note>(c.path), nullptr) << c.path;
    EXPECT_FALSE(Resources::LoadText(c.path).has_value()) << c.path;
    EXPECT_TRUE(Resources::LoadAll<Note>(c.path).empty()) << c.path;
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "outside the resource folder")) << c.path << "\n" << log.Joined();
  }
  EXPECT_EQ(Note::loads, 0);
}

TEST_F(ResourcesTest, DotDotThatStaysInsideIsFine) {
  Write("Data/SO/Level1.json", "note:one");
  // Data/Other does not exist, so the ".." has to be resolved before the file is opened. The
  // tidied path is also the cache key, as the last check shows.
  auto note = Resources::Load<Note>("Data/Other/../SO/Level1");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->path, "Data/SO/Level1");
  EXPECT_EQ(note, Resources::Load<Note>("Data/SO/Level1"));
}

TEST_F(ResourcesTest, LoadAllTakesTheFolderInFileNameOrderSkippingFailures) {
  Write("Data/SO/Level2.json", "note:2");
  Write("Data/SO/Level10.json", "note:10");
  Write("Data/SO/Level1.json", "note:1");
  Write("Data/SO/Broken.json", "garbage");
  // This text would pass the Note loader, so only the extension keeps it out. The same goes for
  // the .bak file below, while the nested one shows that subfolders are not entered.
  Write("Data/SO/readme.txt", "note:not json");
  Write("Data/SO/Level3.json.bak", "note:backup");
  Write("Data/SO/Deeper/Level4.json", "note:nested");
  LogCapture log;
  auto all = Resources::LoadAll<Note>("Data/SO");
  std::vector<std::string> names;
  for (auto& n : all) names.push_back(n->name);
  // Plain file-name order; the level list puts its own order on top.
  EXPECT_EQ(names, (std::vector<std::string>{"Level1", "Level10", "Level2"}));
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "Data/SO/Broken")) << log.Joined();
  // Shared with Load through the cache.
  EXPECT_EQ(all[0], Resources::Load<Note>("Data/SO/Level1"));
  // Four calls: the three good levels and Broken. The Load just above came from the cache and adds
  // none.
  EXPECT_EQ(Note::loads, 4);
}

TEST_F(ResourcesTest, LoadAllUsesTheTypesExtensionAndTheRootItself) {
  Write("a.txt", "A");
  Write("b.json", "note:b");
  // Both the empty path and "." stand for the root, and an asset found there has a path with no
  // leading "./".
  auto glyphs = Resources::LoadAll<Glyphs>("");
  ASSERT_EQ(glyphs.size(), 1u);
  EXPECT_EQ(glyphs[0]->text, "A");
  auto notes = Resources::LoadAll<Note>(".");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]->path, "b");
}

TEST_F(ResourcesTest, LoadAllOfAMissingFolderIsEmptyWithAWarning) {
  LogCapture log;
  EXPECT_TRUE(Resources::LoadAll<Note>("Data/Nowhere").empty());
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "Data/Nowhere")) << log.Joined();
}

TEST_F(ResourcesTest, LoadTextUsesTheGivenExtension) {
  Write("Configs/LevelCollection.json", "[\"Level1\"]");
  Write("Configs/Notes.md", "# notes");
  EXPECT_EQ(Resources::LoadText("Configs/LevelCollection"), "[\"Level1\"]");
  EXPECT_EQ(Resources::LoadText("Configs/Notes", ".md"), "# notes");
  // Only Notes.md exists, so asking with the default .json extension finds nothing.
  EXPECT_FALSE(Resources::LoadText("Configs/Notes").has_value());
}

TEST_F(ResourcesTest, SetRootSwitchesFolderAndForgetsTheOldAssets) {
  Write("Configs/Name.json", "note:first");
  fs::path other = base_ / "other";
  fs::create_directories(other / "Configs");
  // The same relative path exists under both roots, so an entry surviving the switch would show up
  // as "first".
  std::ofstream(other / "Configs" / "Name.json") << "note:second";
  EXPECT_EQ(Resources::Load<Note>("Configs/Name")->body, "first");
  Resources::SetRoot(other);
  EXPECT_EQ(Resources::Root(), other);
  auto n = Resources::Load<Note>("Configs/Name");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->body, "second");
}

TEST_F(ResourcesTest, DefaultRootIsBesideTheExecutableThenInstalledElseTheWorkingFolder) {
  fs::path exeDir = base_ / "bin";
  fs::create_directories(exeDir);
  // The candidates are created from the lowest priority to the highest, and the earlier ones stay
  // in place, so each later check proves precedence and not mere presence.
  EXPECT_EQ(Resources::DefaultRoot(exeDir), fs::current_path() / "resources");
  // Installed: the program in PREFIX/bin, its resources in PREFIX/share/korvane-cubes.
  fs::create_directories(base_ / "share" / "korvane-cubes");
  EXPECT_EQ(Resources::DefaultRoot(exeDir), base_ / "share" / "korvane-cubes");
  fs::create_directories(exeDir / "resources");
  EXPECT_EQ(Resources::DefaultRoot(exeDir), exeDir / "resources");
  EXPECT_EQ(Resources::DefaultRoot({}), fs::current_path() / "resources");
  // No root set: the default.
  Resources::SetRoot({});
  fs::path root = Resources::Root();
  // Only the last part is compared, as the parent depends on where the test program sits and is
  // started from.
  EXPECT_EQ(root.filename(), "resources");
}

}  // namespace

// LoadShared keeps an asset only while someone holds it; Load and LoadShared of one path give
// one record, and Load keeps it from then on.
TEST_F(ResourcesTest, SharedLoadsAreLetGoWhenNobodyHoldsThem) {
  Write("Data/A.json", "note:a");
  auto a = Resources::LoadShared<Note>("Data/A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Resources::LoadShared<Note>("Data/A"), a);
  EXPECT_EQ(Resources::Find<Note>("Data/A"), a);
  EXPECT_EQ(Note::loads, 1);
  // Drops the last holder. The asset is gone from both Find and the count without UnloadAll.
  a.reset();
  EXPECT_FALSE(Resources::Find<Note>("Data/A"));
  EXPECT_EQ(Resources::cachedCount(), 0u);

  auto again = Resources::LoadShared<Note>("Data/A");
  EXPECT_EQ(Note::loads, 2) << "read again once it was let go";
  // Finds the record that again still holds, so nothing is read, and from here the cache holds it
  // too. That is why it survives both resets below.
  auto kept = Resources::Load<Note>("Data/A");
  EXPECT_EQ(kept, again);
  again.reset();
  kept.reset();
  EXPECT_TRUE(Resources::Find<Note>("Data/A")) << "Load keeps it for the rest of the run";
  EXPECT_FALSE(Resources::Find<Note>("Data/Missing"));
  EXPECT_EQ(Note::loads, 2) << "Find never reads a file";
}
