/*
 * Models the answer to a credit-card charge, with small helpers in Data that read the fields to
 * tell whether a form is wanted or the charge failed. The record macros at the end name the
 * members that belong to the JSON form.
 */
#pragma once
// The answer to a credit-card charge: a form to fill or a page to open.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/JavaScript.h"
#include "net/Response.h"

namespace NetWork {

class ChargeCreateCreditResponse : public Response {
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
  struct Data {
    std::string step;
    int charge_id = 0;
    std::string order_id;
    std::string url;
    std::string js;
    Monitor monitor;
    std::vector<JavaScript> javascript;
    std::vector<Field> fields;
    std::string _channel;
    int64_t user_id = 0;
    std::optional<int> id;
    std::string error;
    std::optional<int> error_handle;
    std::optional<int> error_code;
    std::optional<int> charge_activity_id;
    std::string channel;

    // _channel, else the order id up to its last "_" (cached), else "".
    std::string ChannelName();
    // The step alone is not enough: "wait_form" with an empty field list gives false.
    bool WaitForm() const { return step == "wait_form" && !fields.empty(); }
    // Presence decides, so a code of 0 still counts as failed. ErrorCode also returns 0 when there
    // is no code, so it can't replace this test.
    bool Failed() const { return error_code.has_value(); }
    const std::string& Error() const { return error; }
    int ErrorCode() const { return error_code.value_or(0); }
    std::string ErrorEx() const;

    // Once filled, it is returned even if order_id changes later.
    std::string channelNameCache;  // not a wire member
  };

  Data data;
  std::string ToJson() const override;
};
KORVANE_JSON_RECORD(ChargeCreateCreditResponse::Monitor, sub_string)
KORVANE_JSON_RECORD(ChargeCreateCreditResponse::Field, key, type, title, placeholder)
KORVANE_JSON_RECORD(ChargeCreateCreditResponse::Data, step, charge_id, order_id, url, js, monitor, javascript, fields,
                    _channel, user_id, id, error, error_handle, error_code, charge_activity_id, channel)
KORVANE_JSON_RESPONSE(ChargeCreateCreditResponse, data)

}  // namespace NetWork
