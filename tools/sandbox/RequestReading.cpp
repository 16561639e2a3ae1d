#include "tools/sandbox/RequestReading.h"

#include <httplib.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace Korvane::Sandbox {

namespace {

std::string Repeated(const std::string& key) { return "parameter " + Clip(key) + " is sent more than once"; }

// A JSON object whose members are each named once; a discarded value otherwise, with `problem`.
nlohmann::json ParseObject(const std::string& text, const char* notAnObject, std::string& problem) {
  std::set<std::string> names;
  std::string twice;
  auto noteNames = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    if (event == nlohmann::json::parse_event_t::key && depth == 1 && twice.empty() &&
        !names.insert(parsed.get<std::string>()).second)
      twice = parsed.get<std::string>();
    return true;
  };
  auto j = nlohmann::json::parse(text, noteNames, false);
  if (j.is_discarded() || !j.is_object()) {
    problem = notAnObject;
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  if (!twice.empty()) {
    problem = Repeated(twice);
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  return j;
}

void ReadJsonObject(const nlohmann::json& j, Incoming& in) {
  for (const auto& [key, value] : j.items()) {
    auto text = ValueText(value);
    if (!text) {
      in.problem = "member " + Clip(key, 40) + " has no plain value";
      return;
    }
    if (key == "signature") {
      in.signature = *text;
    } else {
      in.params.emplace_back(key, *text);
    }
  }
}

// Form fields and multipart parts come as bytes: they are checked here (JSON is UTF-8 already,
// and a JSON reader keeps one member of a name).
void ReadFields(const std::vector<WireParam>& fields, Incoming& in) {
  std::set<std::string> names;
  for (const auto& [key, value] : fields) {
    if (!IsUtf8(key)) {
      in.problem = "a parameter's name is not UTF-8 text";
      return;
    }
    if (key != "file" && !IsUtf8(value)) {
      in.problem = "parameter " + Clip(key) + " is not UTF-8 text";
      return;
    }
    if (!names.insert(key).second) {
      in.problem = Repeated(key);
      return;
    }
  }
  for (const auto& [key, value] : fields) {
    if (key == "signature") {
      in.signature = value;
    } else {
      in.params.emplace_back(key, value);
    }
  }
}

}  // namespace

std::optional<std::string> Param(const Incoming& in, const std::string& key) {
  for (const auto& [k, value] : in.params)
    if (k == key) return value;
  return std::nullopt;
}

std::optional<std::string> ValueText(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
  if (v.is_number_integer()) return v.dump();
  if (v.is_number_float()) return WireCodec::NumberText(v.get<double>());
  return std::nullopt;
}

bool IsJson(const httplib::Request& req) {
  return req.get_header_value("Content-Type").rfind("application/json", 0) == 0;
}

void ReadPlain(const httplib::Request& req, Incoming& in) {
  if (IsJson(req)) {
    auto j = ParseObject(req.body, "the body is not a JSON object", in.problem);
    if (!j.is_discarded()) ReadJsonObject(j, in);
    return;
  }
  std::vector<WireParam> fields;
  if (req.is_multipart_form_data()) {
    for (const auto& [key, part] : req.files) fields.emplace_back(key, part.content);
  } else {
    for (const auto& [key, value] : req.params) fields.emplace_back(key, value);
  }
  ReadFields(fields, in);
}

void ReadBackend(const httplib::Request& req, const std::string& authKey, const std::string& messageKey, Incoming& in) {
  if (!IsJson(req)) return ReadPlain(req, in);
  auto j = ParseObject(req.body, "the body is not a JSON object", in.problem);
  if (j.is_discarded()) return;
  if (!j.contains("encrypted")) return ReadJsonObject(j, in);
  // The sealed body: its own signature first, then the inner request with its signature.
  in.sealed = true;
  auto e = j["encrypted"], t = j.contains("timestamp") ? j["timestamp"] : nlohmann::json();
  auto s = j.contains("signature") ? j["signature"] : nlohmann::json();
  if (!e.is_string() || !t.is_number_integer() || !s.is_string()) {
    in.problem = "the sealed body needs encrypted, timestamp and signature";
    return;
  }
  if (!SameText(s.get<std::string>(), WireCodec::EnvelopeSignature(e.get<std::string>(), t.dump(), authKey))) {
    in.envelopeForged = true;
    return;
  }
  std::string why;
  auto inner = WireCodec::OpenSealedBody(e.get<std::string>(), messageKey, why);
  if (!inner) {
    in.problem = why;
    return;
  }
  auto ij = ParseObject(*inner, "the sealed body holds no JSON object", in.problem);
  if (ij.is_discarded()) return;
  in.sealedTimestamp = t.dump();
  ReadJsonObject(ij, in);
}

bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xc2 && c <= 0xdf) {
      n = 1;
      cp = c & 0x1fu;
    } else if (c >= 0xe0 && c <= 0xef) {
      n = 2;
      cp = c & 0x0fu;
    } else if (c >= 0xf0 && c <= 0xf4) {
      n = 3;
      cp = c & 0x07u;
    } else {
      return false;  // a continuation byte first, or a lead byte no character has
    }
    if (s.size() - i <= n) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
      return false;
    i += n + 1;
  }
  return true;
}

std::string Clip(const std::string& s, size_t maxBytes) {
  if (s.size() <= maxBytes) return s;
  size_t end = maxBytes;
  // Back to the first byte of a character: never half of one in an answer.
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xc0) == 0x80) --end;
  return s.substr(0, end) + "...";
}

bool IsInteger(const std::string& s, long long* out) {
  if (s.empty() || s.size() > 19) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  if (out) *out = std::strtoll(s.c_str(), nullptr, 10);
  return true;
}

bool IsAmount(const std::string& s, double& out) {
  if (s.empty() || s.size() > 24) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out) && out > 0 && out <= 100000;
}

bool IsPlainText(const std::string& s, size_t maxLength) {
  if (s.empty() || s.size() > maxLength) return false;
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

bool IsOrderNo(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char d = 0;
  for (size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
  return d == 0;
}

}  // namespace Korvane::Sandbox
