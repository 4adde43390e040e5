// fuzz_seeds <game> <out>: writes the seed corpus of
// every target (out/<target>/...) and the script dictionary (out/script.dict)
// from the demo title's game directory and a few hand-made inputs.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/config.h"
#include "assets/pack_decode.h"
#include "demo/bmp_file.h"
#include "fuzz_game.h"
#include "save_layout.h"
#include "gfx/dib.h"
#include "oggenc/oggenc.h"
#include "packdat/encode.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_opcodes.h"
#include "scrasm/scrasm.h"
#include "screens/save_record.h"
#include "state/app.h"
#include "state/modes.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Set once by main before the first Put; each output path starts with it.
std::string g_out;
// Counts Put calls for the closing message, so a name written twice counts twice.
int g_count = 0;

// Makes the target's directory on demand and truncates a file already there. Seeds of one target
// therefore need different names, or the later one replaces the earlier.
void Put(const std::string& target, const std::string& name, const Bytes& b) {
  fs::create_directories(g_out + "/" + target);
  std::ofstream f(g_out + "/" + target + "/" + name, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  ++g_count;
}

// A file that cannot be opened yields an empty buffer, not an error.
Bytes ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
// char can hold.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The files below dir with the extension, at most maxBytes each and count in all.
std::vector<fs::path> Files(const std::string& dir, const std::string& ext, uintmax_t maxBytes, size_t count) {
  std::vector<fs::path> found;
  // With the error code, a directory that cannot be opened gives an end iterator instead of an
  // exception, so the result is simply empty.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it) {
    // Only the file's extension is lowered, so ext has to be passed in lower case with its dot:
    // ".bmp" also finds "A.BMP".
    if (!it->is_regular_file() || Lower(it->path().extension().string()) != ext) continue;
    if (it->file_size() > maxBytes) continue;
    found.push_back(it->path());
  }
  // Directory order is unspecified. Sorting before the cut makes the same tree give the same
  // choice of files each time.
  std::sort(found.begin(), found.end());
  if (found.size() > count) found.resize(count);
  return found;
}

