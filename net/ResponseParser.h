#pragma once
// Turns a request path and its answer text into the right response record. Parse functions
// are registered per path; an unknown path or a throwing parser gives a plain Response with
// code 100000 and a text naming the path.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "net/Response.h"

namespace NetWork {

class ResponseParser {
 public:
  // (path, JSON text) -> response; may return none, which the sender reports as code 100003.
  using ParseFn = std::function<std::shared_ptr<Response>(const std::string&, const std::string&)>;

  static std::map<std::string, ParseFn>& responseParsers();
  static void Register(const std::string& path, ParseFn fn);
  template <class T>
  static void Register(const std::string& path) {
    Register(path, [](const std::string&, const std::string& json) -> std::shared_ptr<Response> {
      return Response::ToObject<T>(json);
    });
  }
  // The charge-create and web-checkout-commit answers, which the payment flows read.
  static void RegisterDefaults();

  static std::shared_ptr<Response> ToObjectEx(const std::string& path, const std::string& json);
  static std::shared_ptr<Response> ToObject(const std::string& path, const std::string& json) {
    return ToObjectEx(path, json);
  }
};

}  // namespace NetWork
