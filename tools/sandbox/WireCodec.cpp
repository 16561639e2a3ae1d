/*
 * Builds and opens the texts that travel between the game and the sandbox. File-local helpers wrap
 * OpenSSL's ciphers, digests and random source; the public methods stack them, so a signature is
 * sorted parameters plus a secret, then a digest, and a sealed body is AES, Base64, zlib and
 * Base64 again. Calls share no state. A bad key length or damaged input comes back as an empty
 * optional, while a lack of random bytes throws.
 */
#include "tools/sandbox/WireCodec.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace Korvane::Sandbox {

namespace {

const EVP_CIPHER* CipherFor(size_t keyLength) {
  switch (keyLength) {
    case 16:
      return EVP_aes_128_cbc();
    case 24:
      return EVP_aes_192_cbc();
    case 32:
      return EVP_aes_256_cbc();
    default:
      return nullptr;
  }
}

std::optional<std::string> RunCipher(bool encrypt, std::string_view key, std::string_view iv, std::string_view in) {
  const EVP_CIPHER* cipher = CipherFor(key.size());
  if (!cipher || iv.size() != 16) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!ctx) return std::nullopt;
  auto k = reinterpret_cast<const unsigned char*>(key.data());
  auto v = reinterpret_cast<const unsigned char*>(iv.data());
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, v, encrypt ? 1 : 0) != 1) return std::nullopt;
  // Padding adds 1 to 16 bytes, so 20 bytes in become 32 out; the 32 spare bytes cover that, and
  // the resize below cuts to what was written.
  std::string out(in.size() + 32, '\0');
  int len = 0;
  int total = 0;
  if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                       reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size())) != 1)
    return std::nullopt;
  total = len;
  if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &len) != 1)
    return std::nullopt;  // for decryption: wrong key or damaged padding
  out.resize(static_cast<size_t>(total + len));
  return out;
}

std::string Digest(const EVP_MD* md, std::string_view bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), out, &len, md, nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < len; ++i) {
    hex += kHex[out[i] >> 4];
    hex += kHex[out[i] & 15];
  }
  return hex;
}

// Throws instead of returning the zero-filled buffer, so RandomText and the sealing methods can
// throw too.
std::string RandomBytes(size_t n) {
  std::string out(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
    throw std::runtime_error("no random bytes from the system");
  return out;
}

}  // namespace

std::string WireCodec::Base64Encode(std::string_view bytes) {
  // Every started group of 3 bytes takes 4 characters, and EVP_EncodeBlock also writes a closing
  // NUL: 5 bytes need 8 + 1, and the resize drops the NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<std::string> WireCodec::Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  for (char c : text)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')) return std::nullopt;
  if (text.empty()) return std::string();
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes: "TQ==" gives n = 3, and pad = 2 leaves one byte.
  // The search below refuses an earlier "=": in "T=Q=" the first stands at 1, before 4 - 1 = 3.
  size_t pad = 0;
  if (text.back() == '=') ++pad;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++pad;
  // "=" may only close the text.
  if (text.find('=') < text.size() - pad) return std::nullopt;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

std::string WireCodec::Md5Hex(std::string_view bytes) { return Digest(EVP_md5(), bytes); }
std::string WireCodec::Sha1Hex(std::string_view bytes) { return Digest(EVP_sha1(), bytes); }

std::optional<std::string> WireCodec::AesCbcEncrypt(std::string_view key, std::string_view iv, std::string_view plain) {
  return RunCipher(true, key, iv, plain);
}

std::optional<std::string> WireCodec::AesCbcDecrypt(std::string_view key, std::string_view iv,
                                                    std::string_view cipher) {
  if (cipher.empty() || cipher.size() % 16 != 0) return std::nullopt;
  return RunCipher(false, key, iv, cipher);
}

std::string WireCodec::Deflate(std::string_view bytes) {
  uLongf len = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(len, '\0');
  // compress2 takes the buffer size in len and leaves the stream's real size there. A zlib stream
  // has a header and trailer even for empty input, so an empty result means failure.
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return {};
  out.resize(len);
  return out;
}

std::optional<std::string> WireCodec::Inflate(std::string_view stream, size_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  std::string out;
  std::array<char, 16384> buf{};
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf.data());
    z.avail_out = static_cast<uInt>(buf.size());
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buf.data(), buf.size() - z.avail_out);
    // Tested after each append, so out may pass the limit by up to 16384 bytes before it is
    // refused; exactly limit bytes is accepted. The error code also replaces Z_STREAM_END, so an
    // oversized stream that has just finished fails too.
    if (out.size() > limit) rc = Z_MEM_ERROR;
    // Room left in the buffer shows that zlib has nothing more to give for this input. A full
    // buffer may hide pending output, so that case goes round again.
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) rc = Z_BUF_ERROR;  // stream ends early
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

std::vector<WireParam> WireCodec::Sorted(std::vector<WireParam> params) {
  // Byte order puts capitals before small letters, "Z" before "a". Working on a copy leaves the
  // caller's order alone.
  std::stable_sort(params.begin(), params.end(), [](const WireParam& a, const WireParam& b) { return a.first < b.first; });
  return params;
}

std::string WireCodec::BackendSignatureText(const std::vector<WireParam>& params, bool isGet,
                                            std::string_view authKey) {
  std::string text;
  bool first = true;
  for (const auto& [key, value] : Sorted(params)) {
    // Skipped before the separator is written, so no stray "&" appears: b=2, file=x, a=1 with
    // secret K gives "a=1&b=2K".
    if (key == "file") continue;
    std::string v = value;
    if (isGet && key.find("picture") != std::string::npos) {
      std::string escaped;
      for (char c : v) escaped += c == '&' ? std::string("%26") : std::string(1, c);
      v = std::move(escaped);
    }
    if (!first) text += '&';
    first = false;
    text += key + "=" + v;
  }
  text += authKey;
  return text;
}

