#include "art/GameSounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace Korvane::App {

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// One period of a sine, looked up with linear interpolation: a few multiplications a sample
// where std::sin costs tens of nanoseconds, and the synthesis runs over hundreds of thousands.
class SineTable {
 public:
  static constexpr int kSize = 4096;
  SineTable() {
    for (int i = 0; i <= kSize; ++i) t_[static_cast<size_t>(i)] = static_cast<float>(std::sin(kTau * i / kSize));
  }
  // `phase` in turns (any value; only the fraction counts).
  float operator()(double phase) const {
    double f = (phase - std::floor(phase)) * kSize;
    int i = static_cast<int>(f);
    float a = static_cast<float>(f - i);
    return t_[static_cast<size_t>(i)] + (t_[static_cast<size_t>(i) + 1] - t_[static_cast<size_t>(i)]) * a;
  }

 private:
  std::array<float, kSize + 1> t_;
};

const SineTable& Sine() {
  static const SineTable table;
  return table;
}

// An exponential decay e^(-rate t), advanced one sample at a time by a constant factor.
struct Decay {
  double v = 1, k;
  explicit Decay(double rate) : k(std::exp(-rate / kRate)) {}
  double Next() {
    double out = v;
    v *= k;
    return out;
  }
};

// A soft limiter close to tanh (exact at 0, within 2 % everywhere, 1 from |x| = 3 on).
float SoftClip(float x) {
  if (x >= 3) return 1;
  if (x <= -3) return -1;
  float x2 = x * x;
  return x * (27 + x2) / (27 + 9 * x2);
}

// A mixing buffer in seconds; Pcm() limits softly and turns it into 16-bit samples.
struct Buffer {
  std::vector<float> s;
  explicit Buffer(double seconds) : s(Frames(seconds), 0.0f) {}
  static size_t Frames(double seconds) { return static_cast<size_t>(seconds * kRate); }

  // A bell-ish tone: a few decaying partials and a quick attack.
  void Bell(double at, double hz, double len, double gain, double decay = 6.0, bool wrap = false) {
    const SineTable& sine = Sine();
    size_t start = static_cast<size_t>(at * kRate);
    size_t n = static_cast<size_t>(len * kRate);
    double step = hz / kRate;
    Decay e1(decay), e2(decay + 3), e3(decay + 6);
    for (size_t i = 0; i < n; ++i) {
      size_t k = start + i;
      if (k >= s.size()) {
        if (!wrap) break;
        k %= s.size();
      }
      double t = static_cast<double>(i) / kRate;
      double p = step * static_cast<double>(i);
      double attack = std::min(1.0, t / 0.004);
      double v = sine(p) * e1.Next() + 0.35 * sine(2 * p) * e2.Next() + 0.12 * sine(3.01 * p) * e3.Next();
      s[k] += static_cast<float>(gain * attack * v);
    }
  }
  // A soft pad voice with a slight vibrato, slow attack and release, wrapping around the end
  // for loops.
  void Pad(double at, double hz, double len, double gain) {
    const SineTable& sine = Sine();
    size_t start = static_cast<size_t>(at * kRate);
    size_t n = static_cast<size_t>(len * kRate);
    double step = hz / kRate, phase = 0;
    for (size_t i = 0; i < n; ++i) {
      size_t k = (start + i) % s.size();
      double t = static_cast<double>(i) / kRate;
      double env = std::min(1.0, t / 0.8) * std::min(1.0, (len - t) / 1.2);
      double p = step * static_cast<double>(i);
      phase += step * (1.0 + 0.002 * sine(4.5 * t));
      double v = sine(phase) + 0.25 * sine(2 * p) + 0.08 * sine(3 * p);
      s[k] += static_cast<float>(gain * std::max(0.0, env) * v);
    }
  }
  std::vector<int16_t> Pcm(double peak) const {
    float top = 1e-9f;
    for (float v : s) top = std::max(top, std::fabs(v));
    float g = static_cast<float>(peak) / top;
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<int16_t>(SoftClip(s[i] * g) * 32000.0f);
    return out;
  }
};

