// Every seed and every input a fuzzer once crashed on goes through its reader again, in the
// normal suite (and under the sanitizers in CI).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FuzzTargets.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> Files(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file()) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

void Replay(const Korvane::Fuzz::Target& target, const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  SCOPED_TRACE(file.string());
  target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

TEST(FuzzCorpusTest, EverySeedAndEveryPastCrashReadsCleanly) {
  const fs::path root = fs::path(KORVANE_SOURCE_DIR) / "tests" / "fuzz";
  for (const auto& target : Korvane::Fuzz::Targets()) {
    auto seeds = Files(root / "corpus" / target.name);
    EXPECT_FALSE(seeds.empty()) << target.name << " has no seed corpus";
    for (const auto& f : seeds) Replay(target, f);
    for (const auto& f : Files(root / "crashes" / target.name)) Replay(target, f);
  }
}
