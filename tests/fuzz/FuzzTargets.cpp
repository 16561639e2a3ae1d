#include "FuzzTargets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>

#include "app/ScriptRunner.h"
#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/Prefs.h"
#include "game/data/LevelCollection.h"
#include "game/data/LevelDataConverter.h"
#include "game/levels/LevelSolver.h"
#include "net/AESTool.h"
#include "net/AESUtils.h"
#include "net/Base64.h"
#include "net/ChargeChannelPayCResponse.h"
#include "net/ChargeChannelResponse.h"
#include "net/ChargeCreateCreditResponse.h"
#include "net/ChargeCreateResponse.h"
#include "net/ChargeFormCommitResponse.h"
#include "net/ChargeMallResponse.h"
#include "net/ChargeRecommendChannelResponse.h"
#include "net/ChargeWebviewCommitResponse.h"
#include "net/CraeteOrderPayCResponse.h"
#include "net/HelperFuncs.h"
#include "net/KYCCompleteResponse.h"
#include "net/KYCOptionalGetRewardResponse.h"
#include "net/KYCOptionalInfoResponse.h"
#include "net/KYCStatusResponse.h"
#include "net/KYCTokenResponse.h"
#include "net/QueryOrderPayCResponse.h"
#include "net/ResponseParser.h"
#include "pay/CreditCard.h"
#include "pay/FunctionDefine.h"
#include "pay/GetMerchantResponse.h"
#include "pay/LaunchApplePayResponse.h"
#include "pay/LaunchCashAppResponse.h"
#include "pay/LaunchCreditCardResponse.h"
#include "pay/LaunchPaypalResponse.h"
#include "pay/NoticeInputField.h"
#include "pay/PurchaseJournal.h"
#include "pay/QueryOrderResponse.h"
#include "tools/levels/LevelFiles.h"
#include "ui/SettingView.h"

