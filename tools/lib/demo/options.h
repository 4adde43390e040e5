// key=value options of one line of the demo's asset lists.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace demo {

class Options {
 public:
  void Set(const std::string& key, const std::string& value) { values_[key] = value; }
  bool Has(const std::string& key) const { return values_.count(key) != 0; }
  std::string Str(const std::string& key, const std::string& fallback = "") const;
  int64_t Int(const std::string& key, int64_t fallback = 0) const;  // decimal or 0x hex
  double Num(const std::string& key, double fallback = 0) const;
  // A value split at '|'.
  std::vector<std::string> List(const std::string& key) const;

 private:
  std::map<std::string, std::string> values_;
};

// One line of an asset list: "<path> <maker> key=value key="quoted value"".
struct AssetLine {
  int lineNumber = 0;
  std::string path;
  std::string maker;
  Options options;
};

// Parses a list; blank lines and lines starting with '#' are skipped. False
// with a message naming the line on a malformed line.
bool ParseAssetList(const std::string& text, std::vector<AssetLine>& out, std::string& error);

}  // namespace demo
