/*
 * Runs AES over byte strings through OpenSSL's EVP calls, with Base64 as the text form. Encrypt
 * encodes what Run returns, Decipher decodes before calling Run, and both log the reason Run hands
 * back. Run is static and logs nothing itself, so other callers can pass their own key and IV and
 * report errors their own way.
 */
#include "net/AESTool.h"

#include <openssl/evp.h>

#include <memory>

#include "net/Base64.h"
#include "net/DebugLog.h"

namespace NetWork {

namespace {
const EVP_CIPHER* Cipher(size_t keyBytes, CipherMode mode) {
  bool cbc = mode == CipherMode::CBC;
  switch (keyBytes) {
    case 16:
      return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 24:
      return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case 32:
      return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    default:
      return nullptr;
  }
}
// Lets unique_ptr free the context on each early return in Run.
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
}  // namespace

std::optional<std::string> AESTool::Run(bool encrypt, std::string_view key, std::string_view iv, CipherMode mode,
                                        PaddingMode padding, std::string_view input, std::string* error) {
  auto fail = [error](const char* why) -> std::optional<std::string> {
    if (error) *error = why;
    return std::nullopt;
  };
  const EVP_CIPHER* cipher = Cipher(key.size(), mode);
  if (!cipher) return fail("key must be 16, 24 or 32 bytes");
  // ECB takes no IV, so its length is checked for CBC only.
  if (mode == CipherMode::CBC && iv.size() != 16) return fail("IV must be 16 bytes");
  // Empty input passes here as zero blocks; with PKCS7 it then fails at the final step as "bad
  // padding".
  if (!encrypt && input.size() % 16 != 0) return fail("ciphertext is not whole blocks");
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return fail("no cipher context");
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* v = mode == CipherMode::CBC ? reinterpret_cast<const unsigned char*>(iv.data()) : nullptr;
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, v, encrypt ? 1 : 0) != 1) return fail("cipher init failed");
  // With padding off, the input to encrypt must itself be whole blocks, or the final step fails.
  EVP_CIPHER_CTX_set_padding(ctx.get(), padding == PaddingMode::PKCS7 ? 1 : 0);
  // PKCS7 adds 1 to 16 bytes: 5 bytes become 16, and 16 become 32. The 32 spare bytes cover that,
  // and resize cuts the rest.
  std::string out(input.size() + 32, '\0');
  int len = 0;
  int total = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1)
    return fail("cipher update failed");
  total = len;
  if (EVP_CipherFinal_ex(ctx.get(), o + total, &len) != 1) return fail(encrypt ? "padding failed" : "bad padding");
  total += len;
  out.resize(static_cast<size_t>(total));
  return out;
}

std::string AESTool::Encrypt(std::string_view text) const {
  std::string why;
  auto c = Run(true, Key, IV, Model, Padding, text, &why);
  if (!c) {
    DebugLog::LogError("AESTool Encrypt fail: " + why);
    return {};
  }
  return Base64::Encode(*c);
}

std::optional<std::string> AESTool::Decipher(std::string_view base64) const {
  auto bytes = Base64::Decode(base64);
  if (!bytes) {
    DebugLog::LogError("AESTool Decipher fail: not Base64");
    return std::nullopt;
  }
  std::string why;
  auto p = Run(false, Key, IV, Model, Padding, *bytes, &why);
  if (!p) DebugLog::LogError("AESTool Decipher fail: " + why);
  return p;
}

}  // namespace NetWork
