/*
 * Builds the small pieces the route groups answer with: times, prices, pack names, JSON envelopes,
 * order numbers and page addresses. Most functions here depend on their arguments alone;
 * CurrentFault is the exception, holding one slot per thread that the code drawing a fault and the
 * code applying it share. A handler typically wraps its data in an envelope and passes it to
 * SendJson, which turns it into text through JsonText.
 */
#include "tools/sandbox/RouteParts.h"

#include <httplib.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "tools/sandbox/OrderStore.h"
#include "tools/sandbox/WireCodec.h"

namespace Korvane::Sandbox {

std::optional<Fault>& CurrentFault() {
  // One slot per worker thread, made on that thread's first call. The reference lets callers set
  // and clear it in place.
  thread_local std::optional<Fault> fault;
  return fault;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

int64_t NowSeconds() { return OrderStore::NowMs() / 1000; }

std::string TimeText(std::optional<int64_t> ms) {
  if (!ms) return "";
  std::time_t t = static_cast<std::time_t>(*ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string MoneyText(double amount) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", amount);
  return buf;
}

std::string PriceText(double amount, const std::string& currency) {
  return currency == "USD" ? "$" + MoneyText(amount) : MoneyText(amount) + " " + currency;
}

const Pack* PackById(int id) {
  for (const auto& p : SandboxServer::Packs())
    if (p.id == id) return &p;
  return nullptr;
}

const Pack* PackByAmount(double amount) {
  for (const auto& p : SandboxServer::Packs())
    if (std::fabs(p.amount - amount) < 0.005) return &p;
  return nullptr;
}

std::string PackLabel(double amount) {
  const Pack* p = PackByAmount(amount);
  if (!p) return "Korvane Cubes coins";
  std::string digits = std::to_string(p->coins);
  // Works from the right so earlier positions stay valid: "10000" gets its comma at index 2 and
  // becomes "10,000".
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return digits + " Coins";
}

std::string JsonText(const json& body) { return body.dump(-1, ' ', false, json::error_handler_t::replace); }

void SendJson(httplib::Response& res, const json& body, int httpStatus) {
  res.status = httpStatus;
  res.set_content(JsonText(body), "application/json");
}

json PayCenterError(int code, const std::string& message) {
  json j;
  j["info"] = message;
  j["status"] = 0;
  j["error"] = json{{"error_code", code}, {"error_msg", message}};
  return j;
}

json PayCenterOk(json data) {
  json j;
  j["info"] = "Request Successfully";
  j["status"] = 1;
  j["data"] = std::move(data);
  return j;
}

json BackendEnvelope(int code, const std::string& message) {
  json j;
  j["code"] = code;
  j["time"] = NowSeconds();
  j["message"] = message;
  j["error"] = code == kSucc ? "" : message;
  return j;
}

std::string OrderNoFor(const std::string& prefix) { return prefix + WireCodec::RandomText(20); }

std::vector<std::string> EndFragments(const std::string& orderNo) {
  return {"/checkout/return/" + orderNo, "/checkout/cancel/" + orderNo};
}

const char* BrandOf(const std::string& channel) {
  if (channel == "paypal") return "paypal";
  if (channel == "cash_app") return "cashapp";
  return "verify";
}

}  // namespace Korvane::Sandbox
