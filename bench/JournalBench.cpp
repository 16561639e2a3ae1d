// The purchase journal at its bound: what a start, a reconcile round and the settings screen pay
// to read it, list it and change it, with many more orders kept aside beside it. And the first
// start over an older game's 3,150-entry journal, which once froze the start for minutes.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/Prefs.h"
#include "pay/PurchaseJournal.h"
#include "ui/SettingView.h"

namespace {

namespace fs = std::filesystem;
using NetWorkPayC::PurchaseJournal;

constexpr int64_t kNow = 1'800'000'000;

nlohmann::json Entry(int i, const char* state, int64_t created) {
  return {{"app_order_id", "2026-12-24-1-1798917874267-532721-" + std::to_string(10000 + i)},
          {"order_no", "sbx" + std::to_string(1000000 + i) + "ofme0s58usq"},
          {"pack", 1 + i % 7},
          {"coins", 500},
          {"amount", 4.99},
          {"mode", i % 2 ? "paycenter" : "backend"},
          {"channel", "paypal"},
          {"state", state},
          {"created", created},
          {"updated", created + 30},
          {"end_url", "http://127.0.0.1:42819/checkout/return/paypal/sbx" + std::to_string(i) + "?status=ok"},
          {"confirmation_sent", true},
          {"checks", 8},
          {"next_check", kNow + 600}};
}

// A data folder of its own with prefs on disk, as the game keeps them.
class Saves {
 public:
  explicit Saves(const char* name) {
    Engine::Debug::SetConsole(false);
    dir_ = fs::temp_directory_path() / ("korvane-journal-bench-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    world_.MakeCurrent();
    world_.prefs().Open(dir_ / "prefs.json");
    PurchaseJournal::SetClockForTests(kNow);
  }
  ~Saves() {
    PurchaseJournal::SetClockForTests(std::nullopt);
    world_.prefs().Open({});
    fs::remove_all(dir_);
  }
  // The journal full to its bound (pending and finished), and `aside` orders kept aside.
  void FillToTheBound(int aside) {
    nlohmann::json arr = nlohmann::json::array();
    int i = 0;
    for (; i < aside; ++i) arr.push_back(Entry(i, "pending", kNow - 86400 + i));
    for (size_t k = 0; k < PurchaseJournal::kFinishedKept; ++k, ++i)
      arr.push_back(Entry(i, "credited", kNow - 3600 + i));
    for (size_t k = 0; k < PurchaseJournal::kPendingKept; ++k, ++i) arr.push_back(Entry(i, "pending", kNow - 600 + i));
    Engine::Prefs::SetString(PurchaseJournal::PrefKey, arr.dump());
    PurchaseJournal::Entries();  // moves the oldest aside
  }
  // The first read of a journal saved as `text`, nothing kept aside yet, timed each time.
  static void TimeFirstReads(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
      state.PauseTiming();
      fs::remove(PurchaseJournal::AsidePath());
      Engine::Prefs::SetString(PurchaseJournal::PrefKey, text);
      state.ResumeTiming();
      benchmark::DoNotOptimize(PurchaseJournal::Entries());
    }
  }

 private:
  fs::path dir_;
  Engine::TestWorld world_;
};

void BM_JournalReadAtTheBound(benchmark::State& state) {
  Saves saves("read");
  saves.FillToTheBound(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PurchaseJournal::Entries());
  state.SetLabel("100 pending + 200 finished");
}
BENCHMARK(BM_JournalReadAtTheBound)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_PurchaseListAtTheBound(benchmark::State& state) {
  Saves saves("list");
  saves.FillToTheBound(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Korvane::Managers::SettingView::PurchaseLines());
  state.SetLabel(std::to_string(state.range(0)) + " kept aside");
}
BENCHMARK(BM_PurchaseListAtTheBound)->Arg(0)->Arg(3000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SupportMailNamesAtTheBound(benchmark::State& state) {
  Saves saves("names");
  saves.FillToTheBound(3000);
  for (auto _ : state) benchmark::DoNotOptimize(PurchaseJournal::PendingNames());
  state.SetLabel("3000 kept aside");
}
BENCHMARK(BM_SupportMailNamesAtTheBound)->Unit(benchmark::kMillisecond);

// One answer of a reconcile round: read, change, bound and save (flushed to disk) the journal.
void BM_JournalChangeAtTheBound(benchmark::State& state) {
  Saves saves("change");
  saves.FillToTheBound(3000);
  const std::string key = PurchaseJournal::Entries().back().Key();
  for (auto _ : state) PurchaseJournal::NoteUnsettled(key);
  state.SetLabel("saved to disk each time");
}
BENCHMARK(BM_JournalChangeAtTheBound)->Unit(benchmark::kMillisecond);

// The first start over an older game's journal of 3,150 pending orders: it is read, bounded and
// saved once; every later read is BM_JournalReadAtTheBound.
void BM_OlderGamesJournalFirstStart(benchmark::State& state) {
  Saves saves("older");
  nlohmann::json arr = nlohmann::json::array();
  for (int i = 0; i < 3150; ++i) arr.push_back(Entry(i, "pending", kNow - 3150 + i));
  const std::string text = arr.dump();
  Saves::TimeFirstReads(state, text);
  state.SetLabel("3150 pending, 3050 moved aside");
}
BENCHMARK(BM_OlderGamesJournalFirstStart)->Unit(benchmark::kMillisecond);

// A damaged journal is read piece by piece, once: as cheap for a bad character in a full
// journal as for a megabyte of nothing but places where an entry might begin.
void BM_DamagedJournalFirstRead(benchmark::State& state) {
  Saves saves("damaged");
  std::string text;
  if (state.range(0) == 0) {
    nlohmann::json arr = nlohmann::json::array();
    for (int i = 0; i < 3150; ++i) arr.push_back(Entry(i, i % 3 ? "credited" : "pending", kNow - 3150 + i));
    text = arr.dump();
    text[text.size() / 2] = '#';
  } else {
    for (text = "["; text.size() < PurchaseJournal::kMaxJournalBytes;) text += ",{\"order_no\":\"";
  }
  Saves::TimeFirstReads(state, text);
  state.SetLabel(state.range(0) == 0 ? "3150 entries, one bad character" : "1 MiB of ',{\"order_no\":\"'");
}
BENCHMARK(BM_DamagedJournalFirstRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
