// The made-assets cache: what one run painted or synthesised comes back whole in the next, from
// the same build only, never from a damaged file, never under a name two things share; and a
// picture read from it is the picture its painter makes.

#include "engine/AssetCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/render/PixelCanvas.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own, named after the process and the test. The cache file does
// not exist at first, so a first run also covers opening a missing file. Several runs of the game
// are imitated by creating and destroying cache objects on the same path.
class AssetCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("korvane-assets-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "made.cache";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A run of the game: a cache of its own with these keys claimed once each.
  static std::unique_ptr<AssetCache> Run(const fs::path& file, const std::string& version,
                                         std::initializer_list<std::string> keys) {
    // The claims come first because an entry can be used only under a key claimed exactly once in
    // that cache object. Destroying the returned object ends the run and writes out whatever is
    // not yet saved.
    auto c = std::make_unique<AssetCache>();
    for (const auto& k : keys) c->Claim(k);
    c->Open(file, version);
    return c;
  }

  fs::path dir_, file_;
};

// Two element types with values at their limits: all 32 bits set, a negative number, and 32767,
// the largest int16_t. A lost sign or a wrong element width would show in the comparison.
const std::vector<uint32_t> kA{1, 2, 3, 0xFFFFFFFFu};
const std::vector<int16_t> kB{-5, 7, 32767};

TEST_F(AssetCacheTest, WhatOneRunAddsTheNextReadsBack) {
  {
    auto run = Run(file_, "build-1", {"a", "b"});
    std::vector<uint32_t> out;
    EXPECT_FALSE(run->Read("a", out)) << "nothing yet";
    run->Add("a", kA);
    run->Add("b", kB);
    EXPECT_TRUE(run->Read("a", out)) << "added, not yet saved";
    EXPECT_EQ(out, kA);
    EXPECT_EQ(run->Save(), "");
    EXPECT_EQ(run->unsavedBytes(), 0u);
    // The second Add for a key is ignored, not treated as an update. The next run checks this by
    // expecting the first value.
    run->Add("a", std::vector<uint32_t>{9});  // already kept: the first stays
  }
  auto next = Run(file_, "build-1", {"a", "b"});
  std::vector<uint32_t> a;
  std::vector<int16_t> b;
  ASSERT_TRUE(next->Read("a", a));
  ASSERT_TRUE(next->Read("b", b));
  EXPECT_EQ(a, kA);
  EXPECT_EQ(b, kB);
}

TEST_F(AssetCacheTest, ClosingKeepsWhatWasAddedAndLaterSavesAddToTheFile) {
  {
    auto run = Run(file_, "v", {"a"});
    run->Add("a", kA);
  }  // closed without a save of its own
  {
    // This run opens a file that already has "a" and adds only "b". Finding both afterwards shows
    // that saving keeps the earlier entries.
    auto run = Run(file_, "v", {"a", "b"});
    run->Add("b", kB);
    EXPECT_EQ(run->Save(), "");
  }
  auto next = Run(file_, "v", {"a", "b"});
  EXPECT_TRUE(next->Has("a"));
  EXPECT_TRUE(next->Has("b"));
}

TEST_F(AssetCacheTest, AnotherBuildsFileIsNotReadAndIsWrittenAnew) {
  {
    auto run = Run(file_, "old-build", {"a"});
    run->Add("a", kA);
  }
  auto run = Run(file_, "new-build", {"a"});
  EXPECT_FALSE(run->Has("a")) << "art of another build may differ";
  std::vector<uint32_t> out;
  EXPECT_FALSE(run->Read("a", out));
  // The key counts as absent for this build, so Add accepts it although the file on disk still
  // holds the old build's entry.
  run->Add("a", std::vector<uint32_t>{7});
  EXPECT_EQ(run->Save(), "");
  // Closes this run before the next one opens the same file.
  run.reset();
  auto next = Run(file_, "new-build", {"a"});
  ASSERT_TRUE(next->Read("a", out));
  EXPECT_EQ(out, std::vector<uint32_t>{7});
  // Saving replaced the old build's content, so going back to that build finds nothing either. A
  // file serves one version at a time.
  EXPECT_FALSE(Run(file_, "old-build", {"a"})->Has("a"));
}

TEST_F(AssetCacheTest, NoVersionKeepsNothing) {
  auto run = Run(file_, "", {"a"});
  run->Add("a", kA);
  // Save returns an error text, so an empty result means success. Keeping nothing is not an error,
  // and no file is created.
  EXPECT_EQ(run->Save(), "");
  EXPECT_FALSE(fs::exists(file_));
}

