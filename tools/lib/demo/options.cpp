/*
 * Turns an asset list into AssetLine records and gives typed access to their options.
 * ParseAssetList reads a path, a maker and key=value pairs from each line and stores the values as
 * plain text. Numbers and lists are worked out only when a picture maker asks for them, so a
 * malformed number is not reported while parsing.
 */
#include "demo/options.h"

#include <cstdlib>
#include <sstream>

namespace demo {

std::string Options::Str(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  // A key that is present with an empty value returns that empty text, unlike Int and Num, which
  // then use the fallback.
  return it == values_.end() ? fallback : it->second;
}

int64_t Options::Int(const std::string& key, int64_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end() || it->second.empty()) return fallback;
  // Base 0 accepts decimal, 0x for hex and a leading 0 for octal, so "010" is 8. Text after the
  // number is ignored, and text that is no number gives 0.
  return std::strtoll(it->second.c_str(), nullptr, 0);
}

double Options::Num(const std::string& key, double fallback) const {
  auto it = values_.find(key);
  if (it == values_.end() || it->second.empty()) return fallback;
  return std::strtod(it->second.c_str(), nullptr);
}

std::vector<std::string> Options::List(const std::string& key) const {
  std::vector<std::string> out;
  std::string s = Str(key);
  if (s.empty()) return out;
  size_t start = 0;
  for (;;) {
    size_t bar = s.find('|', start);
    // Empty items are kept so that positions hold: "a||b" gives three items and "a|" gives two.
    out.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

// Records are added to the end of out. On failure it returns false with error set, and the lines
// read before the bad one stay in out.
bool ParseAssetList(const std::string& text, std::vector<AssetLine>& out, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counts blank and comment lines too, so the number matches the text file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t i = 0;
    // Both helpers move the shared position i, so the order in which they are called is the order
    // of the line's parts.
    auto skipBlanks = [&] {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    };
    auto word = [&] {
      size_t s = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
      return line.substr(s, i - s);
    };
    skipBlanks();
    // A # starts a comment only as the first thing on a line; further on it is ordinary text.
    if (i >= line.size() || line[i] == '#') continue;
    AssetLine a;
    a.lineNumber = number;
    a.path = word();
    skipBlanks();
    a.maker = word();
    if (a.maker.empty()) {
      error = "line " + std::to_string(number) + ": no maker after the path";
      return false;
    }
    for (;;) {
      skipBlanks();
      if (i >= line.size()) break;
      size_t eq = line.find('=', i);
      if (eq == std::string::npos) {
        error = "line " + std::to_string(number) + ": expected key=value";
        return false;
      }
      std::string key = line.substr(i, eq - i);
      i = eq + 1;
      std::string value;
      if (i < line.size() && line[i] == '"') {
        size_t close = line.find('"', i + 1);
        if (close == std::string::npos) {
          error = "line " + std::to_string(number) + ": unterminated quote";
          return false;
        }
        // Quotes let a value hold blanks, as in title="Old Town". There is no escape, so the value
        // ends at the next quote.
        value = line.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        value = word();
      }
      a.options.Set(key, value);
    }
    out.push_back(std::move(a));
  }
  return true;
}

}  // namespace demo
