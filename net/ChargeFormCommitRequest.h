/*
 * Points a request at the form commit path and sets its timeout to 150, adding no parameters of
 * its own.
 */
#pragma once
// Commits a filled charge form.

#include <string>

#include "net/HttpRequest.h"

namespace NetWork {

class ChargeFormCommitRequest : public HttpRequest {
 public:
  static constexpr const char* Path = "charge/form/commit";
  explicit ChargeFormCommitRequest(Callback onResult = nullptr) : HttpRequest(std::move(onResult)) {
    api = Path;
    timeout = 150;
  }
};

}  // namespace NetWork
