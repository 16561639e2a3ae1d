#pragma once
// A script for the web checkout to run on pages whose address holds sub_string.

#include <optional>
#include <string>
#include <vector>

#include "net/JsonRecord.h"

namespace NetWork {

struct JavaScript {
  std::string sub_string;
  std::string script;
};
KORVANE_JSON_RECORD(JavaScript, sub_string, script)

}  // namespace NetWork
