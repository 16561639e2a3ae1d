#pragma once
// A request's body as it goes on the wire, for clients that are handed bytes rather than form
// fields (the browser's): URL-encoded fields, a multipart form when a field is binary, or the
// raw body. Encoded as the desktop client's libcurl does, so both targets send the same bytes
// for the same request (multipart boundaries aside).

#include <string>
#include <string_view>

#include "platform/http/HttpClient.h"

namespace Platform {

struct RequestBody {
  std::string contentType;  // empty: the request's own headers say it (raw bodies)
  std::string bytes;
};

// Percent-encodes all but the unreserved characters (letters, digits, "-._~").
std::string UrlEncode(std::string_view text);
// `boundary` is used for a multipart form; it must not occur in any field (see PickBoundary).
RequestBody EncodeRequestBody(const HttpRequestData& request, const std::string& boundary);
// A boundary that occurs in none of the request's fields, from `seed` onwards.
std::string PickBoundary(const HttpRequestData& request, unsigned long long seed);
// Headers a browser sets itself and refuses from a page ("Content-Length", "Host", "Cookie",
// "Sec-...", ...): sending them would only put an error in the console.
bool IsBrowserControlledHeader(std::string_view name);

}  // namespace Platform
