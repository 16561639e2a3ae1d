#pragma once
// One move of a recorded solution: the top group of tube `fromTube` goes onto tube `toTube`.

namespace Korvane::Data {

class StepData {
 public:
  StepData() = default;
  StepData(int from, int to) : fromTube(from), toTube(to) {}

  int FromTube() const { return fromTube; }
  int ToTube() const { return toTube; }

  int fromTube = 0;
  int toTube = 0;
};

}  // namespace Korvane::Data
