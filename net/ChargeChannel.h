#pragma once
// A charge channel the backend offers.

#include <optional>
#include <string>
#include <vector>

#include "net/JsonRecord.h"

namespace NetWork {

struct ChargeChannel {
  std::string name;
  std::string method;
  std::string merchant_id;
};
KORVANE_JSON_RECORD(ChargeChannel, name, method, merchant_id)

}  // namespace NetWork