// Appends v low byte first whatever the host's order: 300 (0x12C) becomes 2C 01 00 00.
void Le32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Builds a one-image, 32x32, one-bit cursor file: 6 bytes of header, a 16-byte directory entry,
// then 304 bytes of image, 326 in all.
Bytes MonoCursor() {
  Bytes f;
  auto u16 = [&f](uint32_t v) { f.push_back(v & 0xFF), f.push_back(v >> 8 & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  u16(0), u16(2), u16(1);
  f.push_back(32), f.push_back(32), f.push_back(0), f.push_back(0);
  // Hotspot (3, 4), then the image's size, 40 + 8 + 128 + 128 = 304, and its offset, 6 + 16 = 22.
  // Both must follow any change to the data below.
  u16(3), u16(4), u32(40 + 8 + 128 + 128), u32(22);
  // The height is 64 for a 32-line cursor because the format counts the XOR and AND masks
  // together.
  u32(40), u32(32), u32(64), u16(1), u16(1), u32(0), u32(0), u32(0), u32(0), u32(2), u32(0);
  u32(0x000000), u32(0xFFFFFF);
  // Rows are stored bottom-up, so row 31, the only one with set bits, is the cursor's top line.
  for (int row = 0; row < 32; ++row) u32(row == 31 ? 0xFFFFFFFF : 0);
  // Stored as 00 00 FF FF: the left 16 pixels are opaque, the right 16 let the screen through,
  // inverted on the top line where the XOR bits are set.
  for (int row = 0; row < 32; ++row) u32(0xFFFF0000);
  return f;
}

// A small BMP of any depth, the colour table and rows filled with a pattern.
Bytes SmallBmp(int bits, int w, int h) {
  // Four bytes for each of 2^bits colours: 8 bits give 1024 bytes. Deeper images have no table.
  const uint32_t table = bits <= 8 ? (4u << bits) : 0;
  // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
  // 16 bytes hold 15.
  const uint32_t stride = ((bits * w + 31) / 32) * 4;
  Bytes f = {'B', 'M'};
  // 54 is the 14-byte file header plus the 40-byte info header; the pixels start after those and
  // the table.
  Le32(f, 54 + table + stride * h);
  Le32(f, 0);
  Le32(f, 54 + table);
  Le32(f, 40);
  Le32(f, w);
  Le32(f, h);
  f.push_back(1), f.push_back(0), f.push_back(static_cast<uint8_t>(bits)), f.push_back(0);
  for (int i = 0; i < 6; ++i) Le32(f, 0);
  for (uint32_t i = 0; i < table + stride * h; ++i) f.push_back(static_cast<uint8_t>(i * 37 + 11));
  return f;
}

// Codes each sample with every single stage and every chain, and packs the chained ones into
// archives, one member at a time and then all together. A combination the encoder refuses is
// skipped without a message.
void ArchiveAndStageSeeds(const std::vector<Bytes>& samples) {
  struct Stage {
    const char* target;
    uint32_t flag;
  } stages[] = {{"rank", PACK_RANK}, {"range", PACK_RANGE}, {"lzss", PACK_LZSS}, {"bwt", PACK_BWT}};
  const uint32_t chains[] = {PACK_SCRAMBLED, PACK_LZSS | PACK_RANK, PACK_BWT | PACK_RANGE,
                             PACK_BWT | PACK_LZSS | PACK_RANK | PACK_SCRAMBLED, PACK_LZSS | PACK_RANGE};
  std::vector<packdat::SMember> members;
  int n = 0;
  for (const Bytes& s : samples) {
    for (const Stage& st : stages) {
      Bytes coded;
      std::string error;
      if (packdat::EncodeMember(s, st.flag, &coded, &error)) Put(st.target, "s" + std::to_string(n), coded);
    }
    for (uint32_t flags : chains) {
      Bytes coded;
      std::string error;
      if (!packdat::EncodeMember(s, flags, &coded, &error)) continue;
      Bytes in;
      // The stage target built for chains takes its flags from the first four bytes and decodes
      // the rest, so the seed has the same shape.
      Le32(in, flags);
      in.insert(in.end(), coded.begin(), coded.end());
      Put("stages", "s" + std::to_string(n) + "_" + std::to_string(flags), in);
      // Keeps the uncoded sample: BuildArchive is given the flags and the plain bytes, not the
      // coded ones.
      members.push_back({"m\\" + std::to_string(members.size()) + ".bin", s, flags});
      Bytes one;
      std::string why;
      if (packdat::BuildArchive({{"a.bin", s, flags}}, &one, &why))
        Put("archive", "one" + std::to_string(members.size()), one);
    }
    ++n;
  }
  // Flags 0 add a member stored without any stage.
  members.push_back({"plain.txt", Bytes{'a', 'b', 'c'}, 0});
  Bytes archive;
  std::string error;
  if (packdat::BuildArchive(members, &archive, &error)) Put("archive", "stages.dat", archive);
}

// Records the game writes: each demo script run for a while with clicks,
// saved at a few points.
void SaveSeeds(const std::string& plain) {
  fuzz::SetUpGame();
  int n = 0;
  for (const fs::path& p : Files(plain + "/script", ".s", 1u << 20, 6)) {
    Bytes script;
    if (!scrasm::ReadScriptFile(p.string(), script) || script.empty()) continue;
    // The script's bytes become a seed even if the game then fails to load it by name below.
    Put("script", p.filename().string(), script);
    fuzz::ResetGame();
    if (!g_scrEngine->LoadScript(p.filename().string().c_str())) continue;
    g_app->mode = MODE_SCRIPT;
    g_scrEngine->step = 0;
    for (int t = 0; t < 300; ++t) {
      fuzz::TickWithInput(t, 7);
      // Saves after ticks 99, 199 and 299, so a script gives at most three records, and none at a
      // point where the engine has no resume position.
      if (t % 100 == 99 && g_scrEngine->resumePos) {
        g_app->prevMode = g_app->mode;
        FillSaveRecord();
        // Puts the fields in the order RecordFromInput reads them back, without the thumbnail; the
        // raw record would land in the wrong fields.
        Put("save", "r" + std::to_string(n++), fuzz::InputFromRecord(reinterpret_cast<const uint8_t*>(&g_saveRecord)));
      }
    }
  }
  const char* snippets[] = {
      "OP_SET_VAR 1, 2\nOP_MESSAGE \"abc\"\nOP_END\n",
      "start:\nOP_ADD_VAR 1, 1\nOP_JUMP_IF_LT 1, 5, start\nOP_END\n",
  };
  int k = 0;
  for (const char* s : snippets) {
    scrasm::AsmOutput o;
    if (scrasm::Assemble(s, o)) Put("script", "asm" + std::to_string(k++), o.bytes);
  }
}

// Writes one entry per known opcode, its number followed by its length byte: opcode 0x10 of length
// 4 would give "\x10\x04". Numbers without an entry are passed over.
void Dictionary() {
  std::ofstream d(g_out + "/script.dict", std::ios::trunc);
  char line[64];
  for (int op = 0; op < kScrOpcodeCount; ++op) {
    const SScrOpcodeInfo* info = FindScrOpcode(static_cast<uint8_t>(op));
    if (!info) continue;
    std::snprintf(line, sizeof line, "\"\\x%02X\\x%02X\"\n", op, info->length);
    d << line;
  }
  // The doubled backslashes write the escapes out as text, which the fuzzer decodes when it loads
  // the dictionary.
  for (const char* mark : {"\\x81\\x94", "\\x81\\x90", "\\x81\\xAB", "\\x81\\xE8", "<", ">", "#", "#p",
                           "\\x82\\xA0", "\\x00"})
    d << '"' << mark << "\"\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds <game> <out>\n");
    return 2;
  }
  const std::string plain = argv[1];
  g_out = argv[2];
  fs::create_directories(g_out);

  std::vector<Bytes> samples;
  for (const fs::path& p : Files(plain + "/script", ".s", 1u << 16, 2)) samples.push_back(ReadAll(p));
  for (const fs::path& p : Files(plain, ".bmp", 1u << 16, 2)) samples.push_back(ReadAll(p));
  // Needs no game file, so the stage and archive seeds have a sample even when the directory holds
  // no match.
  samples.push_back(Bytes(300, 'a'));
  ArchiveAndStageSeeds(samples);

  for (const fs::path& p : Files(plain, ".bmp", 1u << 18, 6)) Put("bmp", p.filename().string(), ReadAll(p));
  // Five pixels do not fill whole 4-byte words except at 32 bits, so the other depths all have row
  // padding.
  for (int bits : {1, 4, 8, 16, 24, 32}) Put("bmp", "small" + std::to_string(bits), SmallBmp(bits, 5, 3));

  for (const fs::path& p : Files(plain, ".cur", 1u << 16, 4)) Put("cursor", p.filename().string(), ReadAll(p));
  Put("cursor", "mono", MonoCursor());

  for (const fs::path& p : Files(plain, ".ogg", 1u << 17, 4)) Put("ogg", p.filename().string(), ReadAll(p));
  Bytes ogg;
  if (oggenc::Encode(oggenc::Tone(440, 4000, 22050, 1), &ogg)) Put("ogg", "tone", ogg);

  const SConfigData c = DefaultConfig();
  // Only the first 0x40 bytes of the settings block make up this seed.
  Put("config", "default", Bytes(reinterpret_cast<const uint8_t*>(&c), reinterpret_cast<const uint8_t*>(&c) + 0x40));

  SaveSeeds(plain);
  Dictionary();
  std::printf("fuzz_seeds: %d seeds in %s\n", g_count, g_out.c_str());
  return 0;
}
