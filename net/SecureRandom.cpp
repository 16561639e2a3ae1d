#include "net/SecureRandom.h"

#include <openssl/rand.h>

#include <limits>
#include <random>

namespace NetWork {

namespace {

uint32_t Draw() {
  uint32_t v = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) == 1) return v;
  // OpenSSL could not seed itself (it says so in its own error queue): the kernel's source.
  std::random_device device;
  return static_cast<uint32_t>(device());
}

// Uniform in [0, n), without the bias of a plain modulo.
uint32_t Below(uint32_t n) {
  if (n <= 1) return 0;
  const uint32_t limit = std::numeric_limits<uint32_t>::max() - std::numeric_limits<uint32_t>::max() % n;
  for (;;) {
    uint32_t v = Draw();
    if (v < limit) return v % n;
  }
}

}  // namespace

int SecureRandom::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min);
  return static_cast<int>(static_cast<int64_t>(min) + Below(span));
}

std::string SecureRandom::Text(size_t length, std::string_view alphabet) {
  std::string out;
  if (alphabet.empty()) return out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) out += alphabet[Below(static_cast<uint32_t>(alphabet.size()))];
  return out;
}

}  // namespace NetWork
