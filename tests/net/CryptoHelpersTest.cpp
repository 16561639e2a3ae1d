/*
 * Checks the network helpers against published test vectors and against OpenSSL and zlib called
 * directly, so a mistake made alike in both directions of a helper still shows. Sealed text is
 * opened by OpenSslDecrypt and zipped text by zlib's own uncompress, and then the helper's reverse
 * call must agree. Tests that depend on engine time or the engine's generators first create an
 * Engine::TestWorld, and tests on logging create an Engine::LogCapture before the call they watch.
 * Random output is judged by length, range, alphabet and difference, not by fixed values.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cmath>
#include <ctime>
#include <set>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "net/AESTool.h"
#include "net/AESUtils.h"
#include "net/Base64.h"
#include "net/CultureConverter.h"
#include "net/DebugLog.h"
#include "net/HashUtils.h"
#include "net/HelperFuncs.h"
#include "net/RandomCenter.h"
#include "net/SecureRandom.h"
#include "engine/Random.h"
#include "net/ServerTimeTool.h"

namespace {

using NetWork::Base64;
using NetWork::HashUtils;
using NetWork::HelperFuncs;

// Decrypts AES-CBC/PKCS#7 with OpenSSL directly, as a receiver on the server side would.
std::string OpenSslDecrypt(const std::string& key, const std::string& iv, const std::string& cipher) {
  // The key length alone picks the cipher: 16 bytes give AES-128, 24 give AES-192, and everything
  // else falls through to AES-256, so the caller must pass 32 bytes in that last case.
  const EVP_CIPHER* c = key.size() == 16 ? EVP_aes_128_cbc() : key.size() == 24 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // EVP_DecryptUpdate may write up to one block more than its input length, hence the 16 spare
  // bytes.
  std::string out(cipher.size() + 16, '\0');
  int len = 0, total = 0;
  // The chain stops at the first step that fails, so Update does not run on a context that Init
  // refused. The context is still freed below on either outcome.
  bool ok =
      EVP_DecryptInit_ex(ctx, c, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                         reinterpret_cast<const unsigned char*>(iv.data())) == 1 &&
      EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                        reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size())) == 1;
  total = len;
  // Final checks and strips the PKCS#7 padding and writes behind the bytes that Update produced. A
  // wrong key or IV usually shows up here as a padding error.
  ok = ok && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
  EVP_CIPHER_CTX_free(ctx);
  // A marker text comes back in place of an exception, so a failed decryption appears as a
  // readable mismatch in the EXPECT_EQ of the caller.
  if (!ok) return "<decrypt failed>";
  out.resize(static_cast<size_t>(total + len));
  return out;
}

TEST(HashUtils, StandardVectors) {
  struct Case {
    const char* in;
    const char* sha1;
    const char* md5;
  };
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d", "900150983cd24fb0d6963f7d28e17f72"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
       "8215ef0796a20bcaaae116d3876c664a"},
      {"message digest", "c12252ceda8be8994d5fa0290a47231c1d16aae3", "f96b697d7cb7938d525a2f31aaf161d0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HashUtils::Sha1Hex(c.in), c.sha1) << c.in;
    EXPECT_EQ(HashUtils::Md5Hex(c.in), c.md5) << c.in;
  }
}

TEST(Base64, RfcVectorsBothWays) {
  // The lengths 0 to 6 pass through each remainder modulo 3, and so through two, one and no
  // padding characters.
  const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                       {"f", "Zg=="},
                                                       {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},
                                                       {"foob", "Zm9vYg=="},
                                                       {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"}};
  // Decode is compared with a filled optional, so the empty text must decode to an empty string
  // and not to the "no value" that marks bad input.
  for (auto [plain, coded] : cases) {
    EXPECT_EQ(Base64::Encode(plain), coded);
    EXPECT_EQ(Base64::Decode(coded), std::optional<std::string>(plain));
  }
  // The explicit length keeps the trailing zero byte, which a plain literal would lose. The bytes
  // FF FE 00 split into the six-bit values 63, 63, 56 and 0, which are '/', '/', '4' and 'A'.
  EXPECT_EQ(Base64::Encode(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(Base64, RejectsTextThatIsNotBase64) {
  // The inputs are, in order: a length that is no multiple of four, a foreign character, a lone
  // digit that carries just six bits, padding in the middle, padding at the front, and a byte
  // beyond ASCII.
  for (const char* bad : {"Zg=", "Zm9v!", "Z===", "Zg==Zg==", "=Zg=", "Zm9v\x80"})
    EXPECT_FALSE(Base64::Decode(bad)) << bad;
}

TEST(AESUtils, FirstBlockIsTheIvOfTheRest) {
  const std::string body = R"({"charge_id":"7","signature":"abc"})";
  // One key for each AES size: 16, 24 and 32 bytes.
  for (std::string key : {std::string(16, 'k'), std::string("0123456789abcdef01234567"), std::string(32, 'z')}) {
    auto sealed = NetWork::AESUtils::AESEncrypt(key, body);
    ASSERT_TRUE(sealed);
    auto bytes = Base64::Decode(*sealed);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size() % 16, 0u);
    // The smallest result is the 16-byte IV plus one cipher block. The 35-byte body here pads to
    // 48 bytes, so the sealed form has 64.
    ASSERT_GE(bytes->size(), 32u);
    EXPECT_EQ(OpenSslDecrypt(key, bytes->substr(0, 16), bytes->substr(16)), body) << key.size();
    EXPECT_EQ(NetWork::AESUtils::AESDecrypt(key, *sealed), std::optional<std::string>(body));
  }
}

TEST(AESUtils, EqualBodiesSealDifferently) {
  const std::string key(16, 'k');
  auto a = NetWork::AESUtils::AESEncrypt(key, "same");
  auto b = NetWork::AESUtils::AESEncrypt(key, "same");
  ASSERT_TRUE(a && b);
  // The first 16 decoded bytes are the IV. If it repeated under one key, equal bodies would give
  // equal texts and reveal that they are equal.
  EXPECT_NE(Base64::Decode(*a)->substr(0, 16), Base64::Decode(*b)->substr(0, 16));
  EXPECT_NE(*a, *b);
}

TEST(AESUtils, BadKeyFailsWithALogLineThatHoldsNoKey) {
  Engine::LogCapture log;
  // Eleven characters fit none of the AES key sizes, so the call has to fail, and the log must say
  // so without quoting the key.
  EXPECT_FALSE(NetWork::AESUtils::AESEncrypt("tooshortkey", "x"));
  EXPECT_TRUE(log.Contains("AESEncrypt fail"));
  EXPECT_FALSE(log.Contains("tooshortkey"));
  // The key is valid here, so the refusal can come only from the text.
  EXPECT_FALSE(NetWork::AESUtils::AESDecrypt(std::string(16, 'k'), "not base64!"));
}

TEST(AESTool, EncryptsUnderTheGivenIvAndDeciphersBack) {
  NetWork::AESTool aes("0123456789abcdef", "fedcba9876543210");
  std::string coded = aes.Encrypt("window.pay();");
  auto bytes = Base64::Decode(coded);
  ASSERT_TRUE(bytes);
  // Unlike AESUtils, the IV is not put in front of the cipher text: all decoded bytes go to
  // OpenSSL and the IV is passed separately.
  EXPECT_EQ(OpenSslDecrypt("0123456789abcdef", "fedcba9876543210", *bytes), "window.pay();");
  EXPECT_EQ(aes.Decipher(coded), std::optional<std::string>("window.pay();"));
  NetWork::AESTool wrongIv("0123456789abcdef", "short");
  // A five-byte IV is refused in two forms: Encrypt answers with an empty string, Decipher with an
  // empty optional.
  EXPECT_EQ(wrongIv.Encrypt("x"), "");
  EXPECT_FALSE(wrongIv.Decipher(coded));
}

TEST(Zip, CompressWritesAZlibStreamThatZlibItselfReads) {
  const std::string text = std::string(200, 'a') + "{\"code\":0}";
  Engine::LogCapture log;
  std::string coded = HelperFuncs::ZipCompress(text);
  auto stream = Base64::Decode(coded);
  ASSERT_TRUE(stream);
  // A zlib stream has a two-byte header and a four-byte checksum, so six bytes are the least it
  // can have even before its data.
  ASSERT_GE(stream->size(), 6u);
  // The cast matters because char may be signed, and 0x9C in the next check would then compare as
  // a negative number.
  EXPECT_EQ(static_cast<unsigned char>((*stream)[0]), 0x78);
  EXPECT_EQ(static_cast<unsigned char>((*stream)[1]), 0x9C);  // default level
  EXPECT_TRUE(log.Contains("ZipCompress compressedData.Length = " + std::to_string(stream->size())));
  std::string back(text.size(), '\0');
  // len goes in as the room available and comes back as the size written.
  uLongf len = back.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &len, reinterpret_cast<const Bytef*>(stream->data()),
                       stream->size()),
            Z_OK);
  EXPECT_EQ(back.substr(0, len), text);
  // Empty text stays empty and does not become the Base64 of an empty zlib stream.
  EXPECT_EQ(HelperFuncs::ZipCompress(""), "");
}

TEST(Zip, DecompressReadsZlibStreamsAndRefusesEverythingElse) {
  const std::string text = "{\"code\":0,\"message\":\"ok\"}";
  std::string stream(compressBound(text.size()), '\0');
  uLongf len = stream.size();
  ASSERT_EQ(
      compress(reinterpret_cast<Bytef*>(stream.data()), &len, reinterpret_cast<const Bytef*>(text.data()), text.size()),
      Z_OK);
  stream.resize(len);
  EXPECT_EQ(HelperFuncs::ZipDecompress(Base64::Encode(stream)), text);
  EXPECT_EQ(HelperFuncs::ZipDecompress(""), "");

  // Each text fails at a later stage: the Base64 decoding, the zlib header, and the end of a
  // stream that has lost its four checksum bytes and two bytes before them.
  const std::string bad[] = {"this is not base64!", Base64::Encode("plain text, no zlib"),
                             Base64::Encode(stream.substr(0, stream.size() - 6))};
  for (const auto& b : bad) {
    // A fresh capture for each text keeps an earlier failure line from satisfying the check below.
    Engine::LogCapture log;
    EXPECT_EQ(HelperFuncs::ZipDecompress(b), "") << b;
    EXPECT_TRUE(log.Contains("ZipDecompress fail ")) << b;
  }
}

TEST(ServerTimeTool, RoundsHalfToEven) {
  // Ties go to the even neighbour: 10.5 gives 10 but 11.5 gives 12, and -1.5 gives -2. Values just
  // off the tie, such as 2.4999 and 2.5001, go to the nearest number.
  const std::pair<double, int32_t> cases[] = {{10.5, 10}, {11.5, 12},  {0.5, 0},    {-0.5, 0},
                                              {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {1700000000.5, 1700000000}};
  for (auto [in, out] : cases) EXPECT_EQ(NetWork::ServerTimeTool::ToInt32(in), out) << in;
}

TEST(ServerTimeTool, AdvancesWithRealTimeAndIgnoresBadSettings) {
  Engine::TestWorld world;
  // The value is static and outlives a test, so it is cleared before the first Set.
  NetWork::ServerTimeTool::serverTimeSpanSeconds = 0;
  NetWork::ServerTimeTool::Set(1000.0);
  world.Step(2.0f);
  EXPECT_NEAR(NetWork::ServerTimeTool::ServerTimeSpanSeconds(), 1002.0, 1e-3);
  EXPECT_EQ(NetWork::ServerTimeTool::ServerTimeSpanSecondsInt32(), 1002);
  // Zero and negative values are ignored, and so is 1000, which is positive but lies behind the
  // 1002 the clock has reached.
  for (double ignored : {0.0, -5.0, 1000.0}) {
    NetWork::ServerTimeTool::Set(ignored);
    EXPECT_NEAR(NetWork::ServerTimeTool::ServerTimeSpanSeconds(), 1002.0, 1e-3) << ignored;
  }
  NetWork::ServerTimeTool::Set(5000.0);
  EXPECT_NEAR(NetWork::ServerTimeTool::ServerTimeSpanSeconds(), 5000.0, 1e-3);
}

TEST(AutoDoubleCash, PriceTexts) {
  // Part cents round up, so 1.001 becomes 1.01, but a tiny excess is dropped: 1.00001 stays 1
  // while 1.00011 becomes 1.01. Trailing zeros go too, as in 19.9.
  const std::pair<double, const char*> cases[] = {{10, "10"},     {9.5, "9.5"},    {9.99, "9.99"}, {0.05, "0.05"},
                                                  {1.999, "2"},   {1.001, "1.01"}, {1.00001, "1"}, {1.00011, "1.01"},
                                                  {4.99, "4.99"}, {19.9, "19.9"},  {0, "0"},       {99.999999, "100"}};
  for (auto [in, out] : cases) EXPECT_EQ(HelperFuncs::AutoDoubleCash(in), out) << in;
}

TEST(HelperFuncs, OrderIdStartsWithTheLocalDateAndEndsWithTheUser) {
  Engine::TestWorld world;
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 7;
  tm.tm_hour = 12;
  // With -1 mktime works out daylight saving itself. It also fills in tm_gmtoff, which the last
  // check of this test reads.
  tm.tm_isdst = -1;
  auto at = std::chrono::system_clock::from_time_t(std::mktime(&tm));
  std::string id = HelperFuncs::GenerateOrderIdAt(42, at);
  // Month and day carry no leading zero. The prefix is nine characters long, which is where the
  // substr below starts.
  ASSERT_EQ(id.rfind("2024-3-7-", 0), 0u) << id;
  std::string rest = id.substr(9);
  std::string stamp = rest.substr(0, rest.find('-'));
  EXPECT_EQ(stamp, HelperFuncs::GetTimeStampAt(at));
  std::string tail = rest.substr(stamp.size() + 1);
  int rnd = std::stoi(tail.substr(0, tail.find('-')));
  EXPECT_GE(rnd, 100000);
  EXPECT_LT(rnd, 1000000);
  EXPECT_EQ(tail.substr(tail.find('-') + 1), "42");
  // Local time counted as UTC: the stamp is the UTC milliseconds moved by the zone's offset.
  long long utcMs = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
  // tm_gmtoff is in seconds east of UTC: at UTC+8 it is 28800, so the stamp runs 28,800,000 ms
  // ahead.
  EXPECT_EQ(std::stoll(stamp) - utcMs, static_cast<long long>(tm.tm_gmtoff) * 1000);
}

TEST(HelperFuncs, RandomIdsComeFromTheTable) {
  Engine::TestWorld world;
  std::string ids = HelperFuncs::CreateRandomIds(64);
  EXPECT_EQ(ids.size(), 64u);
  for (char c : ids) EXPECT_NE(HelperFuncs::DistinctIdTable.find(c), std::string_view::npos) << c;
  EXPECT_NE(HelperFuncs::CreateRandomIds(32), HelperFuncs::CreateRandomIds(32));
}

// Two starts whose engine generators begin alike (every world starts from one seed) still get
// different order ids and session ids: those come from the system's secure source.
TEST(HelperFuncs, OrderIdsAndSessionIdsDoNotRepeatAcrossStarts) {
  auto at = std::chrono::system_clock::from_time_t(1700000000);
  std::string ids[2], sessions[2];
  for (int start = 0; start < 2; ++start) {
    Engine::TestWorld world;
    // Both generators are put back to the same state at each start, so ids drawn from them would
    // come out equal.
    Engine::Random::InitState(1234);
    NetWork::RandomCenter::Instance().InitState(1234);
    ids[start] = HelperFuncs::GenerateOrderIdAt(42, at);
    sessions[start] = HelperFuncs::CreateRandomIds(32);
  }
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(sessions[0], sessions[1]);
}

TEST(SecureRandom, StaysInItsRangeAndAlphabet) {
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = NetWork::SecureRandom::Range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);
    seen.insert(v);
  }
  // The upper bound is exclusive, so Range(3, 7) yields 3, 4, 5 and 6. With 2000 draws the chance
  // of missing one of them is negligible.
  EXPECT_EQ(seen.size(), 4u) << "every value is drawn";
  // An empty range returns its bound.
  EXPECT_EQ(NetWork::SecureRandom::Range(5, 5), 5);
  std::string text = NetWork::SecureRandom::Text(200, "ab");
  EXPECT_EQ(text.size(), 200u);
  EXPECT_EQ(text.find_first_not_of("ab"), std::string::npos);
  EXPECT_NE(text.find('a'), std::string::npos);
  EXPECT_NE(text.find('b'), std::string::npos);
}

TEST(RandomCenter, RandomListsAreDistinctOrTheWholeRange) {
  Engine::TestWorld world;
  auto& rc = NetWork::RandomCenter::Instance();
  EXPECT_EQ(&rc, &NetWork::RandomCenter::Instance());
  auto list = rc.GetRandomList(0, 100, 10);
  EXPECT_EQ(list.size(), 10u);
  EXPECT_EQ(std::set<int>(list.begin(), list.end()).size(), 10u);
  for (int v : list) EXPECT_TRUE(v >= 0 && v < 100);
  // When the count reaches or exceeds the size of the range, the whole range comes back in
  // ascending order, so asking for 10 out of 4 values yields 4.
  EXPECT_EQ(rc.GetRandomList(3, 7, 4), (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(rc.GetRandomList(3, 7, 10), (std::vector<int>{3, 4, 5, 6}));
  for (int i = 0; i < 200; ++i) {
    int v = rc.GetIntRange(10000, 50000);
    EXPECT_TRUE(v >= 10000 && v < 50000);
  }
}

TEST(CultureConverter, PeriodIsTheDecimalSeparator) {
  EXPECT_EQ(NetWork::CultureConverter::ToDouble("1.5"), std::optional<double>(1.5));
  EXPECT_EQ(NetWork::CultureConverter::ToDouble(" -2.25 "), std::optional<double>(-2.25));
  EXPECT_EQ(NetWork::CultureConverter::ToSingle("0.5"), std::optional<float>(0.5f));
  // A comma is refused outright, not read as 1 or 15.
  EXPECT_FALSE(NetWork::CultureConverter::ToDouble("1,5"));
  EXPECT_FALSE(NetWork::CultureConverter::ToDouble(""));
  EXPECT_EQ(NetWork::CultureConverter::ToString(0.1), "0.1");
}

TEST(DebugLog, ColourHelpersWrapTheText) {
  Engine::LogCapture log;
  NetWork::DebugLog::Red("a");
  NetWork::DebugLog::Grey("b");
  HelperFuncs::ShowNotification("c");
  EXPECT_TRUE(log.Contains("<color=red>a</color>"));
  EXPECT_TRUE(log.Contains("<color=grey>b</color>"));
  EXPECT_TRUE(log.Contains("<color=yellow>ShowNotification = c</color>"));
}

}  // namespace
