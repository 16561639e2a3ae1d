#include "net/AESUtils.h"

#include <openssl/rand.h>

#include "net/AESTool.h"
#include "net/Base64.h"
#include "net/DebugLog.h"

namespace NetWork {

std::optional<std::string> AESUtils::AESEncrypt(std::string_view key, std::string_view bytes) {
  // The first block is a random IV sent in the clear; the payload is chained from it. (Feeding
  // the IV itself through the cipher as a first block would make that block the same for every
  // message under one key, so equal bodies would encrypt equally.)
  std::string iv(16, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), 16) != 1) {
    DebugLog::LogError("AESEncrypt fail: no random IV");
    return std::nullopt;
  }
  std::string why;
  auto c = AESTool::Run(true, key, iv, CipherMode::CBC, PaddingMode::PKCS7, bytes, &why);
  if (!c) {
    DebugLog::LogError("AESEncrypt fail: " + why);
    return std::nullopt;
  }
  return Base64::Encode(iv + *c);
}

std::optional<std::string> AESUtils::AESDecrypt(std::string_view key, std::string_view base64) {
  auto bytes = Base64::Decode(base64);
  if (!bytes || bytes->size() < 32) {
    DebugLog::LogError("AESDecrypt fail: not an IV and a ciphertext");
    return std::nullopt;
  }
  std::string why;
  auto p = AESTool::Run(false, key, std::string_view(*bytes).substr(0, 16), CipherMode::CBC, PaddingMode::PKCS7,
                        std::string_view(*bytes).substr(16), &why);
  if (!p) DebugLog::LogError("AESDecrypt fail: " + why);
  return p;
}

}  // namespace NetWork
