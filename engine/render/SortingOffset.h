#pragma once
// Shifts the sorting order of every sprite and light below its object: a whole group (a row of
// tubes with their cubes and effects) draws over or under another while its parts keep their
// own order among themselves. Offsets of nested groups add up.

#include "engine/Component.h"

namespace Engine {

class SortingOffset : public Component {
 public:
  int offset = 0;

  // The sum of the offsets on `t` and every object above it.
  static int Of(const Transform& t);
};

}  // namespace Engine
