// The payment centre's routes ("/api/v1/"): launches of the three channels and the order query.

#include <httplib.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "tools/sandbox/RequestReading.h"
#include "tools/sandbox/RouteParts.h"
#include "tools/sandbox/SandboxServer.h"
#include "tools/sandbox/TestCards.h"
#include "tools/sandbox/WireCodec.h"

namespace Korvane::Sandbox {

namespace {

// The helper script the card verification page gets from the game's web view: its `all`
// entry marks the page as running inside the game.
constexpr const char* kVerifyHelper =
    "function all(){var e=document.getElementById('helper');"
    "if(e){e.textContent='Device checked by Korvane Cubes';e.setAttribute('data-helper','ran');}"
    "document.body.setAttribute('data-helper','ran');}";

json LaunchData(const Order& o, const std::string& root, const std::string& appSecret, bool badHelpers,
                const std::string& declineReason) {
  json data;
  data["step"] = o.step;
  data["order_no"] = o.order_no;
  data["app_order_id"] = o.launched_for;
  const bool page = o.step == "webview" || o.step == "browser";
  std::string url;
  if (page) {
    url = root + "/checkout/" + BrandOf(o.channel) + "/" + o.order_no + "?t=" + o.page_token;
    if (o.step == "browser") url += "&b=1";
  }
  data["url"] = url;
  data["status"] = o.status;
  data["monitor"] = json{{"sub_string", page ? EndFragments(o.order_no) : std::vector<std::string>{}}};
  if (o.channel != "credit_card") return data;

  json fields = json::array();
  if (o.step == "wait_form") {
    fields.push_back(json{{"key", "card_number"},
                          {"type", "text"},
                          {"title", declineReason.empty() ? "Card declined" : declineReason},
                          {"placeholder", "Try another card"}});
  }
  data["fields"] = fields;
  data["request_id"] = WireCodec::RandomText(24);
  json helpers = json::array();
  if (o.step == "webview") {
    auto sealed = badHelpers ? WireCodec::SealHelperBadly(kVerifyHelper, appSecret)
                             : WireCodec::SealHelper(kVerifyHelper, appSecret);
    if (sealed) helpers.push_back(json{{"sub_string", "/checkout/verify/" + o.order_no}, {"content", *sealed}});
  }
  data["helpers"] = helpers;
  return data;
}

json QueryData(const Order& o) {
  json data;
  data["request_id"] = WireCodec::RandomText(24);
  data["order_no"] = o.order_no;
  data["app_order_id"] = o.launched_for;
  data["currency"] = o.currency;
  data["amount"] = MoneyText(o.amount);
  data["fee"] = "0.00";
  data["net_amount"] = MoneyText(o.amount);
  data["status"] = o.status;
  data["created_at"] = TimeText(o.created_at);
  data["pay_at"] = TimeText(o.paid_at);
  return data;
}

// Card fields: checked as a card processor would before it looks at the number's meaning.
std::string CardProblem(const Incoming& in) {
  for (const char* key : {"card_number", "cvc", "year", "month", "first_name", "last_name", "email", "country"})
    if (!Param(in, key) || Param(in, key)->empty()) return std::string("missing parameter: ") + key;
  const std::string number = *Param(in, "card_number");
  for (char c : number)
    if (c < '0' || c > '9') return "card_number must be digits only";
  if (!TestCards::LuhnValid(number)) return "card_number is not a valid card number";
  const std::string cvc = *Param(in, "cvc");
  if (cvc.size() < 3 || cvc.size() > 4 || !IsInteger(cvc)) return "cvc must be 3 or 4 digits";
  long long month = 0, year = 0;
  if (!IsInteger(*Param(in, "month"), &month) || month < 1 || month > 12) return "month must be 01 to 12";
  if (Param(in, "year")->size() != 4 || !IsInteger(*Param(in, "year"), &year)) return "year must be 4 digits";
  for (const char* key : {"first_name", "last_name", "country"})
    if (!IsPlainText(*Param(in, key), 64)) return std::string(key) + " is not valid";
  const std::string email = *Param(in, "email");
  if (!IsPlainText(email, 254) || email.find('@') == std::string::npos) return "email is not valid";
  return "";
}

bool CardExpired(const Incoming& in) {
  long long month = std::strtoll(Param(in, "month")->c_str(), nullptr, 10);
  long long year = std::strtoll(Param(in, "year")->c_str(), nullptr, 10);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  const long long current = (tm.tm_year + 1900) * 12LL + tm.tm_mon;  // months since year 0
  return year * 12 + (month - 1) < current;
}

}  // namespace

void SandboxServer::PayCenter(const httplib::Request& req, httplib::Response& res) {
  const std::string api = req.matches[1];
  const bool badSignature = CurrentFault() && CurrentFault()->kind == FaultKind::BadSignature;
  Incoming in;
  ReadPlain(req, in);
  if (!in.problem.empty()) return SendJson(res, PayCenterError(kBadRequest, in.problem));

  for (const char* key : {"nonce", "app_key", "app_user_id", "timestamp"})
    if (!Param(in, key)) return SendJson(res, PayCenterError(kBadRequest, std::string("missing parameter: ") + key));
  if (!in.signature || in.signature->empty())
    return SendJson(res, PayCenterError(kUnauthorized, "missing parameter: signature"));
  const std::string nonce = *Param(in, "nonce");
  bool nonceOk = nonce.size() == 16;
  for (char c : nonce) nonceOk = nonceOk && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
  if (!nonceOk) return SendJson(res, PayCenterError(kBadRequest, "nonce must be 16 characters of a-z and 0-9"));
  if (!SameText(*Param(in, "app_key"), secrets_.appKey))
    return SendJson(res, PayCenterError(kUnauthorized, "unknown app_key"));
  if (!SameText(*in.signature, WireCodec::PayCenterSignature(in.params, secrets_.appSecret)))
    return SendJson(res, PayCenterError(kUnauthorized, "signature does not match"));
  long long userId = 0;
  if (!IsInteger(*Param(in, "app_user_id"), &userId) || userId <= 0)
    return SendJson(res, PayCenterError(kBadRequest, "app_user_id must be a positive integer"));
  if (!IsInteger(*Param(in, "timestamp")))
    return SendJson(res, PayCenterError(kBadRequest, "timestamp must be an integer"));

  if (api == "client/orders/query") {
    auto orderNo = Param(in, "order_no");
    // An order whose number the client never heard (its launch's answer was lost) is asked
    // after by the client's own order id instead.
    auto appOrderId = Param(in, "app_order_id");
    ExpireUnpaid();
    if ((!orderNo || orderNo->empty()) && appOrderId && IsPlainText(*appOrderId, 128) &&
        options_.profile == SandboxProfile::Full) {
      auto byId = store_.FindByAppOrderId(*appOrderId);
      if (!byId || byId->kind != "paycenter" || byId->user_id != userId)
        return SendJson(res, PayCenterError(kNotFound, "unknown order: " + Clip(*appOrderId)));
      return SendJson(res, PayCenterOk(QueryData(*byId)));
    }
    if (!orderNo || orderNo->empty()) return SendJson(res, PayCenterError(kBadRequest, "missing parameter: order_no"));
    auto order = IsOrderNo(*orderNo) ? store_.Find(*orderNo) : std::nullopt;
    // Someone else's order reads as unknown.
    if (!order || order->kind != "paycenter" || order->user_id != userId)
      return SendJson(res, PayCenterError(kNotFound, "unknown order: " + Clip(*orderNo)));
    if (auto payStatus = Param(in, "pay_status")) {
      if (!IsInteger(*payStatus)) return SendJson(res, PayCenterError(kBadRequest, "pay_status must be an integer"));
      store_.Note(order->order_no, "queried with pay_status " + *payStatus);
    }
    return SendJson(res, PayCenterOk(QueryData(*order)));
  }

  std::string channel;
  if (api == "payments/paypal") channel = "paypal";
  if (api == "payments/citcon_cashapp") channel = "cash_app";
  if (api == "payments/credit_card") channel = "credit_card";
  if (channel.empty())
    return SendJson(res, PayCenterError(kNotSupported, "not supported by the sandbox: " + Clip(api)));

  for (const char* key : {"app_order_id", "amount", "currency"})
    if (!Param(in, key)) return SendJson(res, PayCenterError(kBadRequest, std::string("missing parameter: ") + key));
  const std::string appOrderId = *Param(in, "app_order_id");
  if (!IsPlainText(appOrderId, 128)) return SendJson(res, PayCenterError(kBadRequest, "app_order_id is not valid"));
  double amount = 0;
  if (!IsAmount(*Param(in, "amount"), amount))
    return SendJson(res, PayCenterError(kBadRequest, "amount must be a number above 0"));
  const std::string currency = *Param(in, "currency");
  bool currencyOk = currency.size() == 3;
  for (char c : currency) currencyOk = currencyOk && c >= 'A' && c <= 'Z';
  if (!currencyOk) return SendJson(res, PayCenterError(kBadRequest, "currency must be three capital letters"));

  std::string declineReason;
  CardOutcome outcome = CardOutcome::Declined;
  if (channel == "credit_card") {
    std::string problem = CardProblem(in);
    if (!problem.empty()) return SendJson(res, PayCenterError(kBadRequest, problem));
    outcome = TestCards::OutcomeOf(*Param(in, "card_number"));
    if (CardExpired(in)) {
      outcome = CardOutcome::Declined;
      declineReason = "Card expired";
    } else if (outcome == CardOutcome::Declined) {
      declineReason = "Card declined";
    }
  }

  auto answerFor = [&](const Order& o) {
    SendJson(res, PayCenterOk(LaunchData(o, root(), secrets_.appSecret, badSignature, declineReason)));
  };
  auto sameOrder = [&](const Order& o) {
    return o.kind == "paycenter" && o.channel == channel && o.user_id == userId && o.currency == currency &&
           std::fabs(o.amount - amount) < 0.005;
  };
  const bool merges = options_.profile == SandboxProfile::Full;
  // A launch sent again (a retry after a lost answer) gets the order it made the first time.
  if (merges)
    if (auto existing = store_.FindByAppOrderId(appOrderId)) {
      if (!sameOrder(*existing))
        return SendJson(res, PayCenterError(kConflict, "app_order_id is already used by another order"));
      return answerFor(*existing);
    }

  Order o;
  o.order_no = OrderNoFor("sbx");
  if (merges) o.app_order_id = appOrderId;  // unique: a second launch finds it
  o.launched_for = appOrderId;
  o.kind = "paycenter";
  o.channel = channel;
  o.user_id = userId;
  if (const Pack* p = PackByAmount(amount)) o.charge_id = p->id;
  o.amount = amount;
  o.currency = currency;
  o.page_token = WireCodec::RandomText(32, true);
  o.created_at = o.updated_at = OrderStore::NowMs();
  o.step = "webview";
  if (channel == "credit_card") {
    o.step = TestCards::StepOf(outcome);
    if (outcome == CardOutcome::PaidAtOnce) {
      o.status = kPaySuccess;
      o.paid_at = o.created_at;
    } else if (outcome == CardOutcome::Declined) {
      o.status = kPayFailed;
    }
  }
  switch (store_.Add(o)) {
    case OrderStore::Insert::Added:
      return answerFor(o);
    case OrderStore::Insert::DuplicateAppOrder:
      // Two copies of one launch arrived at once; the other one made the order.
      if (auto existing = store_.FindByAppOrderId(appOrderId); existing && sameOrder(*existing))
        return answerFor(*existing);
      return SendJson(res, PayCenterError(kConflict, "app_order_id is already used by another order"));
    case OrderStore::Insert::Failed:
      break;
  }
  SendJson(res, PayCenterError(500, "the order could not be stored"), 500);
}

}  // namespace Korvane::Sandbox
