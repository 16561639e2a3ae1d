#include "engine/tween/TweenManager.h"

namespace Engine {
// Placeholder until the tween library lands in this file.
TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;
void TweenManager::Update(float, float) {}
void TweenManager::KillAll() {}
}  // namespace Engine
