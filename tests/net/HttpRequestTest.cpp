/*
 * Pins the exact text a request signs and sends, so that a change in order, encoding or number
 * format shows up as a failing string comparison. Parameters gathered on a request go through
 * SetFormFields, or through BuildHttpRequest for a GET query, a JSON body or an encrypted
 * envelope. Each route adds a timestamp and a SHA-1 signature made with the secret in BackendKeys.
 * The fixture fixes the server clock first, since the timestamp is part of the signed text. The
 * last two tests sign nothing and run without it.
 */
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "net/AESUtils.h"
#include "net/Base64.h"
#include "net/ChargeCreateRequest.h"
#include "net/ChargeWebviewCommitRequest.h"
#include "net/CraeteOrderPayCRequest.h"
#include "net/HashUtils.h"
#include "net/HelperFuncs.h"
#include "net/HttpRequest.h"
#include "net/KYCOptionalGetRewardRequest.h"
#include "net/QueryOrderPayCRequest.h"
#include "net/ServerTimeTool.h"

namespace {

using NetWork::BackendKeys;
using NetWork::HashUtils;
using NetWork::HttpRequest;

constexpr int32_t kNow = 1700000000;
const std::string kT = std::to_string(kNow);

class HttpRequestWire : public ::testing::Test {
 protected:
  // Both clock values are static and outlive a test, so they are set again before each one.
  // Otherwise the 50 seconds added in RetriesKeepTheFirstTimestamp would leak into later
  // signatures.
  void SetUp() override {
    NetWork::ServerTimeTool::serverTimeSpanSeconds = kNow;
    NetWork::ServerTimeTool::realtimeSinceStartup = NetWork::ServerTimeTool::Now();
    keys.authKey = "s3cr3t";
  }
  BackendKeys keys;
};

// Flattens form fields to name and value pairs, keeping their order, so that one comparison checks
// content and sequence together.
std::vector<std::pair<std::string, std::string>> Fields(const std::vector<Platform::HttpFormField>& f) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& x : f) out.emplace_back(x.name, x.value);
  return out;
}

TEST_F(HttpRequestWire, SignatureSortsKeysAndAppendsTheSecret) {
  NetWork::ChargeCreateRequest r("", "paypal", 7);
  EXPECT_EQ(r.api, "charge/create/");
  auto fields = r.SetFormFields(keys);
  // The signed text sorts by key, so charge_id precedes name although name was added first. The
  // secret follows the last value with no separator.
  EXPECT_EQ(r.signature, "charge_id=7&name=paypal&timestamp=" + kT + "s3cr3t");
  EXPECT_EQ(r.signatured, HashUtils::Sha1Hex(r.signature));
  EXPECT_EQ(r.signatured.size(), 40u);
  // Sent in insertion order, the automatic timestamp after the caller's fields, signature last.
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(Fields(fields),
            (std::vector<P>{{"name", "paypal"}, {"charge_id", "7"}, {"timestamp", kT}, {"signature", r.signatured}}));
}

TEST_F(HttpRequestWire, RequestWithoutParametersStillCarriesTimestampAndSignature) {
  HttpRequest r;
  r.api = "charge/mall";
  auto fields = r.SetFormFields(keys);
  EXPECT_EQ(r.signature, "timestamp=" + kT + "s3cr3t");
  // ASSERT stops the test here on a wrong count, before the indexing below could run past the end.
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].name, "timestamp");
  EXPECT_EQ(fields[1].name, "signature");
}

// An ordinary value is signed raw and escaped only in the URL: "a&b c" is signed as it is and sent
// as a%26b%20c. For picture_url the escaped form x%26y is what gets signed, and it must not be
// escaped a second time in the URL, which would give x%2526y.
TEST_F(HttpRequestWire, GetQueryEncodesValuesWhileTheSignatureKeepsThemExceptPictures) {
  HttpRequest r;
  r.api = "user/info";
  r.isGet = true;
  r.AddParam("note", "a&b c");
  r.AddParam("picture_url", "x&y");
  auto built = r.BuildHttpRequest("http://127.0.0.1:9/api", keys);
  ASSERT_TRUE(built);
  EXPECT_EQ(r.signature, "note=a&b c&picture_url=x%26y&timestamp=" + kT + "s3cr3t");
  EXPECT_EQ(built->url, "http://127.0.0.1:9/api/user/info?signature=" + r.signatured +
                            "&note=a%26b%20c&picture_url=x%26y&timestamp=" + kT);
  EXPECT_EQ(built->method, Platform::HttpMethod::Get);
}

