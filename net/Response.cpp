#include "net/Response.h"

namespace NetWork {

std::string Response::ToJson() const {
  nlohmann::json j;
  to_json(j, *this);
  return j.dump();
}

}  // namespace NetWork
