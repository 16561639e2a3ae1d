/*
 * Lets keys and a pad walk over the board's tubes. Rows() rebuilds the visible layout from the
 * tubes' present positions on each call, and the moves and digit lookups are worked out on that,
 * so added or shifted tubes need no bookkeeping here. The only state kept is focused_, which
 * FocusedTube() checks against the board before trusting it. Taps go through
 * BoardManager::HandleTubeClick(), so the board's own rules decide what a tap does.
 */
#include "game/board/BoardFocus.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "game/board/BoardManager.h"

namespace Korvane::Managers {

using Block::Tube;

bool BoardFocus::IsSelectable() const { return isActiveAndEnabled() && board && board->GetTubeCount() > 0; }

std::vector<std::vector<Tube*>> BoardFocus::Rows() const {
  std::vector<std::vector<Tube*>> rows;
  if (!board) return rows;
  // The board's row containers hold the tubes; an added tube joins the row it was put in.
  std::map<const Engine::Transform*, size_t> rowOf;
  for (const auto& ref : board->SpawnedTubes()) {
    Tube* t = ref.get();
    if (!t || !t->gameObject().activeInHierarchy()) continue;
    const Engine::Transform* row = t->transform().parent();
    // A parent seen for the first time gets the next row index. Rows are created only together
    // with their first tube, so none is empty and front() below is valid.
    auto [it, added] = rowOf.emplace(row, rows.size());
    if (added) rows.emplace_back();
    rows[it->second].push_back(t);
  }
  for (auto& row : rows)
    std::stable_sort(row.begin(), row.end(),
                     [](Tube* a, Tube* b) { return a->transform().position().x < b->transform().position().x; });
  std::stable_sort(rows.begin(), rows.end(), [](const std::vector<Tube*>& a, const std::vector<Tube*>& b) {
    return a.front()->transform().position().y > b.front()->transform().position().y;
  });
  return rows;
}

Tube* BoardFocus::TubeInReadingOrder(int n) const {
  if (n < 0) return nullptr;
  for (const auto& row : Rows()) {
    if (n < static_cast<int>(row.size())) return row[static_cast<size_t>(n)];
    // Skips a whole row: with rows of 4 and 3, n = 5 becomes 1 and finds the second tube of the
    // lower row.
    n -= static_cast<int>(row.size());
  }
  return nullptr;
}

Tube* BoardFocus::FocusedTube() const {
  if (!board) return nullptr;
  if (Tube* t = focused_.get())
    for (const auto& ref : board->SpawnedTubes())
      if (ref.get() == t && t->gameObject().activeInHierarchy()) return t;
  return TubeInReadingOrder(0);
}

void BoardFocus::FocusTube(Tube* tube) {
  if (tube) focused_ = Engine::Ref<Tube>(*tube);
}

bool BoardFocus::Tap(Tube* tube) {
  if (!tube || !board) return false;
  FocusTube(tube);
  board->HandleTubeClick(tube);
  return true;
}

Engine::Rect BoardFocus::FocusRect() const {
  Tube* tube = FocusedTube();
  Engine::Camera* cam = Engine::Camera::main();
  if (!tube || !cam) return {};
  std::vector<Engine::Vector2> corners;
  if (auto* box = tube->gameObject().GetComponent<Engine::BoxCollider2D>()) {
    for (Engine::Vector2 c : box->WorldCorners()) corners.push_back(c);
  } else {
    Engine::Vector3 p = tube->transform().position();
    // Without a collider, two opposite corners of a box 1 wide and 2 high about the tube stand in;
    // they are enough for the bounds below.
    corners = {{p.x - 0.5f, p.y - 1}, {p.x + 0.5f, p.y + 1}};
  }
  // Starts inside out, so the first corner sets each of the four bounds.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Engine::Vector2 c : corners) {
    Engine::Vector3 s = cam->WorldToScreenPoint({c.x, c.y, 0});
    x0 = std::min(x0, s.x), y0 = std::min(y0, s.y);
    x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool BoardFocus::OnMove(Engine::MoveDirection dir) {
  auto rows = Rows();
  Tube* at = FocusedTube();
  if (!at || rows.empty()) return false;
  size_t r = 0, i = 0;
  for (size_t k = 0; k < rows.size(); ++k)
    for (size_t j = 0; j < rows[k].size(); ++j)
      if (rows[k][j] == at) r = k, i = j;
  switch (dir) {
    case Engine::MoveDirection::Left:
    case Engine::MoveDirection::Right: {
      // Along the rows in reading order; the first and the last tube hold the focus.
      std::vector<Tube*> all;
      for (const auto& row : rows) all.insert(all.end(), row.begin(), row.end());
      auto it = std::find(all.begin(), all.end(), at);
      ptrdiff_t n = it - all.begin() + (dir == Engine::MoveDirection::Right ? 1 : -1);
      // Past either end the focus stays put, yet the move still counts as used, so it does not
      // leave the board sideways.
      if (n >= 0 && n < static_cast<ptrdiff_t>(all.size())) FocusTube(all[static_cast<size_t>(n)]);
      return true;
    }
    case Engine::MoveDirection::Up:
    case Engine::MoveDirection::Down: {
      bool up = dir == Engine::MoveDirection::Up;
      if ((up && r == 0) || (!up && r + 1 >= rows.size())) return false;  // on to the buttons
      const auto& next = rows[up ? r - 1 : r + 1];
      float x = rows[r][i]->transform().position().x;
      // Picks the tube nearest in x; the strict comparison leaves a tie with the one further left.
      Tube* best = next.front();
      for (Tube* t : next)
        if (std::fabs(t->transform().position().x - x) < std::fabs(best->transform().position().x - x)) best = t;
      FocusTube(best);
      return true;
    }
  }
  return false;
}

void BoardFocus::OnSubmit() { Tap(FocusedTube()); }

}  // namespace Korvane::Managers