// The integer 7 and the timestamp are both written as quoted strings, in insertion order with the
// signature last. The body therefore carries the same texts that were signed.
TEST_F(HttpRequestWire, JsonBodyWritesEveryValueAsText) {
  NetWork::ChargeCreateRequest r("", "paypal", 7);
  r.useRawData = true;
  auto built = r.BuildHttpRequest("http://127.0.0.1:9/api", keys);
  ASSERT_TRUE(built);
  EXPECT_TRUE(built->hasRawBody);
  EXPECT_EQ(built->rawBody,
            R"({"name":"paypal","charge_id":"7","timestamp":")" + kT + R"(","signature":")" + r.signatured + "\"}");
  ASSERT_EQ(built->headers.size(), 1u);
  EXPECT_EQ(built->headers[0], (std::pair<std::string, std::string>{"Content-Type", "application/json"}));
  EXPECT_EQ(built->url, "http://127.0.0.1:9/api/charge/create/");
}

TEST_F(HttpRequestWire, ValueTextsFollowTheirTypes) {
  HttpRequest r;
  r.AddParam("d", 1.5);
  r.AddParam("f", 0.25f);
  r.AddParam("b", true);
  // 9000000000 does not fit in 32 bits, so a narrowing conversion on the way to text would change
  // the signature.
  r.AddParam("l", int64_t{9000000000});
  r.AddParam("u", 7u);
  r.SetFormFields(keys);
  // Booleans are written with a capital, as True. The automatic timestamp is sorted in among the
  // caller's keys, here between l and u.
  EXPECT_EQ(r.signature, "b=True&d=1.5&f=0.25&l=9000000000&timestamp=" + kT + "&u=7s3cr3t");
}

TEST_F(HttpRequestWire, EmptyKeysAndAbsentValuesAreLeftOutWithALogLine) {
  HttpRequest r;
  r.api = "x/y";
  r.AddParam("", "v");
  // A default-constructed ParamValue stands for an absent value, which is dropped from both the
  // fields and the signed text.
  r.AddParam("gone", NetWork::ParamValue{});
  r.AddParam("kept", "k");
  Engine::LogCapture log;
  auto fields = r.SetFormFields(keys);
  EXPECT_TRUE(log.Contains("HttpRequest WWWForm 错误 api=x/y error:Key=null"));
  EXPECT_TRUE(log.Contains("HttpRequest WWWForm 错误 api=x/y error:Value=null"));
  EXPECT_EQ(fields.size(), 3u);  // kept, timestamp, signature
  EXPECT_EQ(r.signature.find("gone"), std::string::npos);

  // The JSON route skips absent values too but logs under its own label, GenPostData, so it needs
  // a separate check.
  HttpRequest j;
  j.api = "x/z";
  j.AddParam("gone", NetWork::ParamValue{});
  Engine::LogCapture log2;
  EXPECT_EQ(j.GenPostJsonData(keys).find("gone"), std::string::npos);
  EXPECT_TRUE(log2.Contains("HttpRequest GenPostData 错误 api=x/z error:Value=null"));
}

TEST_F(HttpRequestWire, SignatureIsNeverLogged) {
  NetWork::ChargeCreateRequest r("", "paypal", 7);
  Engine::LogCapture log;
  r.SetFormFields(keys);
  // Shows that the call did log something, so the next check cannot pass merely on an empty log.
  // Searching for the secret also catches the whole signing text, which ends with it.
  EXPECT_TRUE(log.Contains("charge/create/"));
  EXPECT_FALSE(log.Contains("s3cr3t"));
}

