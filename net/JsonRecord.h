#pragma once
// Maps wire records to JSON by exact member name. A member missing from the text, or null,
// keeps its default (an optional one is left empty); a member of the wrong type throws, and
// the parsers turn that into a failed response. An integer member takes only a whole number
// within its type's range: anything else is a member of the wrong type.
//
//   KORVANE_JSON_RECORD(Balance, money, chips, bonus)   // in the record's namespace

#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>
#include <utility>

#include "ui/JsonHelper.h"

namespace NetWork::JsonField {

template <class T>
constexpr bool kIsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <class T>
void Read(const nlohmann::json& j, const char* name, T& out) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return;
  if constexpr (kIsInteger<T>) {
    out = Korvane::Utils::JsonHelper::ToInteger<T>(*it, name);
  } else {
    it->get_to(out);
  }
}
template <class T>
void Read(const nlohmann::json& j, const char* name, std::optional<T>& out) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) {
    out.reset();
    return;
  }
  if constexpr (kIsInteger<T>) {
    out = Korvane::Utils::JsonHelper::ToInteger<T>(*it, name);
  } else {
    // Read into a local rather than through get<T>(): clang settles whether a record nested in
    // a class is default-constructible while that class is still being defined (as "no"), and
    // get<T>() asks exactly that.
    T value{};
    it->get_to(value);
    out = std::move(value);
  }
}
template <class T>
void Write(nlohmann::json& j, const char* name, const T& v) {
  j[name] = v;
}
template <class T>
void Write(nlohmann::json& j, const char* name, const std::optional<T>& v) {
  if (v) j[name] = *v;
}

}  // namespace NetWork::JsonField

#define KORVANE_JSON_READ_ONE(f) ::NetWork::JsonField::Read(j, #f, o.f);
#define KORVANE_JSON_WRITE_ONE(f) ::NetWork::JsonField::Write(j, #f, o.f);
#define KORVANE_JSON_RECORD(Type, ...)                                                      \
  inline void to_json(nlohmann::json& j, const Type& o) {                                   \
    j = nlohmann::json::object();                                                           \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(KORVANE_JSON_WRITE_ONE, __VA_ARGS__))          \
  }                                                                                         \
  inline void from_json(const nlohmann::json& j, Type& o) {                                 \
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "not an object", &j); \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(KORVANE_JSON_READ_ONE, __VA_ARGS__))           \
  }
// A response record: the envelope's members, then its own. The class declares
//   std::string ToJson() const override;
#define KORVANE_JSON_RESPONSE(Type, ...)                                           \
  inline void to_json(nlohmann::json& j, const Type& o) {                          \
    to_json(j, static_cast<const ::NetWork::Response&>(o));                        \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(KORVANE_JSON_WRITE_ONE, __VA_ARGS__)) \
  }                                                                                \
  inline void from_json(const nlohmann::json& j, Type& o) {                        \
    from_json(j, static_cast<::NetWork::Response&>(o));                            \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(KORVANE_JSON_READ_ONE, __VA_ARGS__))  \
  }                                                                                \
  inline std::string Type::ToJson() const {                                        \
    nlohmann::json j;                                                              \
    to_json(j, *this);                                                             \
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);       \
  }
