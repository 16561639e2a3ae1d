#pragma once
// A notification name the backend may attach to an answer.

#include <string>

#include "net/JsonRecord.h"

namespace NetWork {

struct HttpNotification {
  std::string name;
};
KORVANE_JSON_RECORD(HttpNotification, name)

}  // namespace NetWork
