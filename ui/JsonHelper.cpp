/*
 * Scans the brackets of a text in one pass before handing it to the parser, so too deep a document
 * is refused without being built.
 */
#include "ui/JsonHelper.h"

#include <fmt/format.h>

namespace Korvane::Utils {

bool JsonHelper::NestingWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With limit 2, "[[" passes and a third "[" fails.
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

nlohmann::json JsonHelper::Parse(std::string_view text) {
  if (!NestingWithin(text))
    throw nlohmann::json::out_of_range::create(
        406, fmt::format("JSON nested deeper than {0} levels refused", kMaxNesting), nullptr);
  return nlohmann::json::parse(text);
}

}  // namespace Korvane::Utils
