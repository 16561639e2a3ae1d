#pragma once
// What a player would check on a presented frame, read from the frame itself and from a "dump"
// of the live object tree taken with it: every text readable against what lies behind it,
// nothing cut off by the window's edge, the things one taps kept apart, and every tube of the
// board on screen, clear of the screen's buttons and bars.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/ShotContrast.h"

namespace KorvaneTest {

// One object of a dump.
struct DumpItem {
  std::string path;
  bool shown = false;                        // active in the hierarchy
  std::string components;                    // "RectTransform, Image, Button"
  std::optional<std::array<float, 4>> rect;  // UI: screen rectangle (x, y, w, h), bottom-left origin
  std::optional<std::array<float, 4>> hit;   // world: the hit area's screen rectangle
  float alpha = 1;                           // how opaque it is drawn (UI graphics)
  int font = 0;                              // texts: size in canvas units
  bool bold = false;
  int chars = 0;  // texts: visible characters
  bool Has(const std::string& component) const {
    return (", " + components + ",").find(", " + component + ",") != std::string::npos;
  }
  bool Under(const std::string& prefix) const { return path == prefix || path.rfind(prefix + "/", 0) == 0; }
};

inline std::vector<DumpItem> ReadDump(const fs::path& dump) {
  std::vector<DumpItem> out;
  std::ifstream in(dump);
  std::string line;
  std::regex head(R"(^(\S+) active=(\w+) inHierarchy=(\w+) \[([^\]]*)\])");
  std::regex rect(R"( rect=\(([-\d.]+), ([-\d.]+), ([-\d.]+), ([-\d.]+)\))");
  std::regex hit(R"( hit=\(([-\d.]+), ([-\d.]+), ([-\d.]+), ([-\d.]+)\))");
  std::regex alpha(R"( alpha=([-\d.]+))"), font(R"( font=(\d+) bold=(\w+) chars=(\d+))");
  std::smatch m;
  auto four = [](const std::smatch& s) {
    return std::array<float, 4>{std::stof(s[1]), std::stof(s[2]), std::stof(s[3]), std::stof(s[4])};
  };
  while (std::getline(in, line)) {
    if (!std::regex_search(line, m, head)) continue;
    DumpItem item;
    item.path = m[1];
    item.shown = m[3] == "True";
    item.components = m[4];
    if (std::regex_search(line, m, rect)) item.rect = four(m);
    if (std::regex_search(line, m, hit)) item.hit = four(m);
    if (std::regex_search(line, m, alpha)) item.alpha = std::stof(m[1]);
    if (std::regex_search(line, m, font)) {
      item.font = std::stoi(m[1]);
      item.bold = m[2] == "True";
      item.chars = std::stoi(m[3]);
    }
    out.push_back(std::move(item));
  }
  return out;
}

inline bool Overlap(const std::array<float, 4>& a, const std::array<float, 4>& b, float slack = 0.5f) {
  return a[0] + slack < b[0] + b[2] && b[0] + slack < a[0] + a[2] && a[1] + slack < b[1] + b[3] &&
         b[1] + slack < a[1] + a[3];
}

class ScreenShot {
 public:
  ScreenShot(const fs::path& png, const fs::path& dump) : png_(png), shot_(png), items_(ReadDump(dump)) {}

  bool ok() const { return shot_.s != nullptr && !items_.empty(); }
  int width() const { return shot_.s ? shot_.s->w : 0; }
  int height() const { return shot_.s ? shot_.s->h : 0; }
  const std::vector<DumpItem>& items() const { return items_; }

  const DumpItem* Find(const std::string& path) const {
    for (const auto& i : items_)
      if (i.path == path) return &i;
    return nullptr;
  }
  // Shown and drawn (at least faintly) UI objects under any of the prefixes.
  std::vector<const DumpItem*> Visible(const std::vector<std::string>& prefixes) const {
    std::vector<const DumpItem*> out;
    for (const auto& i : items_) {
      if (!i.shown || !i.rect || i.alpha < 0.02f) continue;
      for (const auto& p : prefixes)
        if (i.Under(p)) {
          out.push_back(&i);
          break;
        }
    }
    return out;
  }

