#pragma once
// Every reader of outside data, as one function of raw bytes each. The libFuzzer programs
// (tests/fuzz/targets/FuzzMain.cpp, built with KORVANE_FUZZ) call one of them per input, and the
// normal test suite replays the seed corpus and every input the fuzzers ever crashed on
// (tests/fuzz/corpus/<name>/, tests/fuzz/crashes/<name>/) through the same functions.
//
// Besides not crashing, each checks what must hold of what it read (a level written back reads
// back the same, prefs saved read back equal, a refused settings file changes nothing, ...) and
// aborts when it does not, so the fuzzer reports it like a crash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::Fuzz {

using TargetFn = void (*)(const uint8_t* data, size_t size);

struct Target {
  const char* name;
  TargetFn run;
};

// All targets, by the names of their corpus folders.
const std::vector<Target>& Targets();
// None for an unknown name.
TargetFn Find(const std::string& name);

}  // namespace Korvane::Fuzz
