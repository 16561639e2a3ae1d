#pragma once
// A notice the backend may attach to an answer, for the player to see.

#include <string>

#include "net/JsonRecord.h"

namespace NetWork {

struct PopupNotice {
  int id = 0;
  int type = 0;
  int start_time = 0;  // seconds
  int end_time = 0;    // seconds
  std::string title;
  std::string describe;
};
KORVANE_JSON_RECORD(PopupNotice, id, type, start_time, end_time, title, describe)

}  // namespace NetWork
