#pragma once
// Draws for what must not be guessed or repeat across starts (nonces, order ids, session ids):
// the system's secure random source (OpenSSL's RAND_bytes), never the engine's seedable
// generator, which is for play.

#include <cstdint>
#include <string>
#include <string_view>

namespace NetWork {

class SecureRandom {
 public:
  // Uniform in [min, maxExclusive); min when the range is empty.
  static int Range(int min, int maxExclusive);
  // `length` characters, each drawn uniformly from `alphabet`.
  static std::string Text(size_t length, std::string_view alphabet);
};

}  // namespace NetWork