TEST_F(HttpRequestWire, RetriesKeepTheFirstTimestamp) {
  HttpRequest r;
  r.AddParam("a", 1);
  r.SetFormFields(keys);
  std::string first = r.signature;
  // The server clock moves on by 50 seconds, yet signing the same object again must reuse the
  // stored timestamp and give an identical text.
  NetWork::ServerTimeTool::serverTimeSpanSeconds = kNow + 50;
  r.SetFormFields(keys);
  EXPECT_EQ(r.signature, first);
  EXPECT_EQ(r.GetParamTimeStamp(), kNow);

  HttpRequest fixed;
  // A timestamp set before the first signing takes the place of the server clock altogether.
  fixed.SetNotUpdateTimestamp(12345);
  fixed.SetFormFields(keys);
  EXPECT_EQ(fixed.signature, "timestamp=12345s3cr3t");
}

TEST_F(HttpRequestWire, FilePartIsSentButNotSigned) {
  HttpRequest r;
  r.AddParam("a", 1);
  // The explicit length keeps the data independent of any terminator. The part lands between the
  // timestamp and the signature, while the signed text covers only a and timestamp.
  r.AddFile(std::string("\x01\x02", 2));
  auto fields = r.SetFormFields(keys);
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[2].name, "file");
  EXPECT_TRUE(fields[2].isBinary);
  EXPECT_EQ(fields[3].name, "signature");
  EXPECT_EQ(r.signature, "a=1&timestamp=" + kT + "s3cr3t");
}

// Encryption takes effect only when the keys have it switched on and the request asked for it.
// Each half of the test leaves one of the two out and expects readable JSON.
TEST_F(HttpRequestWire, EncryptionNeedsBothSwitches) {
  keys.messageEncryptKey = "0123456789abcdef";
  NetWork::ChargeCreateRequest r("", "paypal", 7);
  r.UseEncrypt();
  EXPECT_TRUE(r.useRawData);
  auto plain = r.BuildHttpRequest("http://127.0.0.1:9/api", keys);
  ASSERT_TRUE(plain);
  EXPECT_NE(plain->rawBody.find("\"name\":\"paypal\""), std::string::npos) << "switch off: plain body";

  keys.isOpenMessageEncrypt = true;
  NetWork::ChargeCreateRequest notAsked("", "paypal", 7);
  notAsked.useRawData = true;
  EXPECT_NE(notAsked.BuildHttpRequest("http://127.0.0.1:9/api", keys)->rawBody.find("paypal"), std::string::npos);
}

TEST_F(HttpRequestWire, EnvelopeOpensWithTheKeyAndCarriesItsOwnSignature) {
  keys.isOpenMessageEncrypt = true;
  keys.messageEncryptKey = "0123456789abcdef";
  NetWork::ChargeCreateRequest r("", "paypal", 7);
  r.UseEncrypt();
  auto built = r.BuildHttpRequest("http://127.0.0.1:9/api", keys);
  ASSERT_TRUE(built);
  // ordered_json keeps the keys as they were written; plain nlohmann::json would sort signature
  // before timestamp and hide the real order.
  auto env = nlohmann::ordered_json::parse(built->rawBody);
  std::vector<std::string> keysInOrder;
  for (auto& [k, v] : env.items()) keysInOrder.push_back(k);
  EXPECT_EQ(keysInOrder, (std::vector<std::string>{"encrypted", "timestamp", "signature"}));
  // The envelope's timestamp is a JSON number, unlike the quoted one in a plain body, though it is
  // signed as the same decimal text.
  ASSERT_TRUE(env["timestamp"].is_number_integer());
  EXPECT_EQ(env["timestamp"].get<int64_t>(), kNow);
  std::string e = env["encrypted"].get<std::string>();
  EXPECT_EQ(env["signature"].get<std::string>(), HashUtils::Sha1Hex("encrypted=" + e + "&timestamp=" + kT + "s3cr3t"));
  // Opening reverses sealing: the compression layer comes off first, then AES. The inner body
  // still holds its own signature, separate from the one over the envelope.
  std::string sealed = NetWork::HelperFuncs::ZipDecompress(e);
  auto inner = NetWork::AESUtils::AESDecrypt(keys.messageEncryptKey, sealed);
  ASSERT_TRUE(inner);
  auto body = nlohmann::json::parse(*inner);
  EXPECT_EQ(body["name"], "paypal");
  EXPECT_EQ(body["charge_id"], "7");
  EXPECT_EQ(body["signature"], r.signatured);
}

