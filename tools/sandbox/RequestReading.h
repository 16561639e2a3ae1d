#pragma once
// How the sandbox's routes read a request: its parameters and signature from a query, a form,
// a multipart form or a JSON body, and the checks of single values that several routes share.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sandbox/WireCodec.h"

namespace httplib {
struct Request;
}

namespace Korvane::Sandbox {

struct Incoming {
  std::vector<WireParam> params;  // without "signature"; every key once
  std::optional<std::string> signature;
  bool sealed = false;
  std::string sealedTimestamp;  // the sealed envelope's own, as its signature covers it
  bool envelopeForged = false;  // a sealed envelope whose own signature does not match
  std::string problem;          // set when the request could not be read
};

std::optional<std::string> Param(const Incoming& in, const std::string& key);
// The text a sender signed for a JSON value.
std::optional<std::string> ValueText(const nlohmann::json& v);
bool IsJson(const httplib::Request& req);
// A query, form or multipart form, or a JSON object body. Every name and value must be UTF-8
// text (but a part named "file", which is bytes) and every key may come once only: a key sent
// twice would leave the meaning of a signed request to whoever reads it.
void ReadPlain(const httplib::Request& req, Incoming& in);
// The backend's request: read as above, or a JSON body sealed in its envelope, which must be
// signed with `authKey` and open with `messageKey`.
void ReadBackend(const httplib::Request& req, const std::string& authKey, const std::string& messageKey, Incoming& in);

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view s);
// At most `maxBytes` of `s`, cut between characters, with "..." when cut.
std::string Clip(const std::string& s, size_t maxBytes = 64);

bool IsInteger(const std::string& s, long long* out = nullptr);
bool IsAmount(const std::string& s, double& out);
bool IsPlainText(const std::string& s, size_t maxLength);
bool IsOrderNo(const std::string& s);
// Constant time over the length, so a page token cannot be guessed one byte at a time.
bool SameText(const std::string& a, const std::string& b);

}  // namespace Korvane::Sandbox
