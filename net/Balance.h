#pragma once
// A player's balance as the backend reports it.

#include "net/JsonRecord.h"

namespace NetWork {

struct Balance {
  double money = 0;
  int chips = 0;
  double bonus = 0;
  double Cash() const { return money + bonus; }
  int Diamond() const { return chips; }
};
KORVANE_JSON_RECORD(Balance, money, chips, bonus)

}  // namespace NetWork
