#include "net/Response.h"

namespace NetWork {

std::string Response::ToJson() const {
  nlohmann::json j;
  to_json(j, *this);
  // Answer texts are not always UTF-8 (a name cut mid-letter); such bytes are written as U+FFFD.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace NetWork