// A clip of `seconds`, synthesised by `paint` on a background thread: the game starts without
// waiting for its sounds, and each plays as soon as it is there.
template <class Paint>
Engine::AudioClipPtr Later(const char* name, double seconds, double peak, Paint paint) {
  return Engine::AudioClip::MakeLater(name, kRate, 1, Buffer::Frames(seconds), [seconds, peak, paint] {
    Buffer b(seconds);
    paint(b);
    return b.Pcm(peak);
  });
}

}  // namespace

const GameSounds& GameSounds::Get() {
  static const GameSounds sounds;
  return sounds;
}

GameSounds::GameSounds() {
  // The music first: it is the one that plays from the first frame.
  backgroundMusic = Later("backgroundMusic", 8.0, 0.5, [](Buffer& b) {
    // Eight seconds of calm: Cmaj7, Am7, Fmaj7, G6 pads and a soft bell on each beat. Tails
    // wrap to the start, so the loop has no seam.
    const double bar = 2.0;
    const int chords[4][4] = {{48, 55, 64, 71}, {45, 52, 60, 67}, {41, 48, 57, 64}, {43, 50, 59, 64}};
    const int melody[4][4] = {{76, 79, 83, 79}, {72, 76, 79, 76}, {69, 72, 76, 72}, {71, 74, 76, 74}};
    for (int c = 0; c < 4; ++c) {
      for (int n : chords[c]) b.Pad(c * bar, NoteHz(n), bar + 1.2, 0.09);
      for (int k = 0; k < 4; ++k) b.Bell(c * bar + k * 0.5, NoteHz(melody[c][k]), 1.2, 0.06, 3.0, true);
    }
  });
  moveBall = Later("moveBall", 0.16, 0.7, [](Buffer& b) {
    // A wooden "tock": a pitch that drops fast, and a tiny click on top.
    const SineTable& sine = Sine();
    double phase = 0;
    Decay drop(40), body(28);
    for (size_t i = 0; i < b.s.size(); ++i) {
      double t = static_cast<double>(i) / kRate;
      phase += (320 + 480 * drop.Next()) / kRate;
      double v = sine(phase) * body.Next() * std::min(1.0, t / 0.002);
      if (i < 90) v += 0.3 * sine(3200 * t) * (1 - static_cast<double>(i) / 90);
      b.s[i] = static_cast<float>(v);
    }
  });
  finishTube = Later("finishTube", 0.9, 0.7, [](Buffer& b) {
    const int notes[] = {72, 76, 79, 84};  // C E G C, rising
    for (int i = 0; i < 4; ++i) b.Bell(0.07 * i, NoteHz(notes[i]), 0.8, 0.5, 5.0);
  });
  button = Later("btn", 0.07, 0.55, [](Buffer& b) {
    const SineTable& sine = Sine();
    Decay e(70);
    for (size_t i = 0; i < b.s.size(); ++i) {
      double t = static_cast<double>(i) / kRate;
      b.s[i] = static_cast<float>(sine(1400 * t) * e.Next() * std::min(1.0, t / 0.001));
    }
  });
  winGame = Later("winGame", 1.8, 0.75, [](Buffer& b) {
    const int run[] = {67, 72, 76, 79};  // G C E G, then a held C-major chord
    for (int i = 0; i < 4; ++i) b.Bell(0.11 * i, NoteHz(run[i]), 0.5, 0.5, 7.0);
    for (int n : {72, 76, 79, 84}) b.Bell(0.5, NoteHz(n), 1.3, 0.35, 2.2);
  });
  getCoin = Later("getCoin", 0.7, 0.6, [](Buffer& b) {
    const double hz[] = {1975.5, 2637.0, 2349.3, 3136.0, 2637.0};
    for (int i = 0; i < 5; ++i) b.Bell(0.08 * i, hz[i], 0.35, 0.4, 14.0);
  });
}

}  // namespace Korvane::App
