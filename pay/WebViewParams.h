#pragma once
// The parameters of one hosted checkout: which order it pays, the page to open, the address
// fragments that mean the page is done, and the scripts to run on recognised pages.

#include <string>
#include <vector>

#include "net/JavaScript.h"

namespace NetWorkPayC {

struct WebViewParams {
  std::string deposite_type;  // "paypal", "cash_app" or "credit_card"
  int charge_id = 0;
  std::string order_id;  // the app's order id (payment centre) or the backend's
  std::string order_no;  // the payment centre's order number; empty with the backend
  std::string channel;
  std::string url;
  std::string currency;
  std::vector<std::string> sub_string;
  std::vector<NetWork::JavaScript> javascripts;

  std::string Currency() const { return currency.empty() ? "USD" : currency; }
  // `channel`, else the part of order_id before its last "_" (cached), else "".
  std::string ChannelName();
  // Whether the address holds one of the end fragments. An empty fragment matches nothing,
  // so a stray "" from the server cannot end a checkout the moment it opens.
  bool IsEndUrl(const std::string& url) const;
  // The first script meant for this address, or none.
  const NetWork::JavaScript* ScriptFor(const std::string& url) const;
};

}  // namespace NetWorkPayC
