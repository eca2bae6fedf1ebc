// Synthesises the demo game's sounds as 16-bit PCM WAV files:
//   hotaru-demo-sounds OUT_DIR
// Voices V001-V003 (sung vowels), effects SE01 (chime), SE02 (knock), SSE01 (the interface
// click), SSE05 and SSE06 (saved and loading: two notes rising and falling), the looping ambience AMB01 (rain, periodic so that it loops without a seam), and two
// music tracks: M01 (stereo, a three-second intro, then a nine-second section that loops) and
// M02 (mono, loops from its start). The build encodes each file with `hotaru-tool wady encode`
// and packs the archives; the loop starts of the music are given there (M01: frame 66150,
// M02: 0).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "audio/wave_file.h"

namespace {

using hotaru::Bytes;
using hotaru::WaveFormat;

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Sound {
  int channels = 1;
  std::vector<double> samples;  // interleaved, nominal range -1..1

  explicit Sound(int ch, double seconds)
      : channels(ch), samples(size_t(seconds * kRate) * size_t(ch), 0.0) {}
  size_t Frames() const { return samples.size() / size_t(channels); }
  // Adds v to a channel at frame f, wrapping around the end when wrap is set.
  void Add(size_t f, int channel, double v, bool wrap = false) {
    if (f >= Frames()) {
      if (!wrap) return;
      f %= Frames();
    }
    samples[f * size_t(channels) + size_t(channel)] += v;
  }
};

double Midi(double note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A plucked, slightly bell-like note: a few harmonics under an exponential decay.
void Note(Sound& s, double startSeconds, double note, double seconds, double level, double pan,
          size_t offsetFrames = 0, bool wrap = false) {
  double freq = Midi(note);
  size_t start = size_t(startSeconds * kRate) + offsetFrames;
  size_t length = size_t(seconds * kRate);
  for (size_t i = 0; i < length; ++i) {
    double t = double(i) / kRate;
    double attack = std::min(1.0, t / 0.01);
    double env =
        attack * std::exp(-t * 4.0 / seconds) * (i + 64 < length ? 1.0 : (length - i) / 64.0);
    double v = std::sin(2 * kPi * freq * t) + 0.35 * std::sin(4 * kPi * freq * t) +
               0.12 * std::sin(6 * kPi * freq * t);
    v *= level * env;
    if (s.channels == 1) {
      s.Add(start + i, 0, v, wrap);
    } else {
      s.Add(start + i, 0, v * (1 - pan), wrap);
      s.Add(start + i, 1, v * (1 + pan), wrap);
    }
  }
}

// A sung vowel: a glottal-like harmonic series shaped by two formants, with a pitch glide.
Sound Voice(double pitch, double glide, double formant1, double formant2, double seconds) {
  Sound s(1, seconds);
  double phase = 0;
  for (size_t i = 0; i < s.Frames(); ++i) {
    double t = double(i) / kRate;
    double f0 = pitch * (1 + glide * t / seconds) * (1 + 0.01 * std::sin(2 * kPi * 5.5 * t));
    phase += 2 * kPi * f0 / kRate;
    double v = 0;
    for (int h = 1; h * f0 < 5000; ++h) {
      double f = h * f0;
      double gain = std::exp(-std::pow((f - formant1) / 180, 2)) +
                    0.6 * std::exp(-std::pow((f - formant2) / 250, 2)) + 0.05 / h;
      v += gain * std::sin(h * phase);
    }
    double env = std::min(1.0, t / 0.04) * std::min(1.0, (seconds - t) / 0.08);
    s.samples[i] = 0.25 * v * env;
  }
  return s;
}

Sound Chime() {
  Sound s(1, 1.6);
  Note(s, 0.0, 84, 1.5, 0.35, 0);
  Note(s, 0.12, 91, 1.4, 0.25, 0);
  return s;
}

// The interface click of the choices and the settings button: one short high note.
Sound Click() {
  Sound s(1, 0.2);
  Note(s, 0.0, 96, 0.15, 0.3, 0);
  return s;
}

Sound Knock() {
  Sound s(1, 0.6);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> noise(-1, 1);
  for (double at : {0.0, 0.22}) {
    size_t start = size_t(at * kRate);
    double low = 0;
    for (size_t i = 0; i < size_t(0.12 * kRate); ++i) {
      double t = double(i) / kRate;
      low += 0.2 * (noise(rng) - low);
      double v = 0.8 * std::sin(2 * kPi * 110 * t) + 0.6 * low;
      s.Add(start + i, 0, 0.6 * v * std::exp(-t * 40));
    }
  }
  return s;
}

// Rain: low-passed noise with scattered drops, made periodic so the buffer loops seamlessly.
Sound Rain() {
  Sound s(1, 3.0);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> noise(-1, 1);
  std::vector<double> raw(s.Frames());
  for (double& v : raw) v = noise(rng);
  double low = 0;
  for (int pass = 0; pass < 2; ++pass) {  // the second pass starts from the wrapped state
    for (size_t i = 0; i < raw.size(); ++i) {
      low += 0.08 * (raw[i] - low);
      if (pass == 1) s.samples[i] = 0.5 * low;
    }
  }
  std::uniform_int_distribution<size_t> where(0, s.Frames() - 1);
  for (int drop = 0; drop < 40; ++drop) {
    size_t at = where(rng);
    double freq = 1500 + 1500 * noise(rng);
    for (size_t i = 0; i < 400; ++i) {
      double t = double(i) / kRate;
      s.Add(at + i, 0, 0.12 * std::sin(2 * kPi * freq * t) * std::exp(-t * 200), true);
    }
  }
  return s;
}

// M01: a three-second intro, then a nine-second section whose notes wrap around its end.
Sound MusicOne() {
  const double intro = 3.0, section = 9.0;
  Sound s(2, intro + section);
  const double introNotes[] = {60, 64, 67, 72, 67, 64};
  for (int i = 0; i < 6; ++i) Note(s, 0.45 * i, introNotes[i], 0.4, 0.22, i % 2 ? 0.3 : -0.3);
  Sound loop(2, section);
  const double melody[] = {69, 72, 76, 74, 72, 69, 67, 64, 65, 69, 72, 71,
                           69, 67, 65, 64, 62, 64, 65, 67, 69, 71, 72, 76};
  for (int i = 0; i < 24; ++i) Note(loop, 0.375 * i, melody[i], 0.9, 0.2, 0.25, 0, true);
  const double bass[] = {45, 41, 43, 40, 45, 41};
  for (int i = 0; i < 6; ++i) Note(loop, 1.5 * i, bass[i], 1.8, 0.28, -0.35, 0, true);
  size_t introFrames = size_t(intro * kRate);
  for (size_t i = 0; i < loop.samples.size(); ++i)
    s.samples[introFrames * 2 + i] += loop.samples[i];
  return s;
}

// M02: a mono eight-second piece that loops from its start.
Sound MusicTwo() {
  Sound s(1, 8.0);
  const double arpeggio[] = {57, 60, 64, 69, 53, 57, 60, 65, 55, 59, 62, 67, 52, 56, 59, 64};
  for (int i = 0; i < 16; ++i) Note(s, 0.5 * i, arpeggio[i], 1.2, 0.25, 0, 0, true);
  return s;
}

// Two short notes: rising when a game is saved, falling when one is loaded.
Sound TwoNotes(double first, double second) {
  Sound s(1, 0.5);
  Note(s, 0.0, first, 0.25, 0.3, 0);
  Note(s, 0.12, second, 0.35, 0.3, 0);
  return s;
}

bool WriteWave(const std::filesystem::path& path, const Sound& s) {
  Bytes pcm(s.samples.size() * 2);
  for (size_t i = 0; i < s.samples.size(); ++i) {
    double v = std::clamp(s.samples[i], -1.0, 1.0) * 32000;
    hotaru::WriteU16(&pcm[2 * i], uint16_t(int16_t(std::lround(v))));
  }
  Bytes file = hotaru::BuildPcmWave(WaveFormat::Pcm16(s.channels, kRate), pcm);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hotaru-demo-sounds OUT_DIR\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  bool ok = WriteWave(dir / "V001.wav", Voice(220, 0.15, 700, 1200, 0.7)) &&
            WriteWave(dir / "V002.wav", Voice(260, -0.1, 400, 2000, 0.6)) &&
            WriteWave(dir / "V003.wav", Voice(200, 0.3, 500, 900, 0.9)) &&
            WriteWave(dir / "SE01.wav", Chime()) && WriteWave(dir / "SE02.wav", Knock()) &&
            WriteWave(dir / "SSE01.wav", Click()) &&
            WriteWave(dir / "SSE05.wav", TwoNotes(76, 83)) &&
            WriteWave(dir / "SSE06.wav", TwoNotes(83, 76)) &&
            WriteWave(dir / "AMB01.wav", Rain()) && WriteWave(dir / "M01.wav", MusicOne()) &&
            WriteWave(dir / "M02.wav", MusicTwo());
  if (!ok) {
    std::fprintf(stderr, "hotaru-demo-sounds: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
