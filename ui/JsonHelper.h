#pragma once
// Two one-line wrappers around the JSON mapper: records map by exact member name through
// their to_json/from_json. Reading never throws: bad text or a record that does not fit gives
// none, with an error line.
//
// Also the two guards every reader of outside JSON (server answers) goes through: Parse refuses
// text nested deeper than kMaxNesting before the parser sees it (a deep document costs a deep
// recursion whenever it is copied), and ToInteger takes a JSON number into an integer only when
// it is a whole number that fits (a cast of anything else wraps or is undefined).

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Debug.h"

namespace Korvane::Utils {

class JsonHelper {
 public:
  // Far beyond any answer or record of this game (the deepest is about six levels).
  static constexpr int kMaxNesting = 64;

  // Bytes that are not UTF-8 (a name cut mid-letter) are written as U+FFFD instead of throwing.
  template <class T>
  static std::string ToJson(const T& o) {
    return nlohmann::json(o).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }

  template <class T>
  static std::optional<T> ToObject(const std::string& json) {
    try {
      nlohmann::json j = Parse(json);
      if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        return ToInteger<T>(j, "value");
      } else {
        return j.get<T>();
      }
    } catch (const nlohmann::json::parse_error& e) {
      Engine::Debug::LogError("JsonHelper: not JSON: {0} {1}", e.what(), json.substr(0, 200));
      return std::nullopt;
    } catch (const nlohmann::json::exception& e) {
      Engine::Debug::LogError("JsonHelper: {0}", e.what());
      return std::nullopt;
    }
  }

  // True when no array or object in `text` opens more than `limit` levels deep; brackets
  // inside strings do not count. Linear, and it reads nothing else.
  static bool NestingWithin(std::string_view text, int limit = kMaxNesting);

  // Parses outside text. Throws nlohmann::json::parse_error for text that is not JSON, and
  // nlohmann::json::out_of_range for text nested deeper than kMaxNesting.
  static nlohmann::json Parse(std::string_view text);

  // `v` as an integer of type T when it is a whole number within T's range (5 and 5.0 alike);
  // anything else (a fraction, a number out of range, a text, a boolean) throws a type error
  // naming `name`, as a member of the wrong type does.
  template <class T>
  static T ToInteger(const nlohmann::json& v, const char* name) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    using Limits = std::numeric_limits<T>;
    if (v.is_number_unsigned()) {
      auto u = v.get<uint64_t>();
      if (u <= static_cast<uint64_t>(Limits::max())) return static_cast<T>(u);
    } else if (v.is_number_integer()) {
      auto i = v.get<int64_t>();
      if (i >= 0 ? static_cast<uint64_t>(i) <= static_cast<uint64_t>(Limits::max())
                 : Limits::is_signed && i >= static_cast<int64_t>(Limits::min()))
        return static_cast<T>(i);
    } else if (v.is_number_float()) {
      // T's range as doubles, exactly: [-2^digits, 2^digits) for signed T, [0, 2^digits) else.
      const double top = std::ldexp(1.0, Limits::digits);
      const double bottom = Limits::is_signed ? -top : 0.0;
      double d = v.get<double>();
      if (std::isfinite(d) && d == std::trunc(d) && d >= bottom && d < top) return static_cast<T>(d);
    }
    throw nlohmann::json::type_error::create(
        302, "member \"" + std::string(name) + "\" is not a whole number within " + std::to_string(Limits::min()) +
                 ".." + std::to_string(Limits::max()) + ": " + v.dump().substr(0, 40),
        &v);
  }
};

}  // namespace Korvane::Utils