TEST_F(HttpRequestWire, EnvelopeThatCannotBeSealedIsNotSent) {
  keys.isOpenMessageEncrypt = true;
  // AES keys are 16, 24 or 32 bytes, so this one cannot be used. The build must yield nothing
  // rather than fall back to a readable body.
  keys.messageEncryptKey = "bad";
  NetWork::ChargeCreateRequest r("", "paypal", 7);
  r.UseEncrypt();
  Engine::LogCapture log;
  EXPECT_FALSE(r.BuildHttpRequest("http://127.0.0.1:9/api", keys));
}

TEST_F(HttpRequestWire, MessageRecordsFixPathsParametersAndDefaults) {
  // Empty optional arguments are left out of the request entirely, not sent as empty values.
  NetWork::ChargeWebviewCommitRequest bare("o-1", "", "");
  bare.SetFormFields(keys);
  EXPECT_EQ(bare.api, "charge/webview/commit");
  EXPECT_EQ(bare.signature, "order_id=o-1&timestamp=" + kT + "s3cr3t");
  EXPECT_EQ(bare.repeat, 5);
  EXPECT_EQ(bare.repeatSpace, 0);
  EXPECT_EQ(bare.timeout, 150);
  EXPECT_TRUE(bare.CallOnceWhenError);

  NetWork::ChargeWebviewCommitRequest full("o-1", "https://end", "a=1");
  full.SetFormFields(keys);
  EXPECT_EQ(full.signature, "end_url=https://end&order_id=o-1&timestamp=" + kT + "&url_params=a=1s3cr3t");

  NetWork::QueryOrderPayCRequest q("A1");
  EXPECT_EQ(q.api, "payment/query");
  EXPECT_EQ(q.repeat, 3);
  EXPECT_EQ(q.timeout, 60);
  EXPECT_TRUE(q.CallOnceWhenError);

  NetWork::CraeteOrderPayCRequest c("paypal", 3, 1);
  ASSERT_EQ(c.Params.size(), 4u);
  EXPECT_EQ(c.Params[3].key, "session_id");
  // The session id is checked by its length of 32 characters only, not by its content.
  EXPECT_EQ(c.Params[3].Text().size(), 32u);

  NetWork::KYCOptionalGetRewardRequest k("L1");
  EXPECT_EQ(k.api, "kyc/reward");
  EXPECT_EQ(k.repeat, 3);
  EXPECT_EQ(k.repeatSpace, 1.0f);
}

// Offsets are in seconds and the fraction is cut off: 19800 / 3600 = 5.5 gives 5, and -12600 /
// 3600 = -3.5 gives -3, where rounding down would give -4.
TEST(HttpRequestTimezone, WholeHoursTowardZero) {
  const std::pair<long, const char*> cases[] = {{0, "0"},     {8 * 3600, "8"}, {-5 * 3600, "-5"},
                                                {19800, "5"}, {-12600, "-3"},  {45 * 60, "0"}};
  for (auto [offset, text] : cases) EXPECT_EQ(HttpRequest::TimezoneOf(offset), text) << offset;
}

TEST(HttpRequestTimezone, LoginParametersComeInOrder) {
  HttpRequest r;
  r.AddLoginParams("d-1");
  ASSERT_EQ(r.Params.size(), 3u);
  EXPECT_EQ(r.Params[0].key, "timezone");
  // Compared with Timezone() rather than a literal, because the result depends on the machine
  // running the test.
  EXPECT_EQ(r.Params[0].Text(), HttpRequest::Timezone());
  EXPECT_EQ(r.Params[1].key, "language");
  EXPECT_EQ(r.Params[2].Text(), "d-1");
  // Asking for compression sets the flag and also appends a gz_compress parameter, so it must
  // happen before the request is signed for that parameter to be covered.
  r.UseGZipCompress();
  EXPECT_TRUE(r.zip);
  EXPECT_EQ(r.Params.back().key, "gz_compress");
  EXPECT_EQ(r.Params.back().value, NetWork::ParamValue(1));
}

}  // namespace
