/*
 * Pairs a channel name with a list of field descriptions, each made of text alone. The class adds
 * no checks, so a reader must be ready for an empty channel or an empty list.
 */
#pragma once
// The channel the backend recommends, with the fields it needs.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/Response.h"

namespace NetWork {

class ChargeRecommendChannelResponse : public Response {
 public:
  struct Field {
    std::string key;
    std::string type;
    std::string title;
    std::string placeholder;
  };
  struct Data {
    std::string channel;
    std::vector<Field> fields;
  };

  Data data;
  std::string ToJson() const override;
};
KORVANE_JSON_RECORD(ChargeRecommendChannelResponse::Field, key, type, title, placeholder)
KORVANE_JSON_RECORD(ChargeRecommendChannelResponse::Data, channel, fields)
KORVANE_JSON_RESPONSE(ChargeRecommendChannelResponse, data)

}  // namespace NetWork
