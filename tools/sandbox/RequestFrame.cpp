#include "tools/sandbox/RequestFrame.h"

#include <cctype>

namespace Korvane::Sandbox {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The path of "METHOD TARGET VERSION", without its query.
std::string PathOf(std::string_view requestLine) {
  size_t start = requestLine.find(' ');
  if (start == std::string_view::npos) return "";
  while (start < requestLine.size() && requestLine[start] == ' ') ++start;
  size_t end = requestLine.find_first_of(" ?#\r\n", start);
  return std::string(requestLine.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

RequestFrame Refuse(RequestFrame f, int status, std::string reason) {
  f.state = RequestFrame::State::Refused;
  f.status = status;
  f.reason = std::move(reason);
  f.head.clear();
  return f;
}

}  // namespace

RequestFrame FrameRequest(std::string_view bytes, const FrameLimits& limits) {
  RequestFrame f;
  const size_t tooLong = limits.maxHeadBytes;
  size_t end = bytes.find('\n');
  if (end == std::string_view::npos)
    return bytes.size() > tooLong ? Refuse(f, 431, "a request line beyond the head's bound") : f;
  f.path = PathOf(bytes.substr(0, end + 1));
  std::string head(bytes.substr(0, end + 1));
  size_t at = end + 1;
  size_t lines = 0;
  bool hasLength = false;
  unsigned long long length = 0;
  for (;;) {
    end = bytes.find('\n', at);
    if (end == std::string_view::npos || end + 1 > tooLong) {
      if (bytes.size() > tooLong) return Refuse(f, 431, "a head beyond its bound");
      return f;
    }
    const std::string_view line = bytes.substr(at, end + 1 - at);
    at = end + 1;
    if (line == "\r\n") break;
    if (++lines > limits.maxHeaderLines) return Refuse(f, 431, "more header lines than allowed");
    bool keep = true;
    const size_t colon = line.find(':');
    if (line.size() >= 2 && line[line.size() - 2] == '\r' && colon != std::string_view::npos) {
      const std::string name = Lower(line.substr(0, colon));
      const std::string_view value = Trim(line.substr(colon + 1, line.size() - 2 - (colon + 1)));
      if (name == "content-length") {
        if (hasLength) return Refuse(f, 400, "Content-Length given twice");
        if (value.empty()) return Refuse(f, 400, "an empty Content-Length");
        for (char c : value) {
          if (c < '0' || c > '9') return Refuse(f, 400, "a Content-Length that is not a number");
          // Anything past the limit is refused below; beyond that its size does not matter.
          if (length <= limits.maxBodyBytes) length = length * 10 + static_cast<unsigned>(c - '0');
        }
        hasLength = true;
        if (length > limits.maxBodyBytes) return Refuse(f, 413, "a body declared beyond the limit");
      } else if (name == "transfer-encoding") {
        return Refuse(f, 411, "a body without a Content-Length");
      } else if (name == "content-encoding") {
        if (Lower(value) != "identity") return Refuse(f, 415, "a compressed request body");
      } else if (name == "range" || name == "if-range") {
        keep = false;
      } else if (name == "expect") {
        f.expectsContinue = Lower(value) == "100-continue";
        keep = false;
      }
    }
    if (keep) head.append(line);
  }
  head += "\r\n";
  f.headBytes = at;
  f.bodyBytes = hasLength ? static_cast<size_t>(length) : 0;
  if (bytes.size() - f.headBytes < f.bodyBytes) return f;
  f.state = RequestFrame::State::Complete;
  f.head = std::move(head);
  return f;
}

}  // namespace Korvane::Sandbox
