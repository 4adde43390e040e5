/*
 * Builds a game directory from a data folder of text lists and sources, and can then turn its
 * folders into archives. BuildDemoTitle runs the steps in a fixed order: pictures, sounds,
 * scripts, texts, movies, the optional bench assets, and packing last, since packing reads the
 * loose files back and deletes them. The steps share no state but the output directory. Each
 * helper returns false at its first failure and leaves a message in the caller's error string, and
 * files written before that point stay on disk.
 */
#include "demo/demo_title.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "assets/pack_decode.h"
#include "demo/bmp_file.h"
#include "demo/movies.h"
#include "demo/options.h"
#include "demo/pictures.h"
#include "demo/sounds.h"
#include "gfx/dib.h"
#include "oggenc/oggenc.h"
#include "packdat/encode.h"
#include "platform/cp932.h"
#include "scrasm/scrasm.h"

namespace fs = std::filesystem;

namespace demo {
namespace {

// Binary mode keeps CR bytes, which MakeTexts strips itself. An empty file is a success with an
// empty string, because only opening the file is tested.
bool ReadText(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// Opening at the end makes tellg give the size, so the buffer is sized once before seeking back to
// the start. An empty file succeeds without a read.
bool ReadBytes(const fs::path& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamsize size = in.tellg();
  if (size < 0) return false;
  out.resize(static_cast<size_t>(size));
  in.seekg(0);
  return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

// A relative path of the lists, kept inside the game directory.
bool SafeRelative(const std::string& p) {
  // Backslashes are refused outright because fs::path splits on them only on Windows; elsewhere
  // "..\x" would pass the loop below as one ordinary name.
  if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos) return false;
  for (const auto& part : fs::path(p)) {
    // Compares whole components, so "bmp/../x" is refused while a name such as "a..b" passes.
    if (part == "..") return false;
  }
  return true;
}

std::string Where(const char* list, const AssetLine& a) {
  return std::string(list) + " line " + std::to_string(a.lineNumber) + " (" + a.path + "): ";
}

// Reads and parses one of the asset lists of the data folder.
bool ReadList(const std::string& dataDir, const char* list, std::vector<AssetLine>& lines, std::string& error) {
  const fs::path path = fs::path(dataDir) / list;
  std::string text;
  if (!ReadText(path, text)) {
    error = "cannot read " + path.string();
    return false;
  }
  if (!ParseAssetList(text, lines, error)) {
    // The parser's message does not come with the list's name here, so it is put in front.
    error = std::string(list) + " " + error;
    return false;
  }
  return true;
}

// Runs the list from top to bottom. Lines that wanted turns down are skipped before their path or
// maker is checked, so a faulty line stops the run only when it is selected. A null wanted selects
// every line.
bool MakePictures(const std::string& dataDir, const fs::path& out, std::string& error,
                  const char* list = "pictures.txt", const std::function<bool(const std::string&)>& wanted = nullptr) {
  std::vector<AssetLine> lines;
  if (!ReadList(dataDir, list, lines, error)) return false;
  for (const AssetLine& a : lines) {
    if (wanted && !wanted(a.path)) continue;
    if (!SafeRelative(a.path)) {
      error = Where(list, a) + "the path must stay inside the game directory";
      return false;
    }
    Picture p = MakePicture(a.maker, a.options);
    // A picture without a surface is how MakePicture reports a maker name it does not know.
    if (!p.dib) {
      error = Where(list, a) + "no picture maker \"" + a.maker + "\"";
      return false;
    }
    if (!WriteBmp((out / a.path).string(), *p.dib, p.bits)) {
      error = Where(list, a) + "cannot write the picture";
      return false;
    }
  }
  return true;
}

// Maps a line's maker name to a generator and supplies a default for each option the line leaves
// out. False means the name matched none of the branches; MakeSounds turns that into the message.
bool MakeSound(const AssetLine& a, oggenc::Pcm& pcm) {
  const Options& o = a.options;
  if (a.maker == "music") {
    pcm = MakeMusic(o.Num("root", 261.63), int(o.Int("bpm", 90)), int(o.Int("bars", 4)), uint32_t(o.Int("seed", 1)));
  } else if (a.maker == "click") {
    pcm = MakeClick(o.Num("from", 1600), o.Num("to", 800), int(o.Int("ms", 80)));
  } else if (a.maker == "chime") {
    pcm = MakeChime(o.Num("hz", 880), int(o.Int("ms", 1200)));
  } else if (a.maker == "thud") {
    pcm = MakeThud(int(o.Int("ms", 300)), o.Num("brightness", 0.2), uint32_t(o.Int("seed", 1)));
  } else if (a.maker == "voice") {
    pcm = MakeVoice(o.Num("pitch", 250), int(o.Int("syllables", 5)), uint32_t(o.Int("seed", 1)));
  } else if (a.maker == "tone") {
    // Tone takes a sample count at 44100 Hz. Multiplying before dividing keeps the precision: 500
    // ms gives 22050, while 44100 / 1000 taken first would round to 44 and give 22000.
    pcm = oggenc::Tone(o.Num("hz", 440), int(o.Int("ms", 500)) * 44100 / 1000);
  } else {
    return false;
  }
  return true;
}

// Same walk as MakePictures, but the sound's parent folder is made first. The result of making it
// is not looked at; EncodeFile's result decides whether the line failed.
bool MakeSounds(const std::string& dataDir, const fs::path& out, std::string& error,
                const char* list = "sounds.txt", const std::function<bool(const std::string&)>& wanted = nullptr) {
  std::vector<AssetLine> lines;
  if (!ReadList(dataDir, list, lines, error)) return false;
  for (const AssetLine& a : lines) {
    if (wanted && !wanted(a.path)) continue;
    if (!SafeRelative(a.path)) {
      error = Where(list, a) + "the path must stay inside the game directory";
      return false;
    }
    oggenc::Pcm pcm;
    if (!MakeSound(a, pcm)) {
      error = Where(list, a) + "no sound maker \"" + a.maker + "\"";
      return false;
    }
    std::error_code ec;
    fs::create_directories((out / a.path).parent_path(), ec);
    if (!oggenc::EncodeFile(pcm, (out / a.path).string(), float(a.options.Num("quality", 0.3)))) {
      error = Where(list, a) + "cannot encode the sound";
      return false;
    }
  }
  return true;
}

// Every texts/<name>.txt (UTF-8, one paragraph a line) becomes
// script/<name>.txt in cp932 with CR LF line ends, as the notebook reads its
// profiles.
bool MakeTexts(const std::string& dataDir, const fs::path& out, std::string& error) {
  fs::path dir = fs::path(dataDir) / "texts";
  std::error_code ec;
  // The texts folder is optional: without it there is nothing to convert and the step succeeds,
  // unlike MakeScripts, which needs at least one source.
  if (!fs::is_directory(dir, ec)) return true;
  fs::create_directories(out / "script", ec);
  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.path().extension() == ".txt") sources.push_back(entry.path());
  // Directory order is unspecified, so sorting makes the order of work, and with it the first
  // error reported, the same on each run.
  std::sort(sources.begin(), sources.end());
  for (const fs::path& src : sources) {
    std::string text;
    if (!ReadText(src, text)) {
      error = "cannot read " + src.string();
      return false;
    }
    std::string converted;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      // Sources with CR LF ends leave a CR on the line after getline; without this the output
      // would end its lines in CR CR LF.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::string cp932;
      if (!plat::TryUtf8ToCp932(line, cp932)) {
        error = src.filename().string() + ": a character cp932 does not have";
        return false;
      }
      // A last line without a newline also gets CR LF, and a final newline in the source adds no
      // extra empty line.
      converted += cp932 + "\r\n";
    }
    std::ofstream f(out / "script" / src.filename(), std::ios::binary);
    f << converted;
    // Tested after the write, so this catches a file that could not be opened as well as a failed
    // write.
    if (!f) {
      error = "cannot write " + src.filename().string();
      return false;
    }
  }
  return true;
}

// Every scripts/<name>.scr becomes script/<name>.s.
bool MakeScripts(const std::string& dataDir, const fs::path& out, std::string& error) {
  fs::path dir = fs::path(dataDir) / "scripts";
  std::error_code ec;
  fs::create_directories(out / "script", ec);
  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.path().extension() == ".scr") sources.push_back(entry.path());
  // A missing folder sets ec and a folder without .scr files leaves the list empty; both end the
  // build here.
  if (ec || sources.empty()) {
    error = "no scripts in " + dir.string();
    return false;
  }
  std::sort(sources.begin(), sources.end());
  for (const fs::path& src : sources) {
    fs::path target = out / "script" / (src.stem().string() + ".s");
    std::string why;
    if (!scrasm::AssembleFile(src.string(), target.string(), why)) {
      error = src.filename().string() + ": " + why;
      return false;
    }
  }
  return true;
}

