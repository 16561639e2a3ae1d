#pragma once
// The backend's body cipher: AES-CBC with PKCS#7 under the UTF-8 bytes of a key text. A fresh
// random IV goes in front of the ciphertext as its first block, so the receiver takes the
// first 16 bytes as the IV of the rest.

#include <optional>
#include <string>
#include <string_view>

namespace NetWork {

class AESUtils {
 public:
  // Base64 of IV-block || ciphertext; none on failure (with a log line).
  static std::optional<std::string> AESEncrypt(std::string_view key, std::string_view bytes);
  // The reverse: Base64 text in, plain bytes out.
  static std::optional<std::string> AESDecrypt(std::string_view key, std::string_view base64);
};

}  // namespace NetWork
