// The sandbox's reading of the wire forms, against vectors computed outside this code base
// (printf ... | base64 | md5sum / sha1sum, openssl enc, python's zlib).

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include "tools/sandbox/RequestReading.h"
#include "tools/sandbox/TestCards.h"
#include "tools/sandbox/WireCodec.h"

namespace {

using Korvane::Sandbox::WireCodec;
using Korvane::Sandbox::WireParam;

// Checks WireCodec's signatures, sealed bodies, helper scripts and zipped answers, and the small
// number, Base64, card and random-text helpers beside them. Most tests walk a table of inputs and
// compare each result with a fixed text or digest. The sealed sample is opened with its own key in
// one test and with wrong keys in the next. Sealed helpers differ on each call, so they have no
// fixed vector: the test undoes them with OpenHelper, which uses OpenSSL alone, so a mistake in
// the codec cannot cancel itself out.
struct SignatureCase {
  const char* name;
  std::vector<WireParam> params;
  const char* secret;
  const char* text;  // nullptr: not checked
  const char* digest;
};

TEST(SandboxWire, PayCenterSignatureMatchesHandComputedDigests) {
  // The first case shows the whole form. The pairs are put in key order, then key and value are
  // each Base64 encoded and joined with nothing between: a, 1 gives YQ==MQ== and b, x gives
  // Yg==eA==. An ampersand joins the pairs and also precedes the secret.
  const std::vector<SignatureCase> cases{
      {"two pairs", {{"b", "x"}, {"a", "1"}}, "S", "YQ==MQ==&Yg==eA==&S", "25e0b77d444fa41fe140177b3f5857a1"},
      {"launch",
       {{"nonce", "abcdefghij012345"},
        {"app_key", "sbx_testkey"},
        {"app_user_id", "12345"},
        {"app_order_id", "2024-3-7-1709800000000-123456-12345"},
        {"amount", "5"},
        {"callback_url", "http://"},
        {"currency", "USD"},
        {"timestamp", "1709800000"}},
       "0123456789abcdef0123456789abcdef",
       nullptr,
       "3bd94022d7726f22bd2e7459638856cb"},
      {"utf-8 value", {{"name", "Zo\xc3\xab"}}, "k", nullptr, "4feabbc792cfe017fcdd5b0f61483171"},
  };
  for (const auto& c : cases) {
    // Comparing a std::string with a null char pointer would be undefined, so cases without a text
    // must skip this check.
    if (c.text) {
      EXPECT_EQ(WireCodec::PayCenterSignatureText(c.params, c.secret), c.text) << c.name;
    }
    EXPECT_EQ(WireCodec::PayCenterSignature(c.params, c.secret), c.digest) << c.name;
  }
}

TEST(SandboxWire, BackendSignatureMatchesHandComputedDigests) {
  struct Case {
    const char* name;
    std::vector<WireParam> params;
    // Part of the input to the signature: the two picture cases have the same parameters and
    // differ in this flag alone, yet their digests differ.
    bool isGet;
    const char* digest;
  };
  // The second and last cases share one digest, which is how the table shows that a "file"
  // parameter adds nothing to the signed text.
  const std::vector<Case> cases{
      {"charge create", {{"name", "paypal"}, {"charge_id", "7"}, {"timestamp", "1709800000"}}, false,
       "dcc2ecf026c9e7ab32307f3c3021a4ff0a42e952"},
      {"no parameters but the time", {{"timestamp", "1709800000"}}, false, "59e35c279a596fad1de49d733893a967caffb380"},
      {"picture value in a GET", {{"x", "1&2"}, {"picture", "a&b"}, {"timestamp", "1"}}, true,
       "81958433106eec28a6e973b12fb0184f109ba6cd"},
      {"picture value in a POST", {{"x", "1&2"}, {"picture", "a&b"}, {"timestamp", "1"}}, false,
       "2ba08b667defcccc82481602be4ae7dfbf83c31a"},
      {"file part left out", {{"timestamp", "1709800000"}, {"file", "\x01\x02"}}, false,
       "59e35c279a596fad1de49d733893a967caffb380"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WireCodec::BackendSignature(c.params, c.isGet, "test-auth-key"), c.digest) << c.name;
  // A repeated key is signed as often as it came, in the order it came.
  EXPECT_EQ(WireCodec::BackendSignatureText({{"b", "3"}, {"a", "2"}, {"a", "1"}}, false, "k"), "a=2&a=1&b=3k");
  // Pairs are ordered by key alone, so a=2 stays ahead of a=1; ordering by value as well would
  // give another digest. The key "k" follows the last value directly, without the ampersand that
  // the pay center form has.
  EXPECT_EQ(WireCodec::BackendSignature({{"b", "3"}, {"a", "2"}, {"a", "1"}}, false, "k"),
            "8d6d974c14268af27ebb7f76ccbb869941a752cb");
}

// Sealed with openssl enc -aes-256-cbc (IV "fedcba9876543210" sent as the first block) and
// python's zlib.compress.
constexpr const char* kSealed =
    "eJwNyc0WQkAYANAHspCZHLWUiQzhnEZhZww15SfEF09fd3srjly6KMuNibf3nA7mURxEQiJZC9MmokZjVscq81CYqDnpHmhD1aosv8Mdod0F8olk9k"
    "orW5qvhgYzjF4whHguJBPWjEif+sqHT3EEncP8GDgEixc1xxcm5xvYRvFcLb4ao9WxtFQlBlLLsWD3Xa+/gbb7oXT+n07tJlGuV37yt8Cwv9ew5oZ6"
    "3puPH6bAQR0=";
// The signature in here is the digest of the "charge create" case above, made from the same three
// parameters, so the two must change together.
constexpr const char* kSealedInner =
    R"({"name":"paypal","charge_id":"7","timestamp":"1709800000","signature":"dcc2ecf026c9e7ab32307f3c3021a4ff0a42e952"})";

TEST(SandboxWire, SealedBodyOpensAndIsSignedAsComputedByHand) {
  std::string why;
  auto inner = WireCodec::OpenSealedBody(kSealed, "0123456789abcdef0123456789abcdef", why);
  ASSERT_TRUE(inner) << why;
  EXPECT_EQ(*inner, kSealedInner);
  // The envelope is signed over the sealed text as sent, together with the time, and not over the
  // JSON inside it.
  EXPECT_EQ(WireCodec::EnvelopeSignature(kSealed, "1709800000", "test-auth-key"),
            "44061595c684388c8458a33a372f888bad7ac84f");
}

TEST(SandboxWire, SealedBodyThatDoesNotOpenSaysWhy) {
  struct Case {
    std::string sealed;
    std::string key;
    const char* why;
  };
  // The cases fail at different layers. A blank and "!" stop the Base64 step; plain bytes pass it
  // but do not inflate; "short" inflates to five encoded bytes, less than the 16 that the IV
  // takes. A key of the right length but wrong value and a key of 25 characters instead of 32 are
  // reported alike.
  const std::vector<Case> cases{
      {kSealed, "fedcba9876543210fedcba9876543210", "does not open"},
      {"not base64!", "0123456789abcdef0123456789abcdef", "not Base64"},
      {WireCodec::Base64Encode("plain bytes, no zlib"), "0123456789abcdef0123456789abcdef", "not a zlib stream"},
      {WireCodec::ZipAnswer(WireCodec::Base64Encode("short")), "0123456789abcdef0123456789abcdef", "no cipher text"},
      {kSealed, "a key of the wrong length", "does not open"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(WireCodec::OpenSealedBody(c.sealed, c.key, why)) << c.why;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

// Opened the way the game's client does it, written here with OpenSSL directly.
std::optional<std::string> OpenHelper(const std::string& content, const std::string& secret) {
  // The content is the IV as plain characters, a '#', then the cipher text in Base64.
  auto hash = content.find('#');
  if (hash == std::string::npos) return std::nullopt;
  std::string iv = content.substr(0, hash);
  std::string cipher(content.size(), '\0');
  // EVP_DecodeBlock writes three bytes for every four characters and counts padding as zero bytes,
  // so its result can be up to two too long. A buffer as long as the content is always large
  // enough.
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(cipher.data()),
                          reinterpret_cast<const unsigned char*>(content.data() + hash + 1),
                          static_cast<int>(content.size() - hash - 1));
  if (n < 0) return std::nullopt;
  std::string b64 = content.substr(hash + 1);
  // For "YQ==" the last character that is not '=' is at 1, so pad is 4 - 1 - 1 = 2 and one of the
  // three decoded bytes stays. Left in, the extra bytes would break the block length.
  size_t pad = b64.size() - b64.find_last_not_of('=') - 1;
  cipher.resize(static_cast<size_t>(n) - pad);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // The spare block is there because DecryptUpdate may write up to one block more than it is
  // given.
  std::string out(cipher.size() + 16, '\0');
  int len = 0, total = 0;
  // The IV length is tested first because OpenSSL reads 16 bytes from the pointer whatever the
  // string holds. The secret must be 32 bytes for the same reason.
  bool ok = iv.size() == 16 &&
            EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(secret.data()),
                               reinterpret_cast<const unsigned char*>(iv.data())) == 1 &&
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                              reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size())) == 1;
  total = len;
  // The final call checks the padding, which is where a wrong key usually shows, and overwrites
  // len with its own count; hence the copy in total.
  ok = ok && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return std::nullopt;
  out.resize(static_cast<size_t>(total + len));
  return out;
}

TEST(SandboxWire, HelperScriptsOpenWithTheAppSecretOnly) {
  const std::string secret = "0123456789abcdef0123456789abcdef";
  const std::string script = "function all(){document.title='ok';}";
  auto sealed = WireCodec::SealHelper(script, secret);
  ASSERT_TRUE(sealed);
  auto plain = OpenHelper(*sealed, secret);
  ASSERT_TRUE(plain);
  EXPECT_EQ(WireCodec::Base64Decode(*plain).value_or(""), script) << "the plaintext is the Base64 of the script";
  EXPECT_NE(WireCodec::SealHelper(script, secret), sealed) << "a fresh IV every time";
  // Repeated because a bad helper that opened only now and then could slip past a single try.
  for (int i = 0; i < 40; ++i) {
    auto bad = WireCodec::SealHelperBadly(script, secret);
    ASSERT_TRUE(bad);
    EXPECT_FALSE(OpenHelper(*bad, secret)) << *bad;
  }
}

TEST(SandboxWire, ZippedAnswerIsBase64OfAZlibStream) {
  const std::string json = R"({"code":0,"data":{"order_id":"paypal_x"}})";
  auto stream = WireCodec::Base64Decode(WireCodec::ZipAnswer(json));
  ASSERT_TRUE(stream);
  std::string out(1024, '\0');
  // In: the room in the buffer. Out: the number of bytes written, to which the string is then cut.
  uLongf len = out.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(stream->data()),
                       stream->size()),
            Z_OK);
  out.resize(len);
  EXPECT_EQ(out, json);
  EXPECT_EQ(WireCodec::ZipAnswer(json).find('{'), std::string::npos) << "the client tells it apart by the brace";
}

