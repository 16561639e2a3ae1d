#include "tools/sandbox/RequestReading.h"

#include <httplib.h>

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace Korvane::Sandbox {

std::optional<std::string> Param(const Incoming& in, const std::string& key) {
  std::optional<std::string> v;
  for (const auto& [k, value] : in.params)
    if (k == key) v = value;  // a repeated key: the last one, as a JSON reader would
  return v;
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

void ReadJsonObject(const nlohmann::json& j, Incoming& in) {
  for (const auto& [key, value] : j.items()) {
    auto text = ValueText(value);
    if (!text) {
      in.problem = "member " + key.substr(0, 40) + " has no plain value";
      return;
    }
    if (key == "signature") {
      in.signature = *text;
    } else {
      in.params.emplace_back(key, *text);
    }
  }
}

void ReadPlain(const httplib::Request& req, Incoming& in) {
  if (IsJson(req)) {
    auto j = nlohmann::json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      in.problem = "the body is not a JSON object";
      return;
    }
    ReadJsonObject(j, in);
    return;
  }
  if (req.is_multipart_form_data()) {
    for (const auto& [key, part] : req.files) {
      if (key == "signature") {
        in.signature = part.content;
      } else {
        in.params.emplace_back(key, part.content);
      }
    }
    return;
  }
  for (const auto& [key, value] : req.params) {
    if (key == "signature") {
      in.signature = value;
    } else {
      in.params.emplace_back(key, value);
    }
  }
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
