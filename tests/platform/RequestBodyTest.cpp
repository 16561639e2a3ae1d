// The request bodies the browser's client sends: the same bytes as the desktop's libcurl for
// form fields, a well-formed multipart form for binary parts, and headers the browser would
// refuse kept out.

#include <gtest/gtest.h>

#include "platform/http/RequestBody.h"

namespace {

using Platform::HttpFormField;
using Platform::HttpMethod;
using Platform::HttpRequestData;

// Leaves hasRawBody at its default, so the body is made from the form fields.
HttpRequestData Post(std::vector<HttpFormField> form) {
  HttpRequestData r;
  r.method = HttpMethod::Post;
  r.form = std::move(form);
  return r;
}

// Letters, digits and -._~ pass through; other bytes become % and two upper-case hex digits.
// Encoding goes byte by byte, so the two-byte UTF-8 character gives two escapes, %C3%A9.
TEST(RequestBody, FormFieldsAreUrlEncodedAsLibcurlDoes) {
  struct Case {
    const char* text;
    const char* encoded;
  };
  const Case cases[] = {
      {"abcXYZ019", "abcXYZ019"},
      {"-._~", "-._~"},
      {"a b", "a%20b"},
      {"a+b=c&d", "a%2Bb%3Dc%26d"},
      {"/?#[]@!$'()*,;", "%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B"},
      {"\xC3\xA9", "%C3%A9"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Platform::UrlEncode(c.text), c.encoded) << c.text;
  // No field is binary, so the boundary passed in must not show up in the type or the bytes. An
  // empty value still keeps its name and equals sign, as in "e=".
  auto body = Platform::EncodeRequestBody(
      Post({HttpFormField::Text("sign", "a/b+c"), HttpFormField::Text("amount", "4.99"), HttpFormField::Text("e", "")}),
      "unused");
  EXPECT_EQ(body.contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(body.bytes, "sign=a%2Fb%2Bc&amount=4.99&e=");
}

TEST(RequestBody, ABinaryFieldMakesAMultipartFormWithEveryField) {
  HttpFormField file;
  file.name = "data";
  // Five bytes with the leading NUL counted: 0, 1, z, i, p. The \x01 escape ends at z, which is
  // not a hex digit.
  file.value = std::string("\x00\x01zip", 5);
  file.isBinary = true;
  file.fileName = "a\"b.bin";
  auto r = Post({HttpFormField::Text("k\"ey", "v\r\nx"), file});
  std::string boundary = Platform::PickBoundary(r, 1);
  auto body = Platform::EncodeRequestBody(r, boundary);
  EXPECT_EQ(body.contentType, "multipart/form-data; boundary=" + boundary);
  // Quotes in names and file names become %22, since a bare one would end the quoted header value.
  // Field values go in untouched, line break included, because only the boundary ends a part.
  const std::string expected =
      "--" + boundary + "\r\nContent-Disposition: form-data; name=\"k%22ey\"\r\n\r\nv\r\nx\r\n" + "--" + boundary +
      "\r\nContent-Disposition: form-data; name=\"data\"; filename=\"a%22b.bin\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n" +
      std::string("\x00\x01zip", 5) + "\r\n--" + boundary + "--\r\n";
  EXPECT_EQ(body.bytes, expected);
}

TEST(RequestBody, TheBoundaryNeverOccursInTheFields) {
  HttpRequestData probe = Post({});
  // The same seed has to give the same boundary each time, or the field built from it below would
  // not force a clash.
  std::string first = Platform::PickBoundary(probe, 7);
  // A field that holds the boundary the seed would give pushes it on to another.
  auto r = Post({HttpFormField::Text("x", "before" + first + "after")});
  std::string picked = Platform::PickBoundary(r, 7);
  EXPECT_NE(picked, first);
  EXPECT_EQ(r.form[0].value.find(picked), std::string::npos);
}

TEST(RequestBody, RawBodiesGoAsTheyAreAndGetsHaveNone) {
  HttpRequestData raw;
  raw.method = HttpMethod::Post;
  raw.hasRawBody = true;
  raw.rawBody = "{\"a\":1}";
  // Present only to be passed over: with hasRawBody set, the raw body wins over the form.
  raw.form = {HttpFormField::Text("ignored", "x")};
  auto body = Platform::EncodeRequestBody(raw, "b");
  EXPECT_EQ(body.bytes, "{\"a\":1}");
  EXPECT_EQ(body.contentType, "");  // the request's own Content-Type header says it
  HttpRequestData get;
  // The method stays at its default, and the form field must not turn into a body.
  get.form = {HttpFormField::Text("a", "b")};
  EXPECT_EQ(Platform::EncodeRequestBody(get, "b").bytes, "");
}

TEST(RequestBody, HeadersTheBrowserSetsItselfAreKnown) {
  // The lower-case "host" shows that case does not matter. The Fetch standard bars names starting
  // with Sec- or Proxy- by their prefix.
  for (const char* name : {"Content-Length", "host", "Cookie", "Connection", "Expect", "Sec-Fetch-Mode", "Proxy-Auth",
                           "Origin", "Referer", "User-Agent", "Transfer-Encoding"})
    EXPECT_TRUE(Platform::IsBrowserControlledHeader(name)) << name;
  for (const char* name : {"Content-Type", "UnityVer", "Authorization", "X-Sign", "sign", "Accept"})
    EXPECT_FALSE(Platform::IsBrowserControlledHeader(name)) << name;
}

}  // namespace
