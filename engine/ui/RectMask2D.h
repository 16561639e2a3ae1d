#pragma once
// Clips the graphics below this object to its rectangle (scroll view viewports); taps outside
// it do not reach them either.

#include "engine/Component.h"

namespace Engine {

class RectMask2D : public Component {
 public:
  RectMask2D() { MarkKind(kRectMask); }
};

}  // namespace Engine
