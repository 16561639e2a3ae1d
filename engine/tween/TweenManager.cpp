#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/World.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace Engine {

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() { KillAll(false); }

void TweenManager::Add(std::shared_ptr<Tween> tween, int firstFrame) {
  if (!tween) return;
  pending_.push_back(std::move(tween));
  pendingFrames_.push_back(firstFrame);
}

void TweenManager::Update(float delta, float unscaledDelta) {
  World* w = World::Current();
  const int frame = w ? w->time().frameCount : 0;
  // Admit the tweens whose first frame has come, in the order they were made.
  if (!pending_.empty()) {
    size_t keep = 0;
    for (size_t i = 0; i < pending_.size(); ++i) {
      if (pendingFrames_[i] <= frame) {
        tweens_.push_back(std::move(pending_[i]));
      } else {
        pending_[keep] = std::move(pending_[i]);
        pendingFrames_[keep] = pendingFrames_[i];
        ++keep;
      }
    }
    pending_.resize(keep);
    pendingFrames_.resize(keep);
  }
  updating_ = true;
  // Tweens made during this pass go to pending_, so the list does not change under the loop.
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    Tween* t = tweens_[i].get();
    if (t->killed_ || t->parent_) continue;
    t->Advance(t->unscaled_ ? unscaledDelta : delta);
  }
  updating_ = false;
  Compact();
}

void TweenManager::Compact() {
  // Dropping a tween destroys its callbacks, whose captures may reach back into this manager:
  // take the dead ones out first, release them once the lists are consistent.
  auto gone = [](const std::shared_ptr<Tween>& t) { return !t || t->killed_ || t->parent_; };
  for (auto& t : tweens_)
    if (gone(t)) dead_.push_back(std::move(t));
  if (dead_.empty()) return;
  std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return t == nullptr; });
  for (size_t i = 0; i < dead_.size(); ++i) dead_[i].reset();
  dead_.clear();
}

void TweenManager::KillAll(bool callbacks) {
  // Index loops with a held copy: OnKill may make new tweens (growing the lists).
  for (size_t i = 0; i < tweens_.size(); ++i) {
    std::shared_ptr<Tween> t = tweens_[i];
    if (t) t->MarkKilled(callbacks);
  }
  for (size_t i = 0; i < pending_.size(); ++i) {
    std::shared_ptr<Tween> t = pending_[i];
    if (t) t->MarkKilled(callbacks);
  }
  if (!callbacks) {
    pending_.clear();
    pendingFrames_.clear();
  }
  if (!updating_) Compact();
}

int TweenManager::Kill(const void* target, bool complete) {
  int n = 0;
  auto visit = [&](std::vector<std::shared_ptr<Tween>>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
      std::shared_ptr<Tween> t = list[i];
      if (!t || t->killed_ || t->parent_) continue;
      if (t->target_ == target) {
        t->Kill(complete);
        ++n;
      } else if (auto* s = dynamic_cast<Sequence*>(t.get())) {
        n += s->KillTarget(target, complete);
      }
    }
  };
  visit(tweens_);
  visit(pending_);
  if (!updating_) Compact();
  return n;
}

bool TweenManager::AnyPlaying() const {
  for (auto& t : pending_)
    if (t && !t->killed_) return true;
  for (auto& t : tweens_)
    if (t && t->IsPlaying()) return true;
  return false;
}

size_t TweenManager::activeCount() const {
  size_t n = 0;
  for (auto& t : tweens_)
    if (t && !t->killed_ && !t->parent_) ++n;
  for (auto& t : pending_)
    if (t && !t->killed_ && !t->parent_) ++n;
  return n;
}

}  // namespace Engine
