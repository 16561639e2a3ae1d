/*
 * Turns a request's form or raw body into bytes with a matching content type, and tells which
 * headers a page may not send. A caller first gets a delimiter from PickBoundary(), then hands it
 * to EncodeRequestBody(), which uses it only when the form becomes multipart. Plain forms go
 * through UrlEncode(), part headers through QuotedName(). No state is kept between calls.
 */
#include "platform/http/RequestBody.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Platform {

namespace {

// Takes unsigned char because isalnum is undefined for negative values, which bytes above 127
// would be as a signed char.
bool Unreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// A quoted name in a part's header: quotes and line breaks escaped as browsers do.
std::string QuotedName(const std::string& s) {
  std::string out;
  for (char c : s) {
    // Left as it is, a quote would end the name early and a line break would start a new header
    // line inside the part.
    if (c == '"')
      out += "%22";
    else if (c == '\r')
      out += "%0D";
    else if (c == '\n')
      out += "%0A";
    else
      out += c;
  }
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::string UrlEncode(std::string_view text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Unsigned bytes keep c >> 4 within 0 to 15, the range of kHex. A space (0x20) becomes "%20",
  // not "+", and a two-byte UTF-8 character such as C3 A9 becomes "%C3%A9".
  for (unsigned char c : text) {
    if (Unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

RequestBody EncodeRequestBody(const HttpRequestData& r, const std::string& boundary) {
  RequestBody body;
  // A GET yields no bytes and no content type, even when form fields are set; they are not moved
  // to the address here.
  if (r.method != HttpMethod::Post) return body;
  if (r.hasRawBody) {
    body.bytes = r.rawBody;
    return body;
  }
  // One binary field turns the whole form multipart, text fields included. An empty form stays
  // URL-encoded, with no bytes.
  bool multipart = std::any_of(r.form.begin(), r.form.end(), [](const HttpFormField& f) { return f.isBinary; });
  if (!multipart) {
    body.contentType = "application/x-www-form-urlencoded";
    for (size_t i = 0; i < r.form.size(); ++i) {
      // Fields a=1 and b="x y" give "a=1&b=x%20y".
      if (i) body.bytes += '&';
      body.bytes += UrlEncode(r.form[i].name) + "=" + UrlEncode(r.form[i].value);
    }
    return body;
  }
  body.contentType = "multipart/form-data; boundary=" + boundary;
  for (const auto& f : r.form) {
    body.bytes += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + QuotedName(f.name) + "\"";
    // The part's last header line is still open at this point: a text part goes straight to the
    // blank line below, while a binary one adds its file name and type first.
    if (f.isBinary) {
      body.bytes += "; filename=\"" + QuotedName(f.fileName.empty() ? f.name : f.fileName) + "\"\r\n";
      body.bytes += "Content-Type: " + f.contentType;
    }
    body.bytes += "\r\n\r\n" + f.value + "\r\n";
  }
  // The two dashes after the boundary mark the end of the form; the parts above begin with the
  // boundary without them.
  body.bytes += "--" + boundary + "--\r\n";
  return body;
}

std::string PickBoundary(const HttpRequestData& r, unsigned long long seed) {
  // Ends because the fields are finite and can hold only so many numbered boundaries. A clash at
  // seed 5 tries 6 next.
  for (;; ++seed) {
    std::string b = "------------------------korvane" + std::to_string(seed);
    bool clash = std::any_of(r.form.begin(), r.form.end(), [&](const HttpFormField& f) {
      return f.value.find(b) != std::string::npos || f.name.find(b) != std::string::npos ||
             f.fileName.find(b) != std::string::npos;
    });
    if (!clash) return b;
  }
}

bool IsBrowserControlledHeader(std::string_view name) {
  // Entries must be lower case, as they are compared with a lowered name. The array size must
  // match the list: a spare slot would be a null pointer compared as a string.
  static const std::array<const char*, 21> kNames{"accept-charset",
                                                  "accept-encoding",
                                                  "access-control-request-headers",
                                                  "access-control-request-method",
                                                  "connection",
                                                  "content-length",
                                                  "cookie",
                                                  "cookie2",
                                                  "date",
                                                  "dnt",
                                                  "expect",
                                                  "host",
                                                  "keep-alive",
                                                  "origin",
                                                  "referer",
                                                  "te",
                                                  "trailer",
                                                  "transfer-encoding",
                                                  "upgrade",
                                                  "via",
                                                  "user-agent"};
  std::string n = Lower(name);
  // rfind from position 0 tests the start only, so "Sec-Fetch-Mode" matches but "X-Sec-Mode" does
  // not.
  if (n.rfind("proxy-", 0) == 0 || n.rfind("sec-", 0) == 0) return true;
  return std::find(kNames.begin(), kNames.end(), n) != kNames.end();
}

}  // namespace Platform
