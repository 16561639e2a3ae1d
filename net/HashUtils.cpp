/*
 * Hashes bytes with OpenSSL's one-shot digest call and writes the result as hexadecimal text
 * through ToHex.
 */
#include "net/HashUtils.h"

#include <openssl/evp.h>

namespace NetWork {

namespace {
std::string Digest(const EVP_MD* md, std::string_view bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // A failed digest gives "", which a caller can tell from a real one because a real digest is
  // never empty.
  if (EVP_Digest(bytes.data(), bytes.size(), out, &len, md, nullptr) != 1) return {};
  return HashUtils::ToHex(std::string_view(reinterpret_cast<const char*>(out), len));
}
}  // namespace

std::string HashUtils::ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // char may be signed; without the cast a byte such as 0xAF would shift to a negative index.
    // Here it gives digits 10 and 15, "af".
    auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::string HashUtils::Sha1Hex(std::string_view bytes) { return Digest(EVP_sha1(), bytes); }
std::string HashUtils::Md5Hex(std::string_view bytes) { return Digest(EVP_md5(), bytes); }

}  // namespace NetWork