  // Every text under the prefixes that is drawn (translucent ones too; not one fading away)
  // reads at 4.5:1 against the pixels behind it, or 3:1 when bold and at least 18.66 units
  // (WCAG's large text), measured on the frame.
  void ExpectTextsReadable(const std::vector<std::string>& prefixes) const {
    int measured = 0;
    for (const DumpItem* t : Visible(prefixes)) {
      if (!t->Has("Text") || t->chars == 0 || t->alpha < 0.6f) continue;
      auto [x, y, w, h] = *t->rect;
      // Only what the window shows of it.
      float x0 = std::max(0.0f, x), y0 = std::max(0.0f, y);
      float x1 = std::min(static_cast<float>(width()), x + w), y1 = std::min(static_cast<float>(height()), y + h);
      if (x1 - x0 < 4 || y1 - y0 < 4) continue;
      double ratio = shot_.Contrast(x0, y0, x1 - x0, y1 - y0);
      bool large = t->bold && t->font >= 19;
      double need = large ? 3.0 : 4.5;
      std::printf("contrast %-64s %5.2f:1 (needs %.1f) %s\n", t->path.c_str(), ratio, need,
                  png_.filename().string().c_str());
      EXPECT_GE(ratio, need) << t->path << " in " << png_.filename();
      ++measured;
    }
    EXPECT_GT(measured, 0) << "no text measured in " << png_.filename();
  }

  // Nothing drawn under the prefixes reaches past the window's edges (decorations that fly,
  // named in `except`, aside).
  void ExpectNothingCut(const std::vector<std::string>& prefixes, const std::vector<std::string>& except = {}) const {
    const float W = static_cast<float>(width()), H = static_cast<float>(height());
    for (const DumpItem* i : Visible(prefixes)) {
      bool skip = false;
      for (const auto& e : except) skip = skip || i->path.find(e) != std::string::npos;
      if (skip || !(i->Has("Image") || i->Has("Text") || i->Has("Button"))) continue;
      auto [x, y, w, h] = *i->rect;
      EXPECT_TRUE(x >= -1 && y >= -1 && x + w <= W + 1 && y + h <= H + 1)
          << i->path << " (" << x << ", " << y << ", " << w << ", " << h << ") in a " << W << "x" << H << " window, "
          << png_.filename();
    }
  }

  // The listed objects (those shown) overlap none of the others.
  void ExpectApart(const std::vector<std::string>& paths) const {
    std::vector<const DumpItem*> shown;
    for (const auto& p : paths)
      if (const DumpItem* i = Find(p); i && i->shown && i->rect && i->alpha >= 0.02f) shown.push_back(i);
    for (size_t a = 0; a < shown.size(); ++a)
      for (size_t b = a + 1; b < shown.size(); ++b)
        EXPECT_FALSE(Overlap(*shown[a]->rect, *shown[b]->rect))
            << shown[a]->path << " and " << shown[b]->path << " overlap in " << png_.filename();
  }

  // No two buttons one can tap under the prefix overlap.
  void ExpectButtonsApart(const std::string& prefix) const {
    std::vector<std::string> paths;
    for (const DumpItem* i : Visible({prefix}))
      if (i->Has("Button")) paths.push_back(i->path);
    EXPECT_GE(paths.size(), 1u) << "no button under " << prefix << " in " << png_.filename();
    ExpectApart(paths);
  }

  // The board's tubes: each hit area inside the window's column, none over another, and none
  // under the listed bars and buttons, so every tube takes a tap.
  void ExpectTubesTappable(const std::vector<std::string>& clearOf, int atLeast) const {
    std::vector<const DumpItem*> tubes;
    for (const auto& i : items_)
      if (i.shown && i.hit && i.Has("Tube") && i.path.rfind("boardManager/", 0) == 0) tubes.push_back(&i);
    EXPECT_GE(static_cast<int>(tubes.size()), atLeast) << png_.filename();
    const float W = static_cast<float>(width()), H = static_cast<float>(height());
    for (size_t a = 0; a < tubes.size(); ++a) {
      auto [x, y, w, h] = *tubes[a]->hit;
      EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= W && y + h <= H) << tubes[a]->path << " cut, " << png_.filename();
      for (size_t b = a + 1; b < tubes.size(); ++b)
        EXPECT_FALSE(Overlap(*tubes[a]->hit, *tubes[b]->hit)) << tubes[a]->path << " and " << tubes[b]->path;
      for (const auto& p : clearOf) {
        const DumpItem* i = Find(p);
        if (!i || !i->shown || !i->rect || i->alpha < 0.02f) continue;
        EXPECT_FALSE(Overlap(*tubes[a]->hit, *i->rect)) << tubes[a]->path << " under " << p << ", " << png_.filename();
      }
    }
  }

 private:
  fs::path png_;
  Shot shot_;
  std::vector<DumpItem> items_;
};

}  // namespace KorvaneTest
