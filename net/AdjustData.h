#pragma once
// The amount an order reports to analytics, and whether to report it.

#include <optional>
#include <string>
#include <vector>

#include "net/JsonRecord.h"

namespace NetWork {

struct AdjustData {
  double amount = 0;
  int is_push = 0;
};
KORVANE_JSON_RECORD(AdjustData, amount, is_push)

}  // namespace NetWork