TEST_F(AssetCacheTest, AKeyClaimedTwiceIsNeitherReadNorKept) {
  {
    // Claims are counted in the cache object and not in the file. Here both keys are claimed once,
    // so both entries reach the disk and the next run has something to refuse.
    auto run = Run(file_, "v", {"twice", "once"});
    run->Add("twice", kA);
    run->Add("once", kA);
  }
  auto run = Run(file_, "v", {"twice", "once"});
  run->Claim("twice");  // a second, different picture under the same name
  std::vector<uint32_t> out;
  EXPECT_FALSE(run->Read("twice", out));
  EXPECT_TRUE(run->Read("once", out));
  EXPECT_EQ(run->ClaimedTwice(), std::vector<std::string>{"twice"});
  std::vector<uint32_t> unclaimed;
  // Adding under a key that was not claimed is accepted quietly but has no effect.
  run->Add("never-claimed", kA);
  EXPECT_FALSE(run->Read("never-claimed", unclaimed));
}

// A file hurt in each of the ways a disk or a crash can: what is whole reads, what is not is
// missing, and the file is whole again after the next save.
struct Damage {
  const char* name;
  std::function<void(const fs::path&)> hurt;
  // What is expected after the damage for the entry saved first and for the one saved last.
  bool firstReads, secondReads;
};

class AssetCacheDamageTest : public AssetCacheTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(AssetCacheDamageTest, WhatIsWholeReadsAndTheRestIsMadeAgain) {
  // As plain data this is 1000 times 4, or 4000 bytes, far more than the 50 or 100 bytes from the
  // end at which the damage is done. Saving it second puts it behind the first entry, which should
  // then survive damage at the end.
  const std::vector<uint32_t> big(1000, 0xABCDEF01u);
  {
    auto run = Run(file_, "v", {"first", "second"});
    run->Add("first", kA);
    EXPECT_EQ(run->Save(), "");
    run->Add("second", big);
    EXPECT_EQ(run->Save(), "");
  }
  // Runs after the cache object is gone, so no open cache can write over the damage.
  GetParam().hurt(file_);
  auto run = Run(file_, "v", {"first", "second", "third"});
  std::vector<uint32_t> out;
  EXPECT_EQ(run->Read("first", out), GetParam().firstReads);
  if (GetParam().firstReads) {
    EXPECT_EQ(out, kA);
  }
  EXPECT_EQ(run->Read("second", out), GetParam().secondReads);
  if (GetParam().secondReads) {
    EXPECT_EQ(out, big);
  }
  // A lost entry is made again just as the game would do it, while an entry that survived must be
  // kept without being added again.
  if (!GetParam().secondReads) run->Add("second", big);
  run->Add("third", kA);
  EXPECT_EQ(run->Save(), "");
  run.reset();
  auto next = Run(file_, "v", {"first", "second", "third"});
  // The third entry was added after the damage. It can be found only if the save did not leave it
  // behind broken bytes where reading stops.
  EXPECT_TRUE(next->Read("second", out));
  EXPECT_EQ(out, big);
  EXPECT_TRUE(next->Read("third", out)) << "written where the next start finds it";
}

// Counts back from the end, so 1 would be the last byte. The second seek is needed because reading
// moved the position on, and because a file stream must be repositioned between reading and
// writing. XOR with 0x10 flips one bit, so the byte always changes while the file size stays the
// same.
void FlipByteFromEnd(const fs::path& f, std::streamoff back) {
  std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
  io.seekg(-back, std::ios::end);
  char c = 0;
  io.get(c);
  io.seekp(-back, std::ios::end);
  io.put(static_cast<char>(c ^ 0x10));
}

// The two flags after each function are the expected results for the first and second entry.
// Garbage behind the last entry harms neither, while opening without append replaces the whole
// file with "hello" and loses both. The names become part of the test names, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ways, AssetCacheDamageTest,
    ::testing::Values(Damage{"the_last_entry_cut_short",
                             [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 100); }, true, false},
                      Damage{"a_byte_of_the_last_entry_changed", [](const fs::path& f) { FlipByteFromEnd(f, 50); },
                             true, false},
                      Damage{"garbage_after_the_last_entry",
                             [](const fs::path& f) { std::ofstream(f, std::ios::app | std::ios::binary) << "\x07zz"; },
                             true, true},
                      Damage{"not_a_cache_at_all", [](const fs::path& f) { std::ofstream(f) << "hello"; }, false, false}),
    [](const ::testing::TestParamInfo<Damage>& i) { return std::string(i.param.name); });

