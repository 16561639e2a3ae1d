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
#include "script/ScriptRunner.h"
#include "tools/levels/LevelFiles.h"
#include "tools/sandbox/OrderStore.h"
#include "tools/sandbox/RequestFrame.h"
#include "tools/sandbox/RequestReading.h"
#include "tools/sandbox/SandboxServer.h"
#include "tools/sandbox/WireCodec.h"
#include "ui/SettingView.h"

namespace Korvane::Fuzz {

namespace {

// What must hold of what was read; a broken promise is reported like a crash.
void Require(bool holds, const char* what) {
  // Aborting ends the whole process, so in the normal test suite a broken rule stops the run
  // instead of failing one test. The message goes out first because nothing after abort would
  // print it.
  if (holds) return;
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// The size is passed on explicitly, so zero bytes inside the input are kept and don't cut the text
// short.
std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// The game's log lines would cost more than the readers themselves.
void Quiet() {
  // A local static is initialized once, on the first call, so the console stays off for the rest
  // of the process and later calls cost almost nothing.
  static bool done = [] {
    Engine::Debug::SetConsole(false);
    return true;
  }();
  (void)done;
}

// --- level files and collections ------------------------------------------------------------

bool SameLevel(const Data::LevelData& a, const Data::LevelData& b) {
  if (a.LevelType() != b.LevelType() || a.PuzzleId() != b.PuzzleId()) return false;
  // The counts are compared before the loops, so each index below is in range for both levels.
  if (a.GetTubeCount() != b.GetTubeCount() || a.GetStepCount() != b.GetStepCount()) return false;
  for (int i = 0; i < a.GetTubeCount(); ++i) {
    auto ta = a.GetTube(i), tb = b.GetTube(i);
    // A null tube counts as equal to one without blocks, so a level may change between the two
    // forms when it is written and read.
    if ((ta ? ta->Blocks() : std::vector<int>{}) != (tb ? tb->Blocks() : std::vector<int>{})) return false;
  }
  for (int i = 0; i < a.GetStepCount(); ++i) {
    auto sa = a.GetStep(i), sb = b.GetStep(i);
    // In the same way a null step counts as a step from 0 to 0.
    int fa = sa ? sa->FromTube() : 0, ta = sa ? sa->ToTube() : 0, fb = sb ? sb->FromTube() : 0, tb = sb ? sb->ToTube() : 0;
    if (fa != fb || ta != tb) return false;
  }
  return true;
}

void LevelFile(const uint8_t* data, size_t size) {
  Quiet();
  std::string text = Text(data, size);
  // Runs on every text, including those the converter refuses below. Its answer isn't checked, it
  // only has to return.
  Tools::ClassifyLevelFile(text);
  auto level = Data::LevelDataConverter::ConvertFromJson(text);
  if (!level) return;
  auto written = Data::LevelDataConverter::ConvertToJson(level);
  Require(written.has_value(), "a level that was read could not be written");
  // The two levels are compared as objects and not as text, so the written JSON may differ from
  // the input in layout or spelling.
  auto again = Data::LevelDataConverter::ConvertFromJson(*written);
  Require(again && SameLevel(*level, *again), "a level written back does not read back the same");
  Tools::CheckLevel(*level, 4);

  // The solver on what the board would spawn, bounded so one input stays quick.
  if (level->GetTubeCount() > 24) return;
  std::vector<std::vector<int>> blocks;
  for (int i = 0; i < level->GetTubeCount(); ++i) {
    auto t = level->GetTube(i);
    // A null tube still gets an empty entry, which keeps tube i at index i for the steps replayed
    // further down.
    blocks.push_back(t ? t->Blocks() : std::vector<int>{});
  }
  auto board = Levels::SolverBoard::FromBlocks(blocks, 4);
  Levels::SolveOptions options;
  // The search may give up at 2000 states, 16 MiB or 2 seconds. Any status other than Solved is
  // therefore accepted, and only a claimed solution has to replay.
  options.maxStates = 2000;
  options.maxBytes = size_t{16} << 20;
  options.maxSeconds = 2;
  auto r = Levels::Solve(board, options);
  if (r.status == Levels::SolveResult::Status::Solved)
    Require(Levels::Replay(board, r.steps), "a solution the solver found does not replay");
  // The level's own steps come from the input and may be illegal moves, so Replay has to cope with
  // them but its verdict is ignored.
  std::vector<Levels::Step> steps;
  for (int i = 0; i < level->GetStepCount(); ++i)
    if (auto s = level->GetStep(i)) steps.emplace_back(s->FromTube(), s->ToTube());
  Levels::Replay(board, steps);
}

void LevelCollectionFile(const uint8_t* data, size_t size) {
  Quiet();
  std::string text = Text(data, size);
  auto names = Data::LevelCollection::ParseLevelNames(text);
  // Stands in for the level files: a name such as "Level7" resolves to this one shared empty
  // level, and a name without that prefix resolves to null, so both outcomes of a lookup are
  // exercised.
  auto known = std::make_shared<Data::LevelData>();
  auto collection = Data::LevelCollection::LoadFromText("Fuzz", text, [&](const std::string& name) {
    return name.rfind("Level", 0) == 0 ? known : nullptr;
  });
  // Both readers must accept or both refuse the same text. The collection may not hold more levels
  // than there are names, but fewer is allowed.
  Require(names.has_value() == (collection != nullptr), "names and collection disagree on the same text");
  if (collection) Require(collection->LevelCount() <= static_cast<int>(names->size()), "more levels than names");
}

// --- saved prefs and deployment settings -------------------------------------------------

void PrefsFile(const uint8_t* data, size_t size) {
  Quiet();
  Engine::PrefsStore::Values values;
  if (!Engine::PrefsStore::ParseValues(Text(data, size), values)) return;
  std::string saved = Engine::PrefsStore::Serialize(values);
  // Read into a fresh map, so values left from the first read can't hide an entry lost in saving.
  Engine::PrefsStore::Values back;
  Require(Engine::PrefsStore::ParseValues(saved, back), "saved prefs do not read back");
  Require(back == values, "saved prefs read back different");
}

// Holds the world, the component under test and the scratch file together, so one static object
// covers all the settings inputs of a process.
struct SettingsRig {
  Engine::TestWorld world;
  NetWorkPayC::FunctionDefine* fd = nullptr;
  std::filesystem::path file;
  SettingsRig() {
    // The process id in the name keeps fuzz processes running side by side from overwriting each
    // other's file.
    file = std::filesystem::temp_directory_path() / ("korvane-fuzz-settings-" + std::to_string(::getpid()) + ".json");
    fd = &world.CreateGameObject("FunctionDefine").AddComponent<NetWorkPayC::FunctionDefine>();
  }
  ~SettingsRig() {
    // The error code overload doesn't throw when the file is missing, which matters because this
    // runs in a destructor.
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
  // The reader must return an object even for text that isn't JSON, so null is an error here and
  // not a refusal.
  auto r = NetWork::Response::ToObject<T>(json);
  Require(r != nullptr, "a record reader gave nothing");
  // What was read writes back and reads back.
  auto again = NetWork::Response::ToObject<T>(r->ToJson());
  // Only the code is compared, so a difference in another field goes unnoticed here.
  Require(again && again->code == r->code, "a record written back reads back different");
}

void BackendAnswer(const uint8_t* data, size_t size) {
  Quiet();
  if (size == 0) return;
  // The first byte picks the record, the rest is the answer text.
  std::string json = Text(data + 1, size - 1);
  // The remainder runs from 0 to 16: a first byte of 20 gives 3 and picks
  // ChargeCreateCreditResponse, while 33 gives 16 and goes to the default branch. Adding a case
  // means raising the divisor, which also changes the record that existing corpus files select.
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
      // Read again because BackendRecord doesn't hand its record back. The pointer is used
      // unchecked since the call above has already required a result for the same text.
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
      // The same text goes through each registered parser, whatever path it belongs to. Unlike
      // above, null is accepted here.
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
  // These must return for any content of the record, so their results are dropped. The record
  // itself is returned so that a caller can go on to methods of its own type.
  r->IsFailed();
  r->ErrorString();
  r->ErrorStringToUser();
  return r;
}

void PayCenterAnswer(const uint8_t* data, size_t size) {
  Quiet();
  if (size == 0) return;
  std::string json = Text(data + 1, size - 1);
  // Remainders 0 to 5 have their own case and 6 takes the default: a first byte of 13 gives 6 and
  // reads a QueryOrderResponse.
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
  // The comparison is made on decoded bytes, since different Base64 texts can stand for the same
  // bytes.
  if (auto bytes = NetWork::Base64::Decode(text)) {
    auto again = NetWork::Base64::Decode(NetWork::Base64::Encode(*bytes));
    Require(again && *again == *bytes, "Base64 of decoded bytes does not decode back");
  }
  NetWork::HelperFuncs::Base64StringToString(text);
  std::string inflated = NetWork::HelperFuncs::ZipDecompress(text);
  Require(inflated.size() <= NetWork::HelperFuncs::kMaxInflatedBytes, "inflated past the bound");
  // The compression round trip is limited to 4096 bytes to keep each input quick, and an empty
  // text is exempt from having to come back.
  if (size <= 4096)
    Require(NetWork::HelperFuncs::ZipDecompress(NetWork::HelperFuncs::ZipCompress(text)) == text || text.empty(),
            "zip of a text does not unzip back");

  static const std::string key16 = "0123456789abcdef", key32 = "0123456789abcdef0123456789abcdef";
  // Keys of 16 and 32 bytes cover AES-128 and AES-256. Decrypting the raw text may fail, but
  // whatever was encrypted here must open to exactly the same text.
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
  // The first half serves as key and up to 16 bytes after it as IV, with the whole text as the
  // cipher: 40 bytes give a key of 20 and an IV of 16, and 6 bytes give 3 and 3. Odd lengths thus
  // reach the cipher too. The cut never passes the end, so substr can't throw.
  NetWork::AESTool(text.substr(0, cut), text.substr(cut, 16)).Decipher(text);
}

// --- the card form's keystroke filters, formatters and checks --------------------------------

void CardFields(const uint8_t* data, size_t size) {
  Quiet();
  using Field = NetWorkPayC::NoticeInputField;
  using NetWorkPayC::NIFType;
  if (size == 0) return;
  // Keeps the cast within 0 to 17; a byte of 255 becomes 3.
  const auto mode = static_cast<NIFType>(data[0] % 18);
  const std::string typed = Text(data + 1, size - 1);

  // Typed one key at a time, as the field does: filter, then the formatter of its kind.
  std::string text, kept;
  int lastLength = 0;
  for (char ch : typed) {
    char c = Field::FilterChar(mode, text, ch);
    if (c == '\0') continue;
    // Records what passed the filter, while text is also rewritten by the formatter, so the two
    // can be compared afterwards.
    kept += c;
    text += c;
    // For kinds without a formatter this default stands: the text unchanged and the caret at its
    // end.
    Field::FieldEdit edit{text, static_cast<int>(text.size()), lastLength};
    if (mode == NIFType::CardNumber) edit = Field::FormatCardNumber(text, static_cast<int>(text.size()), lastLength);
    if (mode == NIFType::CreditDate) edit = Field::FormatCreditDate(text, static_cast<int>(text.size()), lastLength);
    Require(edit.caret >= 0 && edit.caret <= static_cast<int>(edit.text.size()), "a formatter put the caret outside");
    // The formatted text and length feed the next key, as they would in a live field, so a mistake
    // in one step carries into the following ones.
    text = edit.text;
    lastLength = edit.lastLength;
  }
  auto only = [&](const char* allowed) { return text.find_first_not_of(allowed) == std::string::npos; };
  if (mode == NIFType::CardNumber) {
    Require(only("0123456789 "), "a card number holds more than digits and spaces");
    // Spaces are dropped on both sides, so kept "12345" and shown "1234 5" count as equal, but a
    // lost, added or reordered digit does not.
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
    // Here the formatters get the unfiltered text, so they meet letters and control bytes as well.
    // The loop includes the place after the last character and stops at 64 to bound the work on
    // long inputs.
    auto card = Field::FormatCardNumber(typed, caret, caret);
    Require(card.caret >= 0 && card.caret <= static_cast<int>(card.text.size()), "card caret outside");
    auto date = Field::FormatCreditDate(typed, caret, caret);
    Require(date.caret >= 0 && date.caret <= static_cast<int>(date.text.size()), "expiry caret outside");
  }
  // Lowercased by hand for ASCII letters only, so the result doesn't depend on the locale.
  std::string lower = typed;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (Field::IsEmail(lower)) Require(lower.find('@') != std::string::npos, "an e-mail address without @");
  int year = Field::ExpiryYear(typed);
  // The value -1 lies outside the calendar years and is allowed, as it is for the brand index
  // below.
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
    // Errors are all or nothing: a caller that looks only at the steps can't run the first half of
    // a broken script.
    Require(parsed.steps.empty(), "a malformed script kept steps");
    Require(parsed.error.rfind("fuzz.txt:", 0) == 0, "a script error does not name the file and line");
    return;
  }
  // Starting at 0 with a strict comparison demands line numbers from 1 upwards and at most one
  // step per line.
  int last = 0;
  for (const auto& s : parsed.steps) {
    Require(s.line > last, "script steps out of line order");
    last = s.line;
  }
}

// --- the sandbox's reading of requests --------------------------------------------------------

// Where a request ends: what the front door decides of some bytes it also decides of the same
// bytes with more after them, and a whole request is what the library may read.
void SandboxFrame(std::string_view bytes) {
  using Korvane::Sandbox::FrameRequest;
  using Korvane::Sandbox::RequestFrame;
  const Korvane::Sandbox::FrameLimits limits;
  const RequestFrame f = FrameRequest(bytes, limits);
  const std::string more = std::string(bytes) + "\r\n\r\nGET / HTTP/1.1\r\n\r\n";
  const RequestFrame g = FrameRequest(more, limits);
  if (f.state == RequestFrame::State::Refused) {
    Require(f.status == 400 || f.status == 411 || f.status == 413 || f.status == 415 || f.status == 431,
            "a refusal with another status");
    Require(g.state == RequestFrame::State::Refused && g.status == f.status, "a refusal undone by later bytes");
    return;
  }
  if (f.state == RequestFrame::State::NeedMore) {
    Require(bytes.size() <= limits.maxHeadBytes + limits.maxBodyBytes, "waiting on more than a request holds");
    return;
  }
  Require(g.state == RequestFrame::State::Complete && g.headBytes == f.headBytes && g.bodyBytes == f.bodyBytes,
          "a request's end moved with later bytes");
  Require(f.headBytes <= limits.maxHeadBytes && f.bodyBytes <= limits.maxBodyBytes, "a request past its bounds");
  Require(f.headBytes + f.bodyBytes <= bytes.size(), "a request ends past its bytes");
  // The blank line ends it, after a line that may end in a bare "\n" (the library reads lines so).
  Require(f.head.size() >= 3 && f.head.compare(f.head.size() - 3, 3, "\n\r\n") == 0, "a head without its end");
  if (f.headBytes > 0) {
    const RequestFrame cut = FrameRequest(bytes.substr(0, f.headBytes - 1), limits);
    Require(cut.state != RequestFrame::State::Complete, "a request complete before its head ends");
  }
  // The head the library reads holds no range, and no second blank line. (The library reads a
  // header from a line that ends in "\r\n" only, its name up to the colon as it stands.)
  for (size_t at = f.head.find('\n') + 1; at < f.head.size();) {
    const size_t end = f.head.find('\n', at);
    const std::string line = f.head.substr(at, end - at + 1);
    at = end + 1;
    if (line.size() < 2 || line[line.size() - 2] != '\r' || line.find(':') == std::string::npos) continue;
    std::string name = line.substr(0, line.find(':'));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Require(name != "range" && name != "if-range", "a range passed to the library");
  }
  Require(f.head.find("\n\r\n") == f.head.size() - 3, "a head with a blank line inside");
}

// A sandbox of its own per input, on a fresh database, serving no socket. Without test control:
// its endpoints arm faults (a 500, a body that is not JSON, a delay, a reset connection) that
// would read as findings here, and they are tools of the tests, not requests a client sends.
struct SandboxRig {
  std::filesystem::path dir;
  std::unique_ptr<Korvane::Sandbox::SandboxServer> server;
  std::string failure;  // the log's last line on a route that failed, for the report
  SandboxRig() {
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    dir = (std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path()) /
          ("korvane-fuzz-sandbox-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    Korvane::Sandbox::SandboxOptions o;
    o.dbPath = (dir / "sandbox.db").string();
    o.testControl = false;
    o.log = [this](const std::string& line) {
      if (line.find(" failed: ") != std::string::npos) failure = line;
    };
    server = std::make_unique<Korvane::Sandbox::SandboxServer>(o);
    std::string error;
    Require(server->Open(error), "the sandbox would not open its database");
  }
  ~SandboxRig() {
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

struct Asked {
  std::string method;
  std::string path;
  bool whole = true;  // all in: the library answers it, else the front door refuses it
};

// The requests in some bytes, as the front door finds them one after another.
std::vector<Asked> RequestsIn(std::string_view bytes) {
  std::vector<Asked> out;
  for (;;) {
    auto f = Korvane::Sandbox::FrameRequest(bytes, Korvane::Sandbox::FrameLimits{});
    out.push_back({std::string(bytes.substr(0, bytes.find(' '))), f.path,
                   f.state == Korvane::Sandbox::RequestFrame::State::Complete});
    if (f.state != Korvane::Sandbox::RequestFrame::State::Complete) break;
    bytes.remove_prefix(f.headBytes + f.bodyBytes);
    if (bytes.empty()) break;
  }
  return out;
}

// What holds of every answer: an HTTP answer, never the sandbox failing (500), and on the APIs
// an envelope that reads as JSON, plain or zipped.
void CheckAnswers(const std::string& answers, const std::vector<Asked>& asked, const std::string& failure = {}) {
  Require(answers.size() < (1u << 20), "an answer far larger than any request");
  for (size_t at = 0, n = 0; at < answers.size(); ++n) {
    const Asked& a = asked[std::min(n, asked.size() - 1)];
    Require(answers.compare(at, 9, "HTTP/1.1 ") == 0, "an answer that is not HTTP");
    const int status = std::atoi(answers.substr(at + 9, 3).c_str());
    if (status == 500 && !failure.empty()) std::fprintf(stderr, "fuzz: %s\n", failure.c_str());
    Require(status >= 100 && status < 600 && status != 500, "the sandbox failed to answer (500)");
    const size_t headEnd = answers.find("\r\n\r\n", at);
    Require(headEnd != std::string::npos, "an answer without the end of its head");
    const std::string head = answers.substr(at, headEnd - at);
    const size_t lengthAt = head.find("Content-Length: ");
    size_t length = lengthAt == std::string::npos ? 0 : std::strtoul(head.c_str() + lengthAt + 16, nullptr, 10);
    // A HEAD is answered with the length of a body not sent, unless the library could not read
    // its request line (then it is not known to be a HEAD, and the body comes).
    if (a.method == "HEAD" && a.whole &&
        (headEnd + 4 == answers.size() || answers.compare(headEnd + 4, 9, "HTTP/1.1 ") == 0))
      length = 0;
    Require(headEnd + 4 + length <= answers.size(), "an answer shorter than its length");
    const std::string body = answers.substr(headEnd + 4, length);
    if (status >= 200 && a.path.rfind("/api/", 0) == 0 && !body.empty()) {
      auto j = nlohmann::json::parse(body, nullptr, false);
      if (j.is_discarded()) {
        auto stream = Korvane::Sandbox::WireCodec::Base64Decode(body);
        auto text = stream ? Korvane::Sandbox::WireCodec::Inflate(*stream) : std::nullopt;
        j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
      }
      Require(j.is_object(), "an API answer that is not a JSON envelope");
    }
    at = headEnd + 4 + length;
  }
}

// What holds of the store after any request: only UTF-8 text is kept.
void CheckStore(Korvane::Sandbox::SandboxServer& server) {
  using Korvane::Sandbox::IsUtf8;
  for (const auto& o : server.store().All()) {
    for (const std::string* t :
         {&o.order_no, &o.launched_for, &o.kind, &o.channel, &o.currency, &o.step, &o.page_token})
      Require(IsUtf8(*t), "bytes that are not UTF-8 kept in an order");
    Require(!o.app_order_id || IsUtf8(*o.app_order_id), "bytes that are not UTF-8 kept as an app_order_id");
    for (const auto& e : server.store().History(o.order_no)) Require(IsUtf8(e.what), "bytes that are not UTF-8 kept");
  }
}

// A JSON object of the members in the order given, a key twice if given twice, and the bytes
// of names and values as they are (only what JSON must escape is escaped): so a repeated key or
// bytes that are not UTF-8 reach the sandbox's reader, not a JSON writer's.
std::string JsonText(const std::vector<Korvane::Sandbox::WireParam>& params) {
  static constexpr char kHex[] = "0123456789abcdef";
  auto quoted = [](const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20) {
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
      } else {
        out += static_cast<char>(c);
      }
    }
    return out + "\"";
  };
  std::string out = "{";
  for (const auto& [k, v] : params) out += (out.size() > 1 ? "," : "") + quoted(k) + ":" + quoted(v);
  return out + "}";
}

std::string Escaped(const std::string& s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// One request built from a mode byte and "key=value" lines, signed as a client would sign it
// (unless the mode says not to), in one of the wire forms. The mode's bits: 0-2 the route,
// 3-4 the form (form POST, GET query, JSON POST, multipart POST; sealed JSON on the backend),
// 5 leave it unsigned, 6 leave out the parameters every request carries.
std::string SignedRequest(Korvane::Sandbox::SandboxServer& server, unsigned char mode, std::string_view lines,
                          std::string& path) {
  using Korvane::Sandbox::WireCodec;
  static const char* kRoutes[] = {"/api/v1/payments/paypal",      "/api/v1/payments/citcon_cashapp",
                                  "/api/v1/payments/credit_card", "/api/v1/client/orders/query",
                                  "/api/charge/create/",          "/api/charge/webview/commit",
                                  "/api/v1/payments/apple_pay",   "/api/kyc/token"};
  path = kRoutes[mode & 7];
  const bool backend = path.rfind("/api/v1/", 0) != 0;
  const int form = (mode >> 3) & 3;
  std::vector<Korvane::Sandbox::WireParam> params;
  for (size_t at = 0; at <= lines.size();) {
    size_t end = lines.find('\n', at);
    if (end == std::string_view::npos) end = lines.size();
    std::string_view line = lines.substr(at, end - at);
    at = end + 1;
    const size_t eq = line.find('=');
    if (!line.empty())
      params.emplace_back(std::string(line.substr(0, eq)),
                          eq == std::string_view::npos ? "" : std::string(line.substr(eq + 1)));
  }
  const auto& keys = server.secrets();
  if (!(mode & 0x40)) {
    auto has = [&](const char* k) {
      for (const auto& p : params)
        if (p.first == k) return true;
      return false;
    };
    if (!backend) {
      if (!has("nonce")) params.emplace_back("nonce", "abcdefghij012345");
      if (!has("app_key")) params.emplace_back("app_key", keys.appKey);
      if (!has("app_user_id")) params.emplace_back("app_user_id", "12345");
    }
    if (!has("timestamp")) params.emplace_back("timestamp", "1709800000");
  }
  const bool isGet = form == 1;
  if (!(mode & 0x20))
    params.emplace_back("signature", backend ? WireCodec::BackendSignature(params, isGet, keys.authKey)
                                             : WireCodec::PayCenterSignature(params, keys.appSecret));
  std::string body, type, query;
  if (form == 0 || form == 1) {
    std::string& out = form == 1 ? query : body;
    for (const auto& [k, v] : params) {
      if (!out.empty()) out += '&';
      out += Escaped(k) + "=" + Escaped(v);
    }
    type = "application/x-www-form-urlencoded";
  } else if (form == 2 || backend) {
    body = JsonText(params);
    if (form == 3) {  // the backend's sealed envelope
      auto sealed = WireCodec::SealBody(body, keys.messageEncryptKey).value_or("");
      body = nlohmann::json{{"encrypted", sealed},
                            {"timestamp", 1709800000},
                            {"signature", WireCodec::EnvelopeSignature(sealed, "1709800000", keys.authKey)}}
                 .dump();
    }
    type = "application/json";
  } else {
    for (const auto& [k, v] : params)
      body += "--fuzzb0undary\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" + v + "\r\n";
    body += "--fuzzb0undary--\r\n";
    type = "multipart/form-data; boundary=fuzzb0undary";
  }
  std::string request = (isGet ? "GET " : "POST ") + path + (query.empty() ? "" : "?" + query) +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nUnityVer: 1\r\nAppVer: 1\r\nAppPlatform: Fuzz\r\n";
  if (!isGet) request += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  return request + "\r\n" + body;
}

// Requests, one after another in one sandbox: raw bytes (the first byte below 0x80), or built
// and signed from "key=value" lines (see SignedRequest). A line "@" followed by a mode byte
// starts the next request.
void SandboxRequests(const uint8_t* data, size_t size) {
  Quiet();
  const std::string text = Text(data, size);
  if (text.empty()) return;
  SandboxRig rig;
  std::vector<std::string_view> parts;
  std::string_view rest = text;
  for (size_t at; (at = rest.find("\n@")) != std::string_view::npos && parts.size() < 7;) {
    parts.push_back(rest.substr(0, at));
    rest.remove_prefix(at + 2);
  }
  parts.push_back(rest);
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    const auto mode = static_cast<unsigned char>(part[0]);
    std::string path, request;
    if (mode < 0x80) {
      request = std::string(part.substr(1));
      SandboxFrame(request);
    } else {
      request = SignedRequest(*rig.server, mode, part.substr(1), path);
    }
    const std::string answers = rig.server->AnswerBytes(request);
    if (std::getenv("KORVANE_FUZZ_SHOW")) {  // for writing seeds: each request and its answer
      std::fprintf(stderr, "---- request\n%s\n---- answer\n%s\n", request.c_str(), answers.c_str());
    }
    CheckAnswers(answers, RequestsIn(request), rig.failure);
    CheckStore(*rig.server);
  }
}

}  // namespace

const std::vector<Target>& Targets() {
  static const std::vector<Target> all = {
      {"level", LevelFile},          {"collection", LevelCollectionFile}, {"prefs", PrefsFile},
      {"settings", SettingsFile},    {"backend", BackendAnswer},          {"paycenter", PayCenterAnswer},
      {"envelope", Envelope},        {"script", Script},                  {"card", CardFields},
      {"journal", Journal},          {"sandbox", SandboxRequests},
  };
  return all;
}

// A linear search that compares the characters of the names, not their pointers; case matters.
TargetFn Find(const std::string& name) {
  for (const auto& t : Targets())
    if (name == t.name) return t.run;
  return nullptr;
}

}  // namespace Korvane::Fuzz