// Matches the folder's bare name, so these must stay in step with the sound folders PackDemoTitle
// lists.
bool IsSoundFolder(const std::string& name) { return name == "bgm" || name == "se" || name == "voice"; }

// Replaces a folder of the game by "<folder>.dat" beside it.
bool PackFolder(const fs::path& folder, std::string& error) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  // The sorted position fixes both the member order and the index given to DemoMemberStages, so
  // the same files get the same stages on each run.
  std::sort(files.begin(), files.end());
  const bool sounds = IsSoundFolder(folder.filename().string());
  std::vector<packdat::SMember> members;
  for (size_t i = 0; i < files.size(); ++i) {
    packdat::SMember m;
    m.name = files[i].filename().string();
    // The limit counts bytes, not characters: 31 bytes are accepted, 32 are refused.
    if (m.name.size() > 31) {
      error = "member name too long: " + m.name;
      return false;
    }
    if (!ReadBytes(files[i], m.data)) {
      error = "cannot read " + files[i].string();
      return false;
    }
    // Streamed sounds must be stored as they are.
    m.flags = sounds ? 0 : DemoMemberStages(i, m.data.size());
    members.push_back(std::move(m));
  }
  fs::path archive = folder.parent_path() / (folder.filename().string() + ".dat");
  std::string why;
  if (!packdat::WriteArchive(archive.string(), members, &why)) {
    error = "cannot write " + archive.string() + ": " + why;
    return false;
  }
  // The loose files go only after the archive was written; on an earlier failure the folder is
  // still there.
  fs::remove_all(folder, ec);
  return !ec;
}

}  // namespace

