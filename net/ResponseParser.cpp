/*
 * Keeps one table from request path to parse function and uses it to read answers. Paths have to
 * be registered before their answers arrive; a later registration for the same path replaces the
 * earlier one. ToObjectEx reports lookup and parse failures as a Response instead of throwing.
 */
#include "net/ResponseParser.h"

#include "net/ChargeCreateRequest.h"
#include "net/ChargeCreateResponse.h"
#include "net/ChargeWebviewCommitRequest.h"
#include "net/ChargeWebviewCommitResponse.h"

namespace NetWork {

std::map<std::string, ResponseParser::ParseFn>& ResponseParser::responseParsers() {
  // Built on the first call, so registering during static initialization finds a constructed
  // table.
  static std::map<std::string, ParseFn> table;
  return table;
}

void ResponseParser::Register(const std::string& path, ParseFn fn) { responseParsers()[path] = std::move(fn); }

void ResponseParser::RegisterDefaults() {
  // The deposit panel sends an empty method, so its path is the bare prefix.
  Register<ChargeCreateResponse>(ChargeCreateRequest::PathFor(""));
  Register<ChargeWebviewCommitResponse>(ChargeWebviewCommitRequest::Path);
}

std::shared_ptr<Response> ResponseParser::ToObjectEx(const std::string& path, const std::string& json) {
  auto& table = responseParsers();
  auto it = table.find(path);
  if (it == table.end() || !it->second) {
    auto r = std::make_shared<Response>();
    r->code = HttpRespCode::SerializeFail;
    r->error = "[" + path + "]: error=未注册解析器";
    return r;
  }
  // Parsers from the Register template already turn reading errors into a record; this covers
  // functions registered directly.
  try {
    return it->second(path, json);
  } catch (const std::exception& e) {
    auto r = std::make_shared<Response>();
    r->code = HttpRespCode::SerializeFail;
    r->error = "[" + path + "]: error=" + e.what() + ", json=" + json;
    return r;
  }
}

}  // namespace NetWork
