#pragma once
// The envelope of every backend answer. Records with a payload derive from it and add `data`.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/HttpNotification.h"
#include "net/HttpRespCode.h"
#include "net/JsonRecord.h"
#include "net/PopupNotice.h"

namespace NetWork {

class Response {
 public:
  Response() = default;
  virtual ~Response() = default;
  Response(const Response&) = default;
  Response& operator=(const Response&) = default;

  int code = 0;
  std::optional<int> time;
  std::string message;
  std::string error;
  std::vector<std::string> errors;
  std::map<std::string, nlohmann::json> tag;
  std::optional<PopupNotice> popup_notice;
  std::vector<HttpNotification> notification;

  int TimeSpan() const { return time.value_or(0); }
  bool HasPopupNotice() const { return popup_notice.has_value(); }
  const std::string& Error() const { return error; }
  virtual std::string ToJson() const;

  // Reads a record of type T by member name; a text that does not fit (or is nested absurdly
  // deep) gives a fresh T with code 100000 and the reader's message.
  template <class T>
  static std::shared_ptr<T> ToObject(const std::string& json) {
    try {
      auto r = std::make_shared<T>();
      Korvane::Utils::JsonHelper::Parse(json).get_to(*r);
      return r;
    } catch (const std::exception& e) {
      auto r = std::make_shared<T>();
      r->code = HttpRespCode::SerializeFail;
      r->error = e.what();
      return r;
    }
  }
};
KORVANE_JSON_RECORD(Response, code, time, message, error, errors, tag, popup_notice, notification)

}  // namespace NetWork