TEST(SandboxWire, NumbersAreSignedInTheirShortestText) {
  // The shortest digits that read back as the same double. 0.10000000149011612 is the float 0.1
  // widened to double, so it must keep its digits and not become 0.1.
  const std::vector<std::pair<double, const char*>> cases{
      {5.0, "5"}, {0.1, "0.1"}, {2.5, "2.5"}, {0.10000000149011612, "0.10000000149011612"}, {-3.0, "-3"}, {99.99, "99.99"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(WireCodec::NumberText(value), text) << value;
}

TEST(SandboxWire, Base64IsStrict) {
  EXPECT_EQ(WireCodec::Base64Decode("YQ==").value_or("?"), "a");
  EXPECT_EQ(WireCodec::Base64Decode("5ZCN").value_or("?"), "\xe5\x90\x8d");
  EXPECT_EQ(WireCodec::Base64Decode("").value_or("?"), "");
  // In turn: a length that is not a multiple of four, a single character with too few bits for a
  // byte, padding in the middle, a character outside the alphabet, and data after padding.
  for (const char* bad : {"YQ=", "Y===", "YQ==YQ==", "Y@==", "YQ=a"}) EXPECT_FALSE(WireCodec::Base64Decode(bad)) << bad;
}

TEST(SandboxWire, TestCardsAreLuhnValidAndOtherNumbersAreChecked) {
  for (const auto& c : Korvane::Sandbox::TestCards::All())
    EXPECT_TRUE(Korvane::Sandbox::TestCards::LuhnValid(c.number)) << c.number;
  // "42424242" has a Luhn sum of 40 and would pass on the checksum alone; it is refused for its
  // length. The first number sums to 79, one short of a multiple of ten.
  for (const char* bad : {"4242424242424241", "42424242", "4242a24242424242", ""})
    EXPECT_FALSE(Korvane::Sandbox::TestCards::LuhnValid(bad)) << bad;
  EXPECT_EQ(Korvane::Sandbox::TestCards::OutcomeOf("4111111111111111"), Korvane::Sandbox::CardOutcome::Declined)
      << "a valid card that is not a test card is declined";
}

TEST(SandboxWire, RandomTextUsesItsAlphabet) {
  std::string a = WireCodec::RandomText(64), b = WireCodec::RandomText(64);
  EXPECT_EQ(a.size(), 64u);
  // With 36 characters in 64 places, two equal texts mean a broken generator and not chance.
  EXPECT_NE(a, b);
  for (char c : a) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << c;
}

// What the sandbox takes for text: strict UTF-8, and answers that quote it cut between characters.
TEST(SandboxWire, TextMustBeStrictUtf8) {
  struct Case {
    const char* name;
    std::string text;
    bool utf8;
  };
  const std::vector<Case> cases{
      {"ASCII", "order-1", true},
      {"two, three and four bytes", "Zo\xc3\xab \xe2\x82\xac \xf0\x9f\x8e\xb2", true},
      {"the last character there is", "\xf4\x8f\xbf\xbf", true},
      {"a byte that begins nothing", "a\xff", false},
      {"a continuation byte alone", "\x80", false},
      {"cut short", "\xe2\x82", false},
      {"an overlong slash", "\xc0\xaf", false},
      {"an overlong three bytes", "\xe0\x80\xaf", false},
      {"a surrogate", "\xed\xa0\x80", false},
      {"past U+10FFFF", "\xf4\x90\x80\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Korvane::Sandbox::IsUtf8(c.text), c.utf8) << c.name;
  EXPECT_EQ(Korvane::Sandbox::Clip(std::string(63, 'a') + "\xc3\xab-more"), std::string(63, 'a') + "...");
  EXPECT_EQ(Korvane::Sandbox::Clip("short"), "short");
}

}  // namespace
