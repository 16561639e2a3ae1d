#pragma once
// The sandbox's own reading of the wire forms the game speaks: the two signature texts, the
// backend's sealed body and zipped answer, and the payment centre's sealed helper scripts.
// Written from the protocol, not from the game's client classes, so a fault in one shows up
// against the other instead of hiding in shared code.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Korvane::Sandbox {

// One received parameter: its key and the text the sender signed for its value.
using WireParam = std::pair<std::string, std::string>;

class WireCodec {
 public:
  static std::string Base64Encode(std::string_view bytes);
  // Strict: padding and alphabet checked; none for anything else.
  static std::optional<std::string> Base64Decode(std::string_view text);
  static std::string Md5Hex(std::string_view bytes);
  static std::string Sha1Hex(std::string_view bytes);

  // AES-CBC with PKCS#7 padding; the key length (16, 24 or 32 bytes) picks AES-128/192/256.
  static std::optional<std::string> AesCbcEncrypt(std::string_view key, std::string_view iv, std::string_view plain);
  static std::optional<std::string> AesCbcDecrypt(std::string_view key, std::string_view iv, std::string_view cipher);

  // zlib streams (header and Adler-32 trailer). Inflation stops at `limit` bytes of output.
  static std::string Deflate(std::string_view bytes);
  static std::optional<std::string> Inflate(std::string_view stream, size_t limit = 1u << 20);

  // Parameters sorted by key in plain character order; equal keys keep the order they came in.
  static std::vector<WireParam> Sorted(std::vector<WireParam> params);

  // Backend: key=value pairs joined by "&", sorted, "file" left out, then the signing secret.
  // In a GET, "&" inside values whose key contains "picture" is written "%26".
  static std::string BackendSignatureText(const std::vector<WireParam>& params, bool isGet, std::string_view authKey);
  static std::string BackendSignature(const std::vector<WireParam>& params, bool isGet, std::string_view authKey);
  // The sealed body's own signature: "encrypted=" E "&timestamp=" T, then the secret.
  static std::string EnvelopeSignature(std::string_view encrypted, std::string_view timestamp,
                                       std::string_view authKey);

  // Payment centre: Base64(key) Base64(value) "&" for every sorted pair, then the app secret.
  static std::string PayCenterSignatureText(const std::vector<WireParam>& params, std::string_view appSecret);
  static std::string PayCenterSignature(const std::vector<WireParam>& params, std::string_view appSecret);

  // Opens the backend's sealed body: E is Base64(zlib(Base64(AES-CBC))), whose first cipher
  // block is the IV of the rest. Returns the inner JSON text, or none with `why` set.
  static std::optional<std::string> OpenSealedBody(std::string_view encrypted, std::string_view aesKey,
                                                   std::string& why);
  // The inverse, for tests and tools: a fresh IV is used.
  static std::optional<std::string> SealBody(std::string_view json, std::string_view aesKey);

  // A zipped backend answer: Base64 of the zlib stream of the JSON text.
  static std::string ZipAnswer(std::string_view json);

  // A credit-card helper for the checkout pages: "<iv>#" + Base64(AES-CBC(appSecret, iv,
  // Base64(script))). The client opens it with the app secret and hands the web view the
  // Base64 script text, which the web view decodes before injecting.
  static std::optional<std::string> SealHelper(std::string_view script, std::string_view appSecret);
  // A helper that looks the same but does not open with `appSecret` (a fault for tests).
  static std::optional<std::string> SealHelperBadly(std::string_view script, std::string_view appSecret);

  // The default text a sender signs for a JSON number: integers in decimal, other numbers in
  // their shortest round-trip form ("0.1", "5", "2.5").
  static std::string NumberText(double value);

  // Random printable text from [a-z0-9] (or [A-Za-z0-9] with `mixedCase`), from the system's
  // strong generator.
  static std::string RandomText(size_t length, bool mixedCase = false);
};

}  // namespace Korvane::Sandbox
