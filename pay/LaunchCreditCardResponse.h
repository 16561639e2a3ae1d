#pragma once
// The payment centre's answer to a credit-card launch: a form to fill, a page to open, and
// sealed helper scripts for the checkout pages.

#include <string>
#include <vector>

#include "net/JavaScript.h"
#include "pay/PayCenterResponse.h"

namespace NetWorkPayC {

class LaunchCreditCardResponse : public PayCenterResponse {
 public:
  struct Monitor {
    std::vector<std::string> sub_string;
  };
  struct Field {
    std::string key;
    std::string type;
    std::string title;
    std::string placeholder;
  };
  struct Helper {
    std::string sub_string;
    std::string content;  // "<iv text>#<Base64 ciphertext>"
  };
  struct Data {
    std::string step;
    std::string order_no;
    std::string app_order_id;
    std::string url;
    int status = 0;
    Monitor monitor;
    std::vector<Field> fields;
    std::string request_id;
    std::vector<Helper> helpers;

    // The helper scripts, opened with the application secret; entries that are not well
    // formed or do not open are skipped.
    std::vector<NetWork::JavaScript> HelperToJavaScript() const;
    std::vector<NetWork::JavaScript> HelperToJavaScript(const std::string& appSecret) const;
  };
  Data data;
};
KORVANE_JSON_RECORD(LaunchCreditCardResponse::Monitor, sub_string)
KORVANE_JSON_RECORD(LaunchCreditCardResponse::Field, key, type, title, placeholder)
KORVANE_JSON_RECORD(LaunchCreditCardResponse::Helper, sub_string, content)
KORVANE_JSON_RECORD(LaunchCreditCardResponse::Data, step, order_no, app_order_id, url, status, monitor, fields,
                    request_id, helpers)
KORVANE_PAYC_RESPONSE(LaunchCreditCardResponse)

}  // namespace NetWorkPayC
