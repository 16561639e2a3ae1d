#pragma once
// Where a request ends in the bytes a connection has brought so far, before the HTTP library
// reads it: its head (the request line and the header lines, through the blank line) and the
// body its Content-Length declares. Bounds are checked on what has come, so a head with too many
// or too long lines, or a body declared beyond the limit, is refused before the rest is read.
//
// Lines end as the library ends them (at "\n"; a header line counts only when it ends in "\r\n",
// the head ends at the first line that is just "\r\n"), so both find the same end.

#include <cstddef>
#include <string>
#include <string_view>

namespace Korvane::Sandbox {

struct FrameLimits {
  size_t maxHeadBytes = 32 * 1024;  // the request line, the header lines and the blank line
  size_t maxHeaderLines = 100;
  size_t maxBodyBytes = 64 * 1024;
};

struct RequestFrame {
  enum class State {
    NeedMore,  // the request is not all in yet
    Complete,  // head and body are in: `headBytes` + `bodyBytes` bytes from the start
    Refused,   // answer `status` and close the connection
  };
  State state = State::NeedMore;
  int status = 0;                // when refused: 400, 411, 413, 415 or 431
  std::string reason;            // when refused: a short plain text for the log
  std::string path;              // from the request line, once it is in (the refusal's envelope follows it)
  size_t headBytes = 0;          // once the head is in
  size_t bodyBytes = 0;          // once the head is in: what its Content-Length declares
  bool expectsContinue = false;  // the client waits for "100 Continue" before its body
  // When complete: the head as the library is to read it. Range and If-Range are left out (the
  // sandbox answers whole bodies only), and so is Expect (the 100 Continue is answered here).
  std::string head;
};

RequestFrame FrameRequest(std::string_view bytes, const FrameLimits& limits);

}  // namespace Korvane::Sandbox