TEST_F(AssetCacheTest, ReadersOnOtherThreadsAreNotHurtBySaves) {
  auto run = Run(file_, "v", {});
  // All claims are made before the reader starts, so the test covers reading alongside Add and
  // Save, not alongside Claim.
  for (int i = 0; i < 40; ++i) run->Claim("k" + std::to_string(i));
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  // A key that is not there yet is no error; only a successful read with the wrong content counts.
  // For key 7 the right content is one hundred sevens. The count is atomic because it is shared
  // between threads.
  std::thread reader([&] {
    std::vector<uint32_t> out;
    while (!done)
      for (int i = 0; i < 40; ++i)
        if (run->Read("k" + std::to_string(i), out) && out != std::vector<uint32_t>(100, static_cast<uint32_t>(i)))
          ++wrong;
  });
  for (int i = 0; i < 40; ++i) {
    run->Add("k" + std::to_string(i), std::vector<uint32_t>(100, static_cast<uint32_t>(i)));
    // Saves after 4, 9, 14 and so on up to 39, eight times in all, so the last save follows the
    // last key. EXPECT is used because an early return would destroy a running std::thread and end
    // the program.
    if (i % 5 == 4) {
      EXPECT_EQ(run->Save(), "");
    }
  }
  // The reader must have stopped before the cache and the locals it refers to are destroyed.
  done = true;
  reader.join();
  EXPECT_EQ(wrong, 0);
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(run->Has("k" + std::to_string(i)));
}

// Pictures: the second run reads what the first painted, pixel for pixel, without painting.
TEST_F(AssetCacheTest, APaintedPictureComesBackFromTheNextRunWithoutBeingPainted) {
  int painted = 0;
  auto paint = [&painted](PixelCanvas& cv) {
    ++painted;
    cv.Fill([](Vector2 p) { return PixelCanvas::Circle(p, {8, 8}, 6); }, Color(0.9f, 0.2f, 0.4f, 1));
  };
  std::vector<uint32_t> first;
  {
    AssetCache run;
    run.Open(file_, "v");
    // The shared cache is set before PaintLater so that the picture is made under it. The previous
    // pointer is kept because this cache lives only inside the block and must not stay shared
    // after it.
    AssetCache* before = AssetCache::SetShared(&run);
    auto t = PixelCanvas::PaintLater("cache-test-disc", 16, 16, paint);
    // The first request for pixels does the painting; PaintLater itself only stores the painter.
    first = t->Pixels();
    EXPECT_EQ(painted, 1);
    t->ReleasePixels();
    EXPECT_EQ(t->Pixels(), first) << "let go and needed again: read back";
    EXPECT_EQ(painted, 1);
    AssetCache::SetShared(before);
  }
  // The first cache has been destroyed by now, which wrote the picture to the file without an
  // explicit Save.
  AssetCache next;
  next.Open(file_, "v");
  AssetCache* before = AssetCache::SetShared(&next);
  auto again = PixelCanvas::PaintLater("cache-test-disc", 16, 16, paint);
  EXPECT_EQ(again->Pixels(), first);
  EXPECT_EQ(painted, 1) << "the next run paints nothing";
  // A picture of that name and another size is another picture.
  auto bigger = PixelCanvas::PaintLater("cache-test-disc", 20, 20, paint);
  // The size takes part in telling pictures apart, so 20 by 20 is painted although 16 by 16 is in
  // the cache.
  bigger->Pixels();
  EXPECT_EQ(painted, 2);
  AssetCache::SetShared(before);
}

TEST_F(AssetCacheTest, PaintingAheadFillsTheCacheWithWhatWasNotDrawnYet) {
  AssetCache run;
  run.Open(file_, "v");
  AssetCache* before = AssetCache::SetShared(&run);
  int painted = 0;
  auto paint = [&painted](PixelCanvas& cv) {
    ++painted;
    cv.Fill([](Vector2 p) { return PixelCanvas::Box(p, {4, 4}, {3, 3}, 1); }, Color::white());
  };
  auto a = PixelCanvas::PaintLater("ahead-a", 8, 8, paint);
  auto b = PixelCanvas::PaintLater("ahead-b", 8, 8, paint);
  // Paints the first picture on this thread, so the count is 1 before the other thread starts.
  a->Pixels();
  std::atomic<bool> stop{false};
  // The stop flag stays false, so PaintAhead has to return by itself once nothing is left to
  // paint. The paint counter is a plain int, and reading it is sound only because the thread is
  // joined first.
  std::thread ahead([&] { Texture::PaintAhead(stop); });
  ahead.join();
  EXPECT_EQ(painted, 2) << "only b was left to paint";
  EXPECT_TRUE(run.Has(b->CacheKey()));
  EXPECT_FALSE(b->hasPixels()) << "painted into the cache, not into the drawing thread's picture";
  EXPECT_EQ(run.unsavedBytes(), 0u) << "and saved";
  b->Pixels();
  EXPECT_EQ(painted, 2) << "read from the cache when first drawn";
  AssetCache::SetShared(before);
}

}  // namespace
