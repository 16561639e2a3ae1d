#pragma once
// One tube of a level: its starting blocks, top slot first, 0 for an empty slot.

#include <memory>
#include <vector>

namespace Korvane::Data {

// Block arrays are shared: a tube record refers to the very array the level file reader made.
using IntArray = std::shared_ptr<std::vector<int>>;

class TubeData {
 public:
  TubeData() : blocks(std::make_shared<std::vector<int>>()) {}
  explicit TubeData(IntArray blocksArray)
      : blocks(blocksArray ? std::move(blocksArray) : std::make_shared<std::vector<int>>()) {}

  const std::vector<int>& Blocks() const { return *blocks; }
  const IntArray& BlocksArray() const { return blocks; }

  IntArray blocks;
};

}  // namespace Korvane::Data
