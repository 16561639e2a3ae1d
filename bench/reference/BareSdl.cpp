// korvane-bare: the least an SDL2 program of this shape can do, as the yardstick the game is
// measured against (bench/compare.sh runs both side by side). Same window size, same renderer
// choice as the game (software under the offscreen driver, accelerated in a real window), one
// font, one line of text.
//
//   korvane-bare first-frame [--window]        window, renderer, one font, one frame
//   korvane-bare frame [--window] [--frames N]  one full-screen copy and present per frame
//   korvane-bare idle [--window] [--seconds S]  poll, present, sleep to 60 fps
//
// Each prints "key value" lines on stdout: first_frame_at (wall clock, seconds since the epoch,
// for the caller to subtract its own start time from), frame_ms (median CPU time of the main
// thread per loop pass, as the probe measures the game's) and frame_wall_ms, cpu_percent (of one
// core, all threads), peak_rss_kb.

#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

double WallNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

long PeakRssKb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

const char* FontPath() {
  const char* candidates[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "resources/fonts/GameFont.ttf"};
  for (const char* c : candidates)
    if (FILE* f = std::fopen(c, "rb")) {
      std::fclose(f);
      return c;
    }
  return candidates[0];
}

struct Bare {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  TTF_Font* font = nullptr;
  SDL_Texture* text = nullptr;
  SDL_Texture* full = nullptr;

  bool Open(bool windowed) {
    if (!windowed) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
      setenv("SDL_VIDEO_EGL_DRIVER", "none", 0);
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return false;
    if (TTF_Init() != 0) return false;
    window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                              windowed ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    if (!window) return false;
    renderer = SDL_CreateRenderer(window, -1, windowed ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return false;
    font = TTF_OpenFont(FontPath(), 48);
    if (!font) return false;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, "Level 1", SDL_Color{255, 255, 255, 255});
    if (!s) return false;
    text = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    return text != nullptr;
  }

  // One frame: the background, the line of text, present.
  void Frame() {
    SDL_SetRenderDrawColor(renderer, 40, 60, 140, 255);
    SDL_RenderClear(renderer);
    int w = 0, h = 0;
    SDL_QueryTexture(text, nullptr, nullptr, &w, &h);
    SDL_Rect dst{270 - w / 2, 400, w, h};
    SDL_RenderCopy(renderer, text, nullptr, &dst);
    SDL_RenderPresent(renderer);
  }

  // A full-window opaque texture in the window's format, as a finished frame kept aside.
  bool MakeFullTexture() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    full = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!full) return false;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x80;
    SDL_UpdateTexture(full, nullptr, px.data(), w * 4);
    SDL_SetTextureBlendMode(full, SDL_BLENDMODE_NONE);
    return true;
  }

  void Poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
  }

  ~Bare() {
    if (full) SDL_DestroyTexture(full);
    if (text) SDL_DestroyTexture(text);
    if (font) TTF_CloseFont(font);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
  }
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  bool windowed = false;
  int frames = 600;
  double seconds = 5;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--window") windowed = true;
    else if (a == "--frames" && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
    else if (a == "--seconds" && i + 1 < argc) seconds = std::max(0.5, std::atof(argv[++i]));
  }
  if (mode != "first-frame" && mode != "frame" && mode != "idle") {
    std::fprintf(stderr, "usage: korvane-bare first-frame|frame|idle [--window] [--frames N] [--seconds S]\n");
    return 2;
  }
  Bare bare;
  if (!bare.Open(windowed)) {
    std::fprintf(stderr, "korvane-bare: %s\n", SDL_GetError());
    return 1;
  }
  if (mode == "first-frame") {
    bare.Frame();
    std::printf("first_frame_at %.6f\n", WallNow());
  } else if (mode == "frame") {
    if (!bare.MakeFullTexture()) return 1;
    std::vector<double> cpu, wall;
    for (int i = 0; i < frames; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      double c0 = ThreadCpuMs();
      bare.Poll();
      SDL_RenderCopy(bare.renderer, bare.full, nullptr, nullptr);
      SDL_RenderPresent(bare.renderer);
      cpu.push_back(ThreadCpuMs() - c0);
      wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::printf("frame_ms %.4f\n", Median(cpu));
    std::printf("frame_wall_ms %.4f\n", Median(wall));
  } else {
    // The classic loop: poll, draw, present, sleep off the rest of a 60 fps frame.
    const double frame = 1.0 / 60;
    double settle = 1.0, end = seconds + settle;
    double start = WallNow(), cpu0 = 0, wall0 = 0;
    bool measuring = false;
    for (;;) {
      double t = WallNow() - start;
      if (!measuring && t >= settle) measuring = true, cpu0 = CpuSeconds(), wall0 = WallNow();
      if (t >= end) break;
      double frameStart = WallNow();
      bare.Poll();
      bare.Frame();
      double left = frame - (WallNow() - frameStart);
      if (left > 0) SDL_Delay(static_cast<Uint32>(left * 1000));
    }
    std::printf("cpu_percent %.3f\n", 100.0 * (CpuSeconds() - cpu0) / (WallNow() - wall0));
  }
  std::printf("peak_rss_kb %ld\n", PeakRssKb());
  return 0;
}
