#pragma once
// One block of the puzzle. Carries its kind as a text id, takes its look from the cube
// configuration, covers itself with a question mark in hidden mode, shows a selection
// highlight, and offers the small motions the tubes and the board drive. It decides nothing.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/render/SpriteRenderer.h"

namespace Korvane::Block {

class Cube : public Engine::Component {
 public:
  enum class OutlineMode { None = 0, SpriteOutline = 1, LineOutline = 2 };

  // --- template fields (children are found by name when left unset) ------------------------
  Engine::Ref<Engine::Transform> trailParent;  // "Trail"
  Engine::Ref<Engine::Transform> bgLight;      // "Ball/bgLight"
  Engine::Ref<Engine::Transform> outline;      // "Ball/outline"
  Engine::Ref<Engine::Transform> question;     // "Ball/Question"
  Engine::Ref<Engine::Transform> shadow;       // "Ball/Shadow"
  // The strike burst: an effect object that plays when it is switched on.
  Engine::Ref<Engine::GameObject> strikeVfx;
  float trailDelay = 0.1f;
  float trailDuration = 0.5f;
  float moveSpeed = 5.0f;     // world units per second; must be positive
  float rotateSpeed = 90.0f;  // degrees per second; must be positive
  float scaleDuration = 0.3f;
  std::string cubeId = "ball01";
  OutlineMode outlineMode = OutlineMode::SpriteOutline;
  float outlineColorMultiplier = 1.2f;

  // --- run time -----------------------------------------------------------------------------
  Engine::Ref<Engine::SpriteRenderer> cubeRenderer;
  Engine::Ref<Engine::SpriteRenderer> bgLightRenderer;
  Engine::Ref<Engine::SpriteRenderer> outlineRenderer;
  Engine::Ref<Engine::SpriteRenderer> questionRenderer;
  Engine::Ref<Engine::SpriteRenderer> shadowRenderer;
  std::vector<Engine::Ref<Engine::Transform>> trailObjects;
  bool isSelected = false;
  bool isMoving = false;
  bool isInitialized = false;
  int baseLayerIndex = 0;

  Engine::Event<Cube&> OnCubeSelected;
  Engine::Event<Cube&> OnCubeDeselected;
  Engine::Event<Cube&> OnCubeMoved;

  // --- identity and look ----------------------------------------------------------------------
  void Initialize();
  bool IsInitialized() const { return isInitialized; }
  void SetCubeId(const std::string& id);
  const std::string& GetCubeId() const { return cubeId; }
  void SetOutlineColors(int colorIndex);
  void UpdateOutlineColors();
  void SetOutlineMode(OutlineMode mode);
  OutlineMode GetOutlineMode() const { return outlineMode; }
  void DisableOutline() { SetOutlineMode(OutlineMode::None); }
  bool IsOutlineDisabled() const { return outlineMode == OutlineMode::None; }
  void SetOutlineColorMultiplier(float multiplier);
  float GetOutlineColorMultiplier() const { return outlineColorMultiplier; }
  // The number in a "ballNN" id; 0 for every other id (so for ids made from level data).
  int GetCubeValue() const;
  // The body sprite: the "Ball" child's, or the cube's own.
  Engine::SpriteRenderer* BodyRenderer() const;

  // --- highlight and selection --------------------------------------------------------------
  void SetHighlighted(bool highlighted);
  // A raised cube draws over every part of every tube (its own glass and rim too): while it is
  // lifted out of its tube and while it flies. Its layer indexes keep their order.
  static constexpr int kRaisedLayers = 100;
  void SetRaised(bool raised);
  bool IsRaised() const { return raised_; }
  void Select();
  void Deselect();

  // --- hidden mode ---------------------------------------------------------------------------
  void SetQuestionActive(bool active);
  void SetQuestionActiveWithFade(bool active, float fadeDuration, std::function<void()> onComplete = nullptr);
  void ShowQuestion(bool show);
  bool IsQuestionActive() const;

  // --- motion --------------------------------------------------------------------------------
  // Lifted by the configured elevation height above its resting place, or back down onto it.
  // The resting place is the cell its tube last gave it (restLocalPosition); a cube with none
  // (outside a tube) moves by the height from wherever it is. Targets are absolute, so a quick
  // lift and lower, or two tweens at once, always end on the cell or the cell plus the height.
  void SetElevated(bool elevated, std::function<void()> onComplete = nullptr);
  // Local position (in its parent, the tube's cube holder) of the cell the cube rests in.
  std::optional<Engine::Vector3> restLocalPosition;
  // Set by the board from the start of a move until the cube lands: its flight alone moves it,
  // so lifting and lowering leave it be (they report done at once).
  bool inFlight = false;
  // Straight line at moveSpeed; ignored while a move runs.
  void MoveTo(Engine::Vector3 targetPosition, std::function<void()> onComplete = nullptr);
  void RotateTo(Engine::Vector3 targetRotation, std::function<void()> onComplete = nullptr);
  void ScaleTo(Engine::Vector3 targetScale, std::function<void()> onComplete = nullptr);

  // --- trail and effects ---------------------------------------------------------------------
  void ShowTrail(bool show);
  void PlayStrikeEffect();

  // --- drawing order: shadow at the base, body above it, question mark on top ---------------
  void SetBaseLayerIndex(int index);
  void SetOrder(int order);
  int GetBaseLayerIndex() const { return baseLayerIndex; }
  int GetOrder() const;
  void UpdateAllLayerOrders();

  // The highlight colour of the line outline, before the multiplier.
  static constexpr Engine::Color kLineOutlineColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};

 private:
  void FindChildren();
  void LoadCubeData();
  void StartTrailAnimation();
  Engine::Routine MoveRoutine(Engine::Vector3 target, std::function<void()> onComplete);
  Engine::Routine RotateRoutine(Engine::Quaternion target, std::function<void()> onComplete);
  Engine::Routine ScaleRoutine(Engine::Vector3 target, std::function<void()> onComplete);
  Engine::Routine TrailPieceRoutine(Engine::Ref<Engine::Transform> piece, float delay);
  void SetGlowAndOutlineActive(bool active);
 private:
  bool raised_ = false;
};

}  // namespace Korvane::Block
