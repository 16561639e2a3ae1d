#pragma once
// Two one-line wrappers around the JSON mapper: records map by exact member name through
// their to_json/from_json. Reading never throws: bad text or a record that does not fit gives
// none, with an error line.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/Debug.h"

namespace Korvane::Utils {

class JsonHelper {
 public:
  // Bytes that are not UTF-8 (a name cut mid-letter) are written as U+FFFD instead of throwing.
  template <class T>
  static std::string ToJson(const T& o) {
    return nlohmann::json(o).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }

  template <class T>
  static std::optional<T> ToObject(const std::string& json) {
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded()) {
      Engine::Debug::LogError("JsonHelper: not JSON: {0}", json.substr(0, 200));
      return std::nullopt;
    }
    try {
      return j.get<T>();
    } catch (const nlohmann::json::exception& e) {
      Engine::Debug::LogError("JsonHelper: {0}", e.what());
      return std::nullopt;
    }
  }
};

}  // namespace Korvane::Utils
