/*
 * Calls a replaceable hook to vibrate; installing one hands back the previous hook so the caller
 * can restore it.
 */
#include "engine/Handheld.h"

#include <utility>

namespace Engine {

namespace {
std::function<void()>& Hook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void Handheld::Vibrate() {
  if (auto& h = Hook()) h();
}

std::function<void()> Handheld::SetVibrateHook(std::function<void()> hook) {
  return std::exchange(Hook(), std::move(hook));
}

}  // namespace Engine
