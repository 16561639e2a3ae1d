#pragma once
// Text contrast measured on the pictures the game presented: WCAG contrast between a text's
// glyphs and what lies behind them, read from a screenshot, with the texts' places taken from a
// "dump" of the live object tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "engine/sdl/PngFile.h"

namespace KorvaneTest {

namespace fs = std::filesystem;

inline double Linear(double c) {
  c /= 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct Shot {
  explicit Shot(const fs::path& png) {
    SDL_Surface* raw = Engine::Sdl::LoadPng(png.string().c_str());
    if (!raw) return;
    s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
  }
  ~Shot() {
    if (s) SDL_FreeSurface(s);
  }
  Shot(const Shot&) = delete;
  Shot& operator=(const Shot&) = delete;
  // The WCAG contrast between a text's glyphs and what is behind them, in a box given in
  // screen pixels from the bottom left: the box's typical pixel is the background, its most
  // distant pixels (the outermost 0.2% either way, so a two-digit text still counts) the glyphs.
  double Contrast(float x, float y, float w, float h) const {
    std::vector<double> lum;
    int x0 = std::max(0, static_cast<int>(x)), x1 = std::min(s->w, static_cast<int>(x + w));
    int top = s->h - static_cast<int>(y + h), bottom = s->h - static_cast<int>(y);
    for (int py = std::max(0, top); py < std::min(s->h, bottom); ++py)
      for (int px = x0; px < x1; ++px) {
        auto* p = static_cast<Uint8*>(s->pixels) + py * s->pitch + px * 4;
        lum.push_back(0.2126 * Linear(p[0]) + 0.7152 * Linear(p[1]) + 0.0722 * Linear(p[2]));
      }
    if (lum.size() < 50) return 0;
    std::sort(lum.begin(), lum.end());
    double median = lum[lum.size() / 2];
    double low = lum[lum.size() / 500], high = lum[lum.size() - 1 - lum.size() / 500];
    double glyph = (median - low) > (high - median) ? low : high;
    double a = std::max(glyph, median), b = std::min(glyph, median);
    return (a + 0.05) / (b + 0.05);
  }
  SDL_Surface* s = nullptr;
};

// Screen rectangles of objects by path, from a "dump" of the live tree.
inline std::map<std::string, std::array<float, 4>> Rects(const fs::path& dump) {
  std::map<std::string, std::array<float, 4>> out;
  std::ifstream in(dump);
  std::string line;
  std::regex re(R"(^(\S+) active=True inHierarchy=True .* rect=\(([-\d.]+), ([-\d.]+), ([-\d.]+), ([-\d.]+)\))");
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, re))
      out[m[1]] = {std::stof(m[2]), std::stof(m[3]), std::stof(m[4]), std::stof(m[5])};
  return out;
}

// Every text listed reads at 4.5:1 or better on the picture; the ratios go to the test's output.
inline void ExpectReadable(const fs::path& png, const fs::path& dump, const std::vector<std::string>& texts) {
  Shot shot(png);
  ASSERT_NE(shot.s, nullptr) << png;
  auto rects = Rects(dump);
  for (const auto& path : texts) {
    auto it = rects.find(path);
    ASSERT_NE(it, rects.end()) << path << " is not on screen in " << dump;
    auto [x, y, w, h] = it->second;
    double ratio = shot.Contrast(x, y, w, h);
    std::printf("contrast %-70s %5.1f:1\n", path.c_str(), ratio);
    EXPECT_GE(ratio, 4.5) << path << " in " << png.filename();
  }
}

}  // namespace KorvaneTest