std::string WireCodec::BackendSignature(const std::vector<WireParam>& params, bool isGet, std::string_view authKey) {
  return Sha1Hex(BackendSignatureText(params, isGet, authKey));
}

std::string WireCodec::EnvelopeSignature(std::string_view encrypted, std::string_view timestamp,
                                         std::string_view authKey) {
  std::string text = "encrypted=";
  text += encrypted;
  text += "&timestamp=";
  text += timestamp;
  text += authKey;
  return Sha1Hex(text);
}

std::string WireCodec::PayCenterSignatureText(const std::vector<WireParam>& params, std::string_view appSecret) {
  std::string text;
  // Unlike the backend text, each pair closes with "&", the last one too: a=1 gives "YQ==MQ==&"
  // and then the secret.
  for (const auto& [key, value] : Sorted(params)) text += Base64Encode(key) + Base64Encode(value) + "&";
  text += appSecret;
  return text;
}

std::string WireCodec::PayCenterSignature(const std::vector<WireParam>& params, std::string_view appSecret) {
  return Md5Hex(PayCenterSignatureText(params, appSecret));
}

std::optional<std::string> WireCodec::OpenSealedBody(std::string_view encrypted, std::string_view aesKey,
                                                     std::string& why) {
  auto zipped = Base64Decode(encrypted);
  if (!zipped) {
    why = "the sealed body is not Base64";
    return std::nullopt;
  }
  auto sealedText = Inflate(*zipped);
  if (!sealedText) {
    why = "the sealed body is not a zlib stream";
    return std::nullopt;
  }
  auto cipher = Base64Decode(*sealedText);
  if (!cipher || cipher->size() < 32) {
    why = "the sealed body holds no cipher text";
    return std::nullopt;
  }
  // CBC chains each block to the cipher block before it, so the first block can serve as the IV of
  // the rest without being decrypted itself.
  auto plain = AesCbcDecrypt(aesKey, std::string_view(*cipher).substr(0, 16), std::string_view(*cipher).substr(16));
  if (!plain) {
    why = "the sealed body does not open with the message key";
    return std::nullopt;
  }
  return plain;
}

std::optional<std::string> WireCodec::SealBody(std::string_view json, std::string_view aesKey) {
  std::string iv = RandomBytes(16);
  // The IV travels as the first plaintext block, so the receiver finds it as the first
  // cipher block.
  std::string plain = iv + std::string(json);
  // For 20 bytes of JSON the plaintext is 36 and the cipher 48: 16 that become the receiver's IV
  // and 32 that hold the JSON. Empty JSON still gives 32, the least OpenSealedBody accepts.
  auto cipher = AesCbcEncrypt(aesKey, iv, plain);
  if (!cipher) return std::nullopt;
  return Base64Encode(Deflate(Base64Encode(*cipher)));
}

std::string WireCodec::ZipAnswer(std::string_view json) { return Base64Encode(Deflate(json)); }

std::optional<std::string> WireCodec::SealHelper(std::string_view script, std::string_view appSecret) {
  // Sixteen letters and digits make 16 IV bytes that can travel as plain text, and none of them is
  // "#", so the first "#" ends the IV.
  std::string iv = RandomText(16, true);
  auto cipher = AesCbcEncrypt(appSecret, iv, Base64Encode(script));
  if (!cipher) return std::nullopt;
  return iv + "#" + Base64Encode(*cipher);
}

std::optional<std::string> WireCodec::SealHelperBadly(std::string_view script, std::string_view appSecret) {
  if (!CipherFor(appSecret.size())) return std::nullopt;
  // Sealed with another key, chosen so that opening it with the real secret surely fails
  // (a wrong key still gives valid padding now and then).
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::string wrongKey = RandomText(appSecret.size(), true);
    if (wrongKey == appSecret) continue;
    std::string iv = RandomText(16, true);
    auto cipher = AesCbcEncrypt(wrongKey, iv, Base64Encode(script));
    if (!cipher) return std::nullopt;
    // A decryption that succeeds means the padding came out valid by chance; this key is dropped
    // and a new one drawn, within the 64 attempts.
    if (AesCbcDecrypt(appSecret, iv, *cipher)) continue;
    return iv + "#" + Base64Encode(*cipher);
  }
  return std::nullopt;
}

std::string WireCodec::NumberText(double value) {
  // Below 1e15 a whole double is exact and fits long long: 5.0 gives "5" and -0.0 gives "0". Other
  // values go to to_chars, whose shortest form for 1e15 is "1e+15".
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::string WireCodec::RandomText(size_t length, bool mixedCase) {
  static constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz0123456789";
  static constexpr std::string_view kMixed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string_view alphabet = mixedCase ? kMixed : kLower;
  std::string out;
  out.reserve(length);
  // Rejection sampling keeps every character equally likely.
  const unsigned limit = 256 - 256 % alphabet.size();
  while (out.size() < length) {
    for (unsigned char b : RandomBytes(length * 2)) {
      // With 62 characters limit is 248, or 4 * 62; bytes 248 to 255 would fall on the first eight
      // letters once more and favour them. With 36 characters it is 252.
      if (b >= limit) continue;
      out += alphabet[b % alphabet.size()];
      if (out.size() == length) break;
    }
  }
  return out;
}

}  // namespace Korvane::Sandbox
