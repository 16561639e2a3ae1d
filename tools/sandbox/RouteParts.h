#pragma once
// What the sandbox's route groups (payment centre, backend, checkout pages, test control) share:
// the path prefixes and result codes, the fault drawn for the request being answered, and the
// envelopes and texts of their answers.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/sandbox/FaultPlan.h"
#include "tools/sandbox/SandboxServer.h"

namespace httplib {
struct Response;
}

namespace Korvane::Sandbox {

using json = nlohmann::ordered_json;

inline constexpr const char* kPayCenterPrefix = "/api/v1/";
inline constexpr const char* kBackendPrefix = "/api/";
inline constexpr const char* kControlPrefix = "/sandbox/";
inline constexpr const char* kCardLaunchPath = "/api/v1/payments/credit_card";

// Backend result codes the sandbox answers with.
inline constexpr int kSucc = 0;
inline constexpr int kSignError = 1099;
inline constexpr int kCommonError = 20001;

// Payment-centre error codes (the HTTP meaning of each).
inline constexpr int kBadRequest = 400;
inline constexpr int kUnauthorized = 401;
inline constexpr int kNotFound = 404;
inline constexpr int kConflict = 409;
inline constexpr int kNotSupported = 501;

// The fault drawn for the request this worker thread is answering.
std::optional<Fault>& CurrentFault();

bool StartsWith(const std::string& s, const char* prefix);

int64_t NowSeconds();
std::string TimeText(std::optional<int64_t> ms);
std::string MoneyText(double amount);
std::string PriceText(double amount, const std::string& currency);
const Pack* PackById(int id);
const Pack* PackByAmount(double amount);
std::string PackLabel(double amount);

// The text of an answer. Bytes that are not UTF-8 (kept by an older sandbox) come out as U+FFFD
// instead of failing the answer.
std::string JsonText(const json& body);
void SendJson(httplib::Response& res, const json& body, int httpStatus = 200);
json PayCenterError(int code, const std::string& message);
json PayCenterOk(json data);
json BackendEnvelope(int code, const std::string& message);

std::string OrderNoFor(const std::string& prefix);
// The two addresses that end a checkout in the game: Pay leads to the first, Cancel to the second.
std::vector<std::string> EndFragments(const std::string& orderNo);
const char* BrandOf(const std::string& channel);

}  // namespace Korvane::Sandbox
