#pragma once
// The payment centre's answer envelope. Endpoint records derive from it and add `data`.

#include <memory>
#include <optional>
#include <string>

#include "net/JsonRecord.h"

namespace NetWorkPayC {

// Declared outside the envelope: a nested record with member initialisers is not yet
// default-constructible inside its enclosing class for clang, and the JSON reader needs that.
struct PayCenterError {
  int error_code = 0;
  std::string error_msg;
};

class PayCenterResponse {
 public:
  using Error = PayCenterError;

  virtual ~PayCenterResponse() = default;

  std::string info;
  std::optional<int> status;
  std::optional<Error> error;

  int Status() const { return status.value_or(-1); }
  // The call itself failed (says nothing about the payment).
  bool IsFailed() const { return Status() != 1; }
  std::string ErrorString() const;
  std::string ErrorStringToUser() const;

  // Reads a record of type T by member name. Text that does not fit (or is nested absurdly
  // deep) gives a T without a status (so it reads as failed) and the reader's message as its
  // error.
  template <class T>
  static std::shared_ptr<T> ToObject(const std::string& text) {
    auto r = std::make_shared<T>();
    try {
      Korvane::Utils::JsonHelper::Parse(text).get_to(*r);
    } catch (const std::exception& e) {
      r = std::make_shared<T>();
      r->error = Error{0, e.what()};
    }
    return r;
  }
};
KORVANE_JSON_RECORD(PayCenterError, error_code, error_msg)
KORVANE_JSON_RECORD(PayCenterResponse, info, status, error)

}  // namespace NetWorkPayC

// An endpoint record: the envelope's members, then `data`.
#define KORVANE_PAYC_RESPONSE(Type)                                      \
  inline void to_json(nlohmann::json& j, const Type& o) {                \
    to_json(j, static_cast<const ::NetWorkPayC::PayCenterResponse&>(o)); \
    j["data"] = o.data;                                                  \
  }                                                                      \
  inline void from_json(const nlohmann::json& j, Type& o) {              \
    from_json(j, static_cast<::NetWorkPayC::PayCenterResponse&>(o));     \
    ::NetWork::JsonField::Read(j, "data", o.data);                       \
  }
