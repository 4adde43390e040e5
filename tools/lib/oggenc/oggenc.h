// Ogg Vorbis fixtures: simple test signals and an encoder over libvorbisenc.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace oggenc {

// Interleaved 16-bit PCM.
struct Pcm {
  int channels = 2;
  int rate = 44100;
  std::vector<int16_t> samples;
  size_t Frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};

// A sine of `hz` at `amplitude` (0..1 of full scale) on every channel.
Pcm Tone(double hz, int frames, int rate = 44100, int channels = 2, double amplitude = 0.5);
// White noise from a fixed seed.
Pcm Noise(int frames, int rate = 44100, int channels = 2, double amplitude = 0.5,
          uint32_t seed = 1);
// A sine sweeping linearly from hz0 to hz1.
Pcm Chirp(double hz0, double hz1, int frames, int rate = 44100, int channels = 2,
          double amplitude = 0.5);

// Encodes at VBR quality -0.1..1. False when libvorbisenc refuses the format.
bool Encode(const Pcm& pcm, std::vector<uint8_t>* out, float quality = 0.4f);
// Encodes and writes a file; false on any failure.
bool EncodeFile(const Pcm& pcm, const std::string& path, float quality = 0.4f);

}  // namespace oggenc
