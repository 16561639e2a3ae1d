#pragma once
// How the sandbox's routes read a request: its parameters and signature from a query, a form,
// a multipart form or a JSON body, and the checks of single values that several routes share.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/sandbox/WireCodec.h"

namespace httplib {
struct Request;
}

namespace Korvane::Sandbox {

struct Incoming {
  std::vector<WireParam> params;  // without "signature"
  std::optional<std::string> signature;
  bool sealed = false;
  std::string problem;  // set when the request could not be read
};

// The value of `key`; a repeated key: the last one, as a JSON reader would.
std::optional<std::string> Param(const Incoming& in, const std::string& key);
// The text a sender signed for a JSON value.
std::optional<std::string> ValueText(const nlohmann::json& v);
bool IsJson(const httplib::Request& req);
void ReadJsonObject(const nlohmann::json& j, Incoming& in);
// A query, form or multipart form, or a JSON object body.
void ReadPlain(const httplib::Request& req, Incoming& in);

bool IsInteger(const std::string& s, long long* out = nullptr);
bool IsAmount(const std::string& s, double& out);
bool IsPlainText(const std::string& s, size_t maxLength);
bool IsOrderNo(const std::string& s);
// Constant time over the length, so a page token cannot be guessed one byte at a time.
bool SameText(const std::string& a, const std::string& b);

}  // namespace Korvane::Sandbox
