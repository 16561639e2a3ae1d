/*
 * Points the shared HttpRequest base at the credit-card path and passes the caller's callback on
 * to it.
 */
#pragma once
// Starts a credit-card charge.

#include <string>

#include "net/HttpRequest.h"

namespace NetWork {

class ChargeCreateCreditRequest : public HttpRequest {
 public:
  static constexpr const char* Path = "charge/create/credit_card";
  explicit ChargeCreateCreditRequest(Callback onResult = nullptr) : HttpRequest(std::move(onResult)) { api = Path; }
};

}  // namespace NetWork