namespace Korvane::Fuzz {

namespace {

// What must hold of what was read; a broken promise is reported like a crash.
void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// The game's log lines would cost more than the readers themselves.
void Quiet() {
  static bool done = [] {
    Engine::Debug::SetConsole(false);
    return true;
  }();
  (void)done;
}

// --- level files and collections ------------------------------------------------------------

bool SameLevel(const Data::LevelData& a, const Data::LevelData& b) {
  if (a.LevelType() != b.LevelType() || a.PuzzleId() != b.PuzzleId()) return false;
  if (a.GetTubeCount() != b.GetTubeCount() || a.GetStepCount() != b.GetStepCount()) return false;
  for (int i = 0; i < a.GetTubeCount(); ++i) {
    auto ta = a.GetTube(i), tb = b.GetTube(i);
    if ((ta ? ta->Blocks() : std::vector<int>{}) != (tb ? tb->Blocks() : std::vector<int>{})) return false;
  }
  for (int i = 0; i < a.GetStepCount(); ++i) {
    auto sa = a.GetStep(i), sb = b.GetStep(i);
    int fa = sa ? sa->FromTube() : 0, ta = sa ? sa->ToTube() : 0, fb = sb ? sb->FromTube() : 0, tb = sb ? sb->ToTube() : 0;
    if (fa != fb || ta != tb) return false;
  }
  return true;
}

void LevelFile(const uint8_t* data, size_t size) {
  Quiet();
  std::string text = Text(data, size);
  Tools::ClassifyLevelFile(text);
  auto level = Data::LevelDataConverter::ConvertFromJson(text);
  if (!level) return;
  auto written = Data::LevelDataConverter::ConvertToJson(level);
  Require(written.has_value(), "a level that was read could not be written");
  auto again = Data::LevelDataConverter::ConvertFromJson(*written);
  Require(again && SameLevel(*level, *again), "a level written back does not read back the same");
  Tools::CheckLevel(*level, 4);

  // The solver on what the board would spawn, bounded so one input stays quick.
  if (level->GetTubeCount() > 24) return;
  std::vector<std::vector<int>> blocks;
  for (int i = 0; i < level->GetTubeCount(); ++i) {
    auto t = level->GetTube(i);
    blocks.push_back(t ? t->Blocks() : std::vector<int>{});
  }
  auto board = Levels::SolverBoard::FromBlocks(blocks, 4);
  Levels::SolveOptions options;
  options.maxStates = 2000;
  options.maxBytes = size_t{16} << 20;
  options.maxSeconds = 2;
  auto r = Levels::Solve(board, options);
  if (r.status == Levels::SolveResult::Status::Solved)
    Require(Levels::Replay(board, r.steps), "a solution the solver found does not replay");
  std::vector<Levels::Step> steps;
  for (int i = 0; i < level->GetStepCount(); ++i)
    if (auto s = level->GetStep(i)) steps.emplace_back(s->FromTube(), s->ToTube());
  Levels::Replay(board, steps);
}

void LevelCollectionFile(const uint8_t* data, size_t size) {
  Quiet();
  std::string text = Text(data, size);
  auto names = Data::LevelCollection::ParseLevelNames(text);
  auto known = std::make_shared<Data::LevelData>();
  auto collection = Data::LevelCollection::LoadFromText("Fuzz", text, [&](const std::string& name) {
    return name.rfind("Level", 0) == 0 ? known : nullptr;
  });
  Require(names.has_value() == (collection != nullptr), "names and collection disagree on the same text");
  if (collection) Require(collection->LevelCount() <= static_cast<int>(names->size()), "more levels than names");
}

// --- saved prefs and deployment settings -------------------------------------------------

void PrefsFile(const uint8_t* data, size_t size) {
  Quiet();
  Engine::PrefsStore::Values values;
  if (!Engine::PrefsStore::ParseValues(Text(data, size), values)) return;
  std::string saved = Engine::PrefsStore::Serialize(values);
  Engine::PrefsStore::Values back;
  Require(Engine::PrefsStore::ParseValues(saved, back), "saved prefs do not read back");
  Require(back == values, "saved prefs read back different");
}

struct SettingsRig {
  Engine::TestWorld world;
  NetWorkPayC::FunctionDefine* fd = nullptr;
  std::filesystem::path file;
  SettingsRig() {
    file = std::filesystem::temp_directory_path() / ("korvane-fuzz-settings-" + std::to_string(::getpid()) + ".json");
    fd = &world.CreateGameObject("FunctionDefine").AddComponent<NetWorkPayC::FunctionDefine>();
  }
  ~SettingsRig() {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
};

void SettingsFile(const uint8_t* data, size_t size) {
  Quiet();
  // One scene per input: a scene kept for the process would keep its FunctionDefine the
  // singleton of every later scene in the same process.
  SettingsRig rig;
  { std::ofstream(rig.file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size)); }
  auto& f = *rig.fd;
  auto fields = [&f] {
    return std::make_tuple(f.payCenterUrl, f.payCenterAppKey, f.payCenterAppSecret, f.isOpenMessageEncrypt,
                           f.messageEncryptKey, f.authKey, f.buildCode, f.isPayCenter, f.serverEmail);
  };
  auto before = fields();
  if (!f.LoadSettings(rig.file)) Require(fields() == before, "a refused settings file changed a setting");
}

// --- the purchase journal, as a start reads it and the settings screen lists it --------------

// Its own world (prefs in memory) and clock for the time of one input, then as before. One world
// per input: a world kept for the process would outlive every test that runs the target.
struct JournalRig {
  Engine::TestWorld world;
  Engine::World* before = nullptr;
  void Enter() {
    before = Engine::World::Current();
    world.MakeCurrent();
    NetWorkPayC::PurchaseJournal::SetClockForTests(1'800'000'000);
  }
  void Leave() {
    NetWorkPayC::PurchaseJournal::SetClockForTests(std::nullopt);
    if (before) before->MakeCurrent();
  }
};

// The saved journal's text; after a zero byte, what was kept aside before.
void Journal(const uint8_t* data, size_t size) {
  Quiet();
  using NetWorkPayC::PurchaseJournal;
  using NetWorkPayC::PurchaseState;
  JournalRig rig;
  rig.Enter();
  Engine::Prefs::DeleteAll();
  const std::string text = Text(data, size);
  const size_t cut = text.find('\0');
  Engine::Prefs::SetString(PurchaseJournal::PrefKey, text.substr(0, cut));
  if (cut != std::string::npos) Engine::Prefs::SetString("PurchaseJournal.aside", text.substr(cut + 1));

  const auto entries = PurchaseJournal::Entries();
  std::set<std::string> names;
  size_t pending = 0;
  for (const auto& e : entries) {
    Require(!e.Key().empty(), "a journal entry without a name");
    Require(e.state != PurchaseState::Pending || e.coins > 0, "a pending order that would credit nothing");
    for (const std::string* name : {&e.order_no, &e.app_order_id})
      if (!name->empty()) Require(names.insert(*name).second, "two journal entries name one order");
    pending += e.state == PurchaseState::Pending;
  }
  Require(pending <= PurchaseJournal::kPendingKept, "more pending orders than the journal keeps");
  const std::string saved = Engine::Prefs::GetString(PurchaseJournal::PrefKey);
  Require(saved.size() <= PurchaseJournal::kMaxJournalBytes, "the journal outgrew its bound");
  Require(saved.empty() || nlohmann::json::parse(saved, nullptr, false).is_array(), "the journal was saved damaged");
  {
    Engine::LogCapture again;
    Require(PurchaseJournal::Entries().size() == entries.size(), "the journal reads back different");
    Require(!again.ContainsAt(Engine::LogLevel::Error, "PurchaseJournal"), "a damage reported twice");
  }

  const auto aside = PurchaseJournal::KeptAside();
  for (const auto& e : aside) Require(!names.count(e.order_no) && !names.count(e.app_order_id), "kept aside and kept");
  const size_t mailed = PurchaseJournal::PendingNames().size();
  const size_t asideNamed = std::min(aside.size(), PurchaseJournal::kAsideNamesInMail);
  Require(mailed == pending + asideNamed + (aside.size() > asideNamed), "the support mail misses a pending order");
  Require(!Korvane::Managers::SettingView::PurchaseLines().empty(), "an empty purchase list");
  PurchaseJournal::Due(1'800'000'000 + 3600);

  // Whatever it held, each order is credited once (a few of them: each credit reads it all).
  for (size_t i = 0; i < entries.size() && i < 8; ++i) {
    const auto& e = entries[i];
    const bool first = PurchaseJournal::MarkCredited(e.Key());
    Require(first == (e.state != PurchaseState::Credited), "an order credited twice, or a new one refused");
    Require(!PurchaseJournal::MarkCredited(e.Key()), "an order credited twice");
  }
  rig.Leave();
}

// --- the backend's and the payment centre's answers ------------------------------------------

template <class T>
void BackendRecord(const std::string& json) {
  auto r = NetWork::Response::ToObject<T>(json);
  Require(r != nullptr, "a record reader gave nothing");
  // What was read writes back and reads back.
  auto again = NetWork::Response::ToObject<T>(r->ToJson());
  Require(again && again->code == r->code, "a record written back reads back different");
}

void BackendAnswer(const uint8_t* data, size_t size) {
  Quiet();
  if (size == 0) return;
  // The first byte picks the record, the rest is the answer text.
  std::string json = Text(data + 1, size - 1);
  switch (data[0] % 17) {
    case 0: BackendRecord<NetWork::Response>(json); break;
    case 1: BackendRecord<NetWork::ChargeChannelPayCResponse>(json); break;
    case 2: BackendRecord<NetWork::ChargeChannelResponse>(json); break;
    case 3: BackendRecord<NetWork::ChargeCreateCreditResponse>(json); break;
    case 4: BackendRecord<NetWork::ChargeCreateResponse>(json); break;
    case 5: BackendRecord<NetWork::ChargeFormCommitResponse>(json); break;
    case 6: BackendRecord<NetWork::ChargeMallResponse>(json); break;
    case 7: BackendRecord<NetWork::ChargeRecommendChannelResponse>(json); break;
    case 8: BackendRecord<NetWork::ChargeWebviewCommitResponse>(json); break;
    case 9: {
      BackendRecord<NetWork::CraeteOrderPayCResponse>(json);
      auto r = NetWork::Response::ToObject<NetWork::CraeteOrderPayCResponse>(json);
      r->data.IsInRisk();
      r->data.GetExtraParamJson();
      break;
    }
    case 10: BackendRecord<NetWork::KYCCompleteResponse>(json); break;
    case 11: BackendRecord<NetWork::KYCOptionalGetRewardResponse>(json); break;
    case 12: BackendRecord<NetWork::KYCOptionalInfoResponse>(json); break;
    case 13: BackendRecord<NetWork::KYCStatusResponse>(json); break;
    case 14: BackendRecord<NetWork::KYCTokenResponse>(json); break;
    case 15: BackendRecord<NetWork::QueryOrderPayCResponse>(json); break;
    default: {
      // Through the parser table, as the sender reads answers.
      static bool registered = [] {
        NetWork::ResponseParser::RegisterDefaults();
        return true;
      }();
      (void)registered;
      for (const auto& [path, parse] : NetWork::ResponseParser::responseParsers()) {
        auto r = NetWork::ResponseParser::ToObjectEx(path, json);
        if (r) r->ToJson();
      }
      break;
    }
  }
}

template <class T>
std::shared_ptr<T> PayRecord(const std::string& json) {
  auto r = NetWorkPayC::PayCenterResponse::ToObject<T>(json);
  Require(r != nullptr, "a payment-centre reader gave nothing");
  r->IsFailed();
  r->ErrorString();
  r->ErrorStringToUser();
  return r;
}

void PayCenterAnswer(const uint8_t* data, size_t size) {
  Quiet();
  if (size == 0) return;
  std::string json = Text(data + 1, size - 1);
  switch (data[0] % 7) {
    case 0: PayRecord<NetWorkPayC::PayCenterResponse>(json); break;
    case 1: PayRecord<NetWorkPayC::GetMerchantResponse>(json); break;
    case 2: PayRecord<NetWorkPayC::LaunchApplePayResponse>(json); break;
    case 3: PayRecord<NetWorkPayC::LaunchCashAppResponse>(json); break;
    case 4: {
      // The helper scripts are opened with the application secret (AES).
      auto r = PayRecord<NetWorkPayC::LaunchCreditCardResponse>(json);
      r->data.HelperToJavaScript("0123456789abcdef");
      break;
    }
    case 5: PayRecord<NetWorkPayC::LaunchPaypalResponse>(json); break;
    default: PayRecord<NetWorkPayC::QueryOrderResponse>(json); break;
  }
}

// Zip and Base64 text of encrypted or compressed answers, and AES opening.
void Envelope(const uint8_t* data, size_t size) {
  Quiet();
  std::string text = Text(data, size);
  if (auto bytes = NetWork::Base64::Decode(text)) {
    auto again = NetWork::Base64::Decode(NetWork::Base64::Encode(*bytes));
    Require(again && *again == *bytes, "Base64 of decoded bytes does not decode back");
  }
  NetWork::HelperFuncs::Base64StringToString(text);
  std::string inflated = NetWork::HelperFuncs::ZipDecompress(text);
  Require(inflated.size() <= NetWork::HelperFuncs::kMaxInflatedBytes, "inflated past the bound");
  if (size <= 4096)
    Require(NetWork::HelperFuncs::ZipDecompress(NetWork::HelperFuncs::ZipCompress(text)) == text || text.empty(),
            "zip of a text does not unzip back");

  static const std::string key16 = "0123456789abcdef", key32 = "0123456789abcdef0123456789abcdef";
  for (const std::string& key : {key16, key32}) {
    NetWork::AESUtils::AESDecrypt(key, text);
    if (auto sealed = NetWork::AESUtils::AESEncrypt(key, text)) {
      auto opened = NetWork::AESUtils::AESDecrypt(key, *sealed);
      Require(opened && *opened == text, "AES of a text does not open back");
    }
  }
  NetWork::AESTool("0123456789abcdef", "fedcba9876543210").Decipher(text);
  // The key and IV themselves may come from an answer (the helper scripts' IV does).
  size_t cut = size / 2;
  NetWork::AESTool(text.substr(0, cut), text.substr(cut, 16)).Decipher(text);
}

// --- the card form's keystroke filters, formatters and checks --------------------------------

void CardFields(const uint8_t* data, size_t size) {
  Quiet();
  using Field = NetWorkPayC::NoticeInputField;
  using NetWorkPayC::NIFType;
  if (size == 0) return;
  const auto mode = static_cast<NIFType>(data[0] % 18);
  const std::string typed = Text(data + 1, size - 1);

  // Typed one key at a time, as the field does: filter, then the formatter of its kind.
  std::string text, kept;
  int lastLength = 0;
  for (char ch : typed) {
    char c = Field::FilterChar(mode, text, ch);
    if (c == '\0') continue;
    kept += c;
    text += c;
    Field::FieldEdit edit{text, static_cast<int>(text.size()), lastLength};
    if (mode == NIFType::CardNumber) edit = Field::FormatCardNumber(text, static_cast<int>(text.size()), lastLength);
    if (mode == NIFType::CreditDate) edit = Field::FormatCreditDate(text, static_cast<int>(text.size()), lastLength);
    Require(edit.caret >= 0 && edit.caret <= static_cast<int>(edit.text.size()), "a formatter put the caret outside");
    text = edit.text;
    lastLength = edit.lastLength;
  }
  auto only = [&](const char* allowed) { return text.find_first_not_of(allowed) == std::string::npos; };
  if (mode == NIFType::CardNumber) {
    Require(only("0123456789 "), "a card number holds more than digits and spaces");
    std::string digitsTyped, digitsShown;
    for (char c : kept)
      if (c != ' ') digitsTyped += c;
    for (char c : text)
      if (c != ' ') digitsShown += c;
    Require(digitsTyped == digitsShown, "the card-number formatter lost or added digits");
  }
  if (mode == NIFType::CreditDate) Require(only("0123456789/"), "an expiry holds more than digits and /");

  // The same text edited at every caret place, including deletions (a shorter text).
  for (int caret = 0; caret <= static_cast<int>(typed.size()) && caret < 64; ++caret) {
    auto card = Field::FormatCardNumber(typed, caret, caret);
    Require(card.caret >= 0 && card.caret <= static_cast<int>(card.text.size()), "card caret outside");
    auto date = Field::FormatCreditDate(typed, caret, caret);
    Require(date.caret >= 0 && date.caret <= static_cast<int>(date.text.size()), "expiry caret outside");
  }
  std::string lower = typed;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (Field::IsEmail(lower)) Require(lower.find('@') != std::string::npos, "an e-mail address without @");
  int year = Field::ExpiryYear(typed);
  Require(year >= -1 && year <= 9999, "an expiry year out of its range");
  NetWorkPayC::CreditCard::IsLuhnValid(typed);
  NetWorkPayC::CreditCard::GetBINName(typed);
  int brand = NetWorkPayC::CreditCard::GetBINNameIdx(typed);
  Require(brand >= -1 && brand <= 2, "a card brand index out of its range");
}

// --- the scripted driver's reader ------------------------------------------------------------

void Script(const uint8_t* data, size_t size) {
  Quiet();
  auto parsed = App::ParseScript(Text(data, size), "fuzz.txt");
  if (!parsed.ok()) {
    Require(parsed.steps.empty(), "a malformed script kept steps");
    Require(parsed.error.rfind("fuzz.txt:", 0) == 0, "a script error does not name the file and line");
    return;
  }
  int last = 0;
  for (const auto& s : parsed.steps) {
    Require(s.line > last, "script steps out of line order");
    last = s.line;
  }
}

}  // namespace

const std::vector<Target>& Targets() {
  static const std::vector<Target> all = {
      {"level", LevelFile},          {"collection", LevelCollectionFile}, {"prefs", PrefsFile},
      {"settings", SettingsFile},    {"backend", BackendAnswer},          {"paycenter", PayCenterAnswer},
      {"envelope", Envelope},        {"script", Script},                  {"card", CardFields},
      {"journal", Journal},
  };
  return all;
}

TargetFn Find(const std::string& name) {
  for (const auto& t : Targets())
    if (name == t.name) return t.run;
  return nullptr;
}

}  // namespace Korvane::Fuzz
