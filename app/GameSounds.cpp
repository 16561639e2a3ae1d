#include "app/GameSounds.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Korvane::App {

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A mixing buffer in seconds; Clip() limits softly and turns it into 16-bit samples.
struct Buffer {
  std::vector<double> s;
  explicit Buffer(double seconds) : s(static_cast<size_t>(seconds * kRate), 0.0) {}
  // A bell-ish tone: a few decaying partials and a quick attack.
  void Bell(double at, double hz, double len, double gain, double decay = 6.0, bool wrap = false) {
    size_t start = static_cast<size_t>(at * kRate);
    size_t n = static_cast<size_t>(len * kRate);
    for (size_t i = 0; i < n; ++i) {
      size_t k = start + i;
      if (k >= s.size()) {
        if (!wrap) break;
        k %= s.size();
      }
      double t = static_cast<double>(i) / kRate;
      double env = std::min(1.0, t / 0.004) * std::exp(-decay * t);
      double v = std::sin(kTau * hz * t) + 0.35 * std::sin(kTau * hz * 2.0 * t) * std::exp(-3 * t) +
                 0.12 * std::sin(kTau * hz * 3.01 * t) * std::exp(-6 * t);
      s[k] += gain * env * v;
    }
  }
  // A soft pad voice with slow attack and release, wrapping around the end for loops.
  void Pad(double at, double hz, double len, double gain) {
    size_t start = static_cast<size_t>(at * kRate);
    size_t n = static_cast<size_t>(len * kRate);
    for (size_t i = 0; i < n; ++i) {
      size_t k = (start + i) % s.size();
      double t = static_cast<double>(i) / kRate;
      double env = std::min(1.0, t / 0.8) * std::min(1.0, (len - t) / 1.2);
      double vib = 1.0 + 0.002 * std::sin(kTau * 4.5 * t);
      double v = std::sin(kTau * hz * vib * t) + 0.25 * std::sin(kTau * hz * 2.0 * t) + 0.08 * std::sin(kTau * hz * 3.0 * t);
      s[k] += gain * std::max(0.0, env) * v;
    }
  }
  Engine::AudioClipPtr Clip(const char* name, double peak = 0.8) const {
    auto c = std::make_shared<Engine::AudioClip>(name, kRate, 1);
    double top = 1e-9;
    for (double v : s) top = std::max(top, std::fabs(v));
    double g = peak / top;
    c->samples.reserve(s.size());
    for (double v : s) c->samples.push_back(static_cast<int16_t>(std::tanh(v * g) * 32000.0));
    return c;
  }
};

}  // namespace

const GameSounds& GameSounds::Get() {
  static const GameSounds sounds;
  return sounds;
}

GameSounds::GameSounds() {
  {
    // A wooden "tock": a pitch that drops fast, and a tiny click on top.
    Buffer b(0.16);
    double phase = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
      double t = static_cast<double>(i) / kRate;
      double hz = 320 + 480 * std::exp(-40 * t);
      phase += kTau * hz / kRate;
      b.s[i] = std::sin(phase) * std::exp(-28 * t) * std::min(1.0, t / 0.002);
      if (i < 90) b.s[i] += 0.3 * std::sin(kTau * 3200 * t) * (1 - static_cast<double>(i) / 90);
    }
    moveBall = b.Clip("moveBall", 0.7);
  }
  {
    Buffer b(0.9);
    const int notes[] = {72, 76, 79, 84};  // C E G C, rising
    for (int i = 0; i < 4; ++i) b.Bell(0.07 * i, NoteHz(notes[i]), 0.8, 0.5, 5.0);
    finishTube = b.Clip("finishTube", 0.7);
  }
  {
    Buffer b(0.07);
    for (size_t i = 0; i < b.s.size(); ++i) {
      double t = static_cast<double>(i) / kRate;
      b.s[i] = std::sin(kTau * 1400 * t) * std::exp(-70 * t) * std::min(1.0, t / 0.001);
    }
    button = b.Clip("btn", 0.55);
  }
  {
    Buffer b(1.8);
    const int run[] = {67, 72, 76, 79};  // G C E G, then a held C-major chord
    for (int i = 0; i < 4; ++i) b.Bell(0.11 * i, NoteHz(run[i]), 0.5, 0.5, 7.0);
    for (int n : {72, 76, 79, 84}) b.Bell(0.5, NoteHz(n), 1.3, 0.35, 2.2);
    winGame = b.Clip("winGame", 0.75);
  }
  {
    Buffer b(0.7);
    const double hz[] = {1975.5, 2637.0, 2349.3, 3136.0, 2637.0};
    for (int i = 0; i < 5; ++i) b.Bell(0.08 * i, hz[i], 0.35, 0.4, 14.0);
    getCoin = b.Clip("getCoin", 0.6);
  }
  {
    // Eight seconds of calm: Cmaj7, Am7, Fmaj7, G6 pads and a soft bell on each beat. Tails wrap
    // to the start, so the loop has no seam.
    const double bar = 2.0;
    Buffer b(bar * 4);
    const int chords[4][4] = {{48, 55, 64, 71}, {45, 52, 60, 67}, {41, 48, 57, 64}, {43, 50, 59, 64}};
    const int melody[4][4] = {{76, 79, 83, 79}, {72, 76, 79, 76}, {69, 72, 76, 72}, {71, 74, 76, 74}};
    for (int c = 0; c < 4; ++c) {
      for (int n : chords[c]) b.Pad(c * bar, NoteHz(n), bar + 1.2, 0.09);
      for (int k = 0; k < 4; ++k) b.Bell(c * bar + k * 0.5, NoteHz(melody[c][k]), 1.2, 0.06, 3.0, true);
    }
    backgroundMusic = b.Clip("backgroundMusic", 0.5);
  }
}

}  // namespace Korvane::App
