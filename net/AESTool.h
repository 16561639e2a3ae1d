#pragma once
// An AES cipher with a fixed key and IV, both given as text and used as their UTF-8 bytes
// (16, 24 or 32 key bytes pick AES-128, -192 or -256; the IV is one 16-byte block).

#include <optional>
#include <string>
#include <string_view>

namespace NetWork {

enum class CipherMode { CBC, ECB };
enum class PaddingMode { PKCS7, None };

class AESTool {
 public:
  AESTool(std::string key, std::string iv, CipherMode mode = CipherMode::CBC, PaddingMode padding = PaddingMode::PKCS7)
      : Key(std::move(key)), IV(std::move(iv)), Model(mode), Padding(padding) {}

  // Base64 of the ciphertext; empty text on failure (with a log line).
  std::string Encrypt(std::string_view text) const;
  // Plain text of Base64 ciphertext; none on failure (with a log line).
  std::optional<std::string> Decipher(std::string_view base64) const;

  // The raw transform both AES helpers share; none on a bad key, IV or ciphertext.
  static std::optional<std::string> Run(bool encrypt, std::string_view key, std::string_view iv, CipherMode mode,
                                        PaddingMode padding, std::string_view input, std::string* error = nullptr);

  std::string Key;
  std::string IV;
  CipherMode Model;
  PaddingMode Padding;
};

}  // namespace NetWork
