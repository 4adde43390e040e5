/*
 * Makes 16-bit test signals and encodes them to Ogg Vorbis. The generators return interleaved Pcm,
 * which Encode cuts into chunks and passes through libvorbis for analysis and libogg for paging,
 * collecting the pages in a byte vector. EncodeFile does the same and writes the result to disk.
 */
#include "oggenc/oggenc.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace oggenc {
namespace {

// Clamped before the cast, so that amplitudes above 1 flatten at the limits instead of wrapping;
// 0.5 gives 16384.
int16_t ToSample(double v) {
  double s = std::lround(v * 32767.0);
  if (s > 32767) s = 32767;
  if (s < -32768) s = -32768;
  return int16_t(s);
}

// The page points into libogg's own buffers, so it must be copied before the stream is used again.
void Append(std::vector<uint8_t>* out, const ogg_page& page) {
  out->insert(out->end(), page.header, page.header + page.header_len);
  out->insert(out->end(), page.body, page.body + page.body_len);
}

}  // namespace

Pcm Tone(double hz, int frames, int rate, int channels, double amplitude) {
  Pcm p{channels, rate, {}};
  p.samples.reserve(size_t(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    int16_t s = ToSample(amplitude * std::sin(2 * M_PI * hz * i / rate));
    for (int c = 0; c < channels; ++c) p.samples.push_back(s);
  }
  return p;
}

Pcm Noise(int frames, int rate, int channels, double amplitude, uint32_t seed) {
  Pcm p{channels, rate, {}};
  p.samples.reserve(size_t(frames) * channels);
  // A xorshift state of zero would stay zero for good, so seed 0 gives the same noise as seed 1.
  uint32_t x = seed ? seed : 1;
  for (size_t i = 0; i < size_t(frames) * channels; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    p.samples.push_back(ToSample(amplitude * (double(x) / 2147483648.0 - 1.0)));
  }
  return p;
}

Pcm Chirp(double hz0, double hz1, int frames, int rate, int channels, double amplitude) {
  Pcm p{channels, rate, {}};
  p.samples.reserve(size_t(frames) * channels);
  const double dur = double(frames) / rate;
  for (int i = 0; i < frames; ++i) {
    const double t = double(i) / rate;
    // The phase is the integral of the frequency, hence the half: 100 to 1000 Hz in one second
    // makes 550 cycles. Without it the sweep would end at 1900 Hz.
    const double phase = 2 * M_PI * (hz0 * t + (hz1 - hz0) * t * t / (2 * dur));
    int16_t s = ToSample(amplitude * std::sin(phase));
    for (int c = 0; c < channels; ++c) p.samples.push_back(s);
  }
  return p;
}

bool Encode(const Pcm& pcm, std::vector<uint8_t>* out, float quality) {
  if (!out || pcm.channels < 1 || pcm.channels > 8 || pcm.rate <= 0) return false;
  out->clear();
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, pcm.channels, pcm.rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);

  ogg_packet header, comm, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
  // The three header packets must come first and in this order. Flushing the stream afterwards
  // makes the audio start on a fresh page.
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comm);
  ogg_stream_packetin(&os, &code);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) Append(out, page);

  const size_t frames = pcm.Frames();
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    const size_t chunk = std::min<size_t>(1024, frames - done);
    if (chunk == 0) {
      // Writing zero samples marks the end of the signal. The last page then carries the end flag,
      // which stops the outer loop; 2500 frames go in as 1024, 1024, 452 and 0.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, int(chunk));
      for (size_t i = 0; i < chunk; ++i)
        for (int c = 0; c < pcm.channels; ++c)
          buf[c][i] = pcm.samples[(done + i) * pcm.channels + c] / 32768.0f;
      vorbis_analysis_wrote(&vd, int(chunk));
      done += chunk;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &page) != 0) {
          Append(out, page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  // The vorbis_info goes last, because the analysis state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return true;
}

bool EncodeFile(const Pcm& pcm, const std::string& path, float quality) {
  std::vector<uint8_t> data;
  if (!Encode(pcm, &data, quality)) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Buffered bytes may fail to reach the disk only at fclose, so its result counts too. It is
  // called first, so the file is closed even after a short write.
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace oggenc
