// One libFuzzer program per reader: KORVANE_FUZZ_TARGET names the target (see FuzzTargets.h).

#include <cstddef>
#include <cstdint>

#include "../FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Korvane::Fuzz::TargetFn run = Korvane::Fuzz::Find(KORVANE_FUZZ_TARGET);
  run(data, size);
  return 0;
}