// The path is fixed when the library is compiled, so a program moved to another machine has to be
// given dataDir.
std::string DefaultDemoDataDir() { return KORV_DEMO_DATA_DIR; }

uint32_t DemoMemberStages(size_t n, size_t size) {
  // The block-sorting and range stages are slow to encode; large pictures
  // take the quick ones so the packed game is made in seconds.
  static const uint32_t kQuick[] = {
      PACK_LZSS, PACK_RANK, PACK_LZSS | PACK_RANGE, PACK_SCRAMBLED | PACK_LZSS, 0, PACK_SCRAMBLED,
  };
  // Member 13 takes 13 % 6 = 1, PACK_RANK, when it is above the limit, and 13 % 11 = 2,
  // PACK_RANGE, from the longer table otherwise. A size of exactly kQuickStagesAbove still uses
  // the longer table.
  if (size > kQuickStagesAbove) return kQuick[n % (sizeof kQuick / sizeof kQuick[0])];
  static const uint32_t kStages[] = {
      0,
      PACK_LZSS,
      PACK_RANGE,
      PACK_RANK,
      PACK_BWT,
      PACK_LZSS | PACK_RANGE,
      PACK_BWT | PACK_LZSS,
      PACK_RANK | PACK_RANGE,
      PACK_SCRAMBLED,
      PACK_SCRAMBLED | PACK_LZSS,
      PACK_BWT | PACK_RANGE,
  };
  return kStages[n % (sizeof kStages / sizeof kStages[0])];
}

// Uses the same two list walkers as the main build with other list names. Sounds are not started
// when a picture fails, so error keeps the first message.
bool BuildBenchAssets(const std::string& outDir, const std::string& dataDir,
                      const std::function<bool(const std::string&)>& wanted, std::string& error) {
  const std::string data = dataDir.empty() ? DefaultDemoDataDir() : dataDir;
  return MakePictures(data, fs::path(outDir), error, "bench_pictures.txt", wanted) &&
         MakeSounds(data, fs::path(outDir), error, "bench_sounds.txt", wanted);
}

bool BuildDemoTitle(const std::string& outDir, const DemoOptions& options, std::string& error) {
  std::string dataDir = options.dataDir.empty() ? DefaultDemoDataDir() : options.dataDir;
  fs::path out(outDir);
  std::error_code ec;
  fs::create_directories(out, ec);
  // create_directories also returns false for a directory that already exists, so the error code
  // is tested instead of the result.
  if (ec) {
    error = "cannot make " + outDir + ": " + ec.message();
    return false;
  }
  if (!MakePictures(dataDir, out, error) || !MakeSounds(dataDir, out, error) || !MakeScripts(dataDir, out, error) ||
      !MakeTexts(dataDir, out, error) || !WriteDemoMovies(out.string(), error))
    return false;
  // Has to come before packing, so that bench files placed in the packed folders go into the
  // archives too.
  if (options.bench && !BuildBenchAssets(outDir, dataDir, nullptr, error)) return false;
  return !options.packed || PackDemoTitle(outDir, error);
}

// Folders that are not there are skipped, so a game without voices packs normally and a second run
// over a packed game finds nothing to do.
bool PackDemoTitle(const std::string& gameDir, std::string& error) {
  const fs::path out(gameDir);
  for (const char* folder : {"script", "bmp", "chara", "system", "se", "voice", "bgm"}) {
    if (fs::is_directory(out / folder) && !PackFolder(out / folder, error)) return false;
  }
  return true;
}

}  // namespace demo
