/*
 * Helpers for the payment code: zlib-compressed text in Base64, timestamps and order ids,
 * percent-encoding and cash text. Compression and decompression undo each other, and both return
 * empty text on failure, just as they do for empty input. The functions ending in At take the
 * moment as an argument; their short forms pass the current time.
 */
#include "net/HelperFuncs.h"

#include <fmt/format.h>
#include <sys/utsname.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "engine/Debug.h"
#include "net/Base64.h"
#include "net/DebugLog.h"
#include "net/SecureRandom.h"
#include "pay/FunctionDefine.h"

namespace NetWork {

namespace {
std::tm LocalTime(std::chrono::system_clock::time_point t) {
  std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&secs, &tm);
  return tm;
}
}  // namespace

std::string HelperFuncs::ZipCompress(std::string_view text) {
  if (text.empty()) return {};
  // The bound is the worst case, so the buffer cannot be too small; compress2 then overwrites size
  // with the length really written.
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                static_cast<uLong>(text.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return {};
  out.resize(size);
  Engine::Debug::Log("ZipCompress compressedData.Length = {0}", out.size());
  return Base64::Encode(out);
}

std::string HelperFuncs::ZipDecompress(std::string_view text) {
  if (text.empty()) return {};
  auto bytes = Base64::Decode(text);
  if (!bytes) {
    DebugLog::LogError("ZipDecompress fail not a Base64 text");
    return {};
  }
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) {
    DebugLog::LogError("ZipDecompress fail inflateInit");
    return {};
  }
  zs.next_in = reinterpret_cast<Bytef*>(bytes->data());
  zs.avail_in = static_cast<uInt>(bytes->size());
  std::string out;
  char buf[16384];
  int rc = Z_OK;
  // Each pass refills buf from the start. Only Z_STREAM_END counts as success, and output gathered
  // before a failure is dropped.
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buf, sizeof buf - zs.avail_out);
    // Checked after each chunk, so a small input that inflates enormously stops at most one buffer
    // past the limit.
    if (out.size() > kMaxInflatedBytes) {
      rc = Z_MEM_ERROR;
      break;
    }
    // A full output buffer may mean more is pending inside zlib, so only spare room with no input
    // left proves the stream was cut short.
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
      rc = Z_BUF_ERROR;  // input ended before the stream did
      break;
    }
  }
  std::string why = zs.msg ? zs.msg : (rc == Z_MEM_ERROR ? "inflated text too large" : "truncated stream");
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) {
    DebugLog::LogError("ZipDecompress fail " + why);
    return {};
  }
  return out;
}

std::string HelperFuncs::StringToBase64String(std::string_view text) { return Base64::Encode(text); }
std::string HelperFuncs::Base64StringToString(std::string_view text) { return Base64::Decode(text).value_or(""); }

int HelperFuncs::GetUserId() {
  auto fd = NetWorkPayC::FunctionDefine::Instance;
  return fd ? fd->userId : 0;
}

std::string HelperFuncs::GetTimeStampAt(std::chrono::system_clock::time_point now) {
  std::tm tm = LocalTime(now);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // Adds the local offset to the UTC milliseconds, so at UTC+2 the result is 7200000 above the
  // Unix time.
  return std::to_string(ms + static_cast<int64_t>(tm.tm_gmtoff) * 1000);
}
std::string HelperFuncs::GetTimeStamp() { return GetTimeStampAt(std::chrono::system_clock::now()); }

std::string HelperFuncs::GenerateOrderIdAt(int userId, std::chrono::system_clock::time_point now) {
  std::tm tm = LocalTime(now);
  // Month and day are unpadded, so January is 1, not 01.
  std::string date = fmt::format("{}-{}-{}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  // Secure, so no two starts (whose engine generators may start alike) name orders alike.
  int rnd = SecureRandom::Range(100000, 1000000);
  return fmt::format("{0}-{1}-{2}-{3}", date, GetTimeStampAt(now), rnd, userId);
}
std::string HelperFuncs::GenerateOrderId(int userId) {
  return GenerateOrderIdAt(userId, std::chrono::system_clock::now());
}

std::string HelperFuncs::CreateRandomIds(int count) {
  // Without the clamp, a negative count would turn into a huge size_t.
  return SecureRandom::Text(static_cast<size_t>(std::max(0, count)), DistinctIdTable);
}

std::string HelperFuncs::UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, a byte above 127 would shift to a negative index into kHex. The two
    // UTF-8 bytes C3 A9 become %C3%A9.
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string HelperFuncs::AutoDoubleCash(double amount) {
  bool negative = amount < 0;
  double mag = std::fabs(amount);
  // Whole 1/10000 units; the small guard keeps 9.99 from reading as 9.98999...
  auto units = static_cast<int64_t>(std::floor(mag * 10000.0 + 1e-6));
  // Rounds the magnitude up to the next cent: 9.9901 is 99901 units, hence 1000 cents and "10",
  // while 9.99 is 99900 units and stays 999 cents.
  int64_t cents = (units + 99) / 100;
  int64_t whole = cents / 100;
  int tenths = static_cast<int>((cents % 100) / 10);
  int hundredths = static_cast<int>(cents % 10);
  // An amount that comes to zero cents gets no sign, so "-0" cannot appear.
  std::string sign = negative && cents != 0 ? "-" : "";
  if (tenths == 0 && hundredths == 0) return sign + std::to_string(whole);
  if (hundredths == 0) return fmt::format("{}{}.{}", sign, whole, tenths);
  return fmt::format("{}{}.{}{}", sign, whole, tenths, hundredths);
}

void HelperFuncs::ShowNotification(std::string_view text) {
  DebugLog::Yellow("ShowNotification = " + std::string(text));
}

}  // namespace NetWork
