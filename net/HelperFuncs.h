#pragma once
// Text, compression and id helpers that carry the wire formats of both payment servers.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace NetWork {

class HelperFuncs {
 public:
  static constexpr std::string_view DistinctIdTable = "0123456789abcdefghijklmnopqrstuvwxyz";
  // Inflated text beyond this is refused, like an oversized body.
  static constexpr size_t kMaxInflatedBytes = 8u * 1024u * 1024u;

  // Base64 of a zlib stream (default level, zlib header and Adler-32 trailer); "" on failure.
  static std::string ZipCompress(std::string_view text);
  // Base64 text of a zlib stream back to text; "" (with a log line) on failure.
  static std::string ZipDecompress(std::string_view text);
  static std::string StringToBase64String(std::string_view text);
  // "" when the text is not Base64.
  static std::string Base64StringToString(std::string_view text);

  static int GetUserId();
  // Local wall-clock milliseconds since 1970, counted as if local time were UTC.
  static std::string GetTimeStamp();
  static std::string GetTimeStampAt(std::chrono::system_clock::time_point now);
  // "yyyy-M-d-<timestamp>-<100000..999999>-<userId>" on today's local date.
  static std::string GenerateOrderId(int userId);
  static std::string GenerateOrderIdAt(int userId, std::chrono::system_clock::time_point now);
  static std::string CreateRandomIds(int count);
  // Percent-encoding of every byte outside A-Z a-z 0-9 - . _ ~ (so "&" becomes "%26").
  static std::string UrlEncode(std::string_view text);

  // Price text: truncated to 4 decimals, raised to whole cents, trailing zero decimals dropped.
  static std::string AutoDoubleCash(double amount);
  static void ShowNotification(std::string_view text);
};

}  // namespace NetWork
