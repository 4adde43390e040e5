/*
 * Turns script text into command bytes and back, driven by the opcode table kScrOpcodes. Assemble
 * splits each line with Tokenize, lets EncodeCommand append the bytes, and fills in label
 * addresses once the whole source is read. Disassemble reads commands with DecodeCommand and
 * encodes each one again; what does not come back byte for byte is printed as raw .bytes. FieldsOf
 * supplies both directions with the same operand layout. The file functions add scrambling on the
 * way to disk and undo it on reading.
 */
#include "scrasm/scrasm.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "platform/cp932.h"
#include "scenario/scr_opcodes.h"
#include "scenario/scr_transform.h"

namespace scrasm {
namespace {

// The kind selects width, sign and byte order in EncodeCommand and DecodeCommand. For s the offset
// stays 0, because a text follows the fixed part of the command.
struct Field {
  char kind = 0;  // b u w d t x s
  int offset = 0;
  std::string name;
};

// Items are separated by blanks: "w4:x" gives kind w, offset 4 and name x. A null layout means no
// operands.
std::vector<Field> ParseFields(const char* layout) {
  std::vector<Field> fields;
  std::istringstream in(layout ? layout : "");
  std::string item;
  while (in >> item) {
    Field f;
    f.kind = item[0];
    size_t colon = item.find(':');
    if (f.kind != 's') f.offset = std::stoi(item.substr(1, colon - 1));
    f.name = colon == std::string::npos ? "" : item.substr(colon + 1);
    fields.push_back(f);
  }
  return fields;
}

// The layouts are parsed once, on the first call. op must be below kScrOpcodeCount, as the index
// is not checked.
const std::vector<Field>& FieldsOf(uint8_t op) {
  static std::vector<std::vector<Field>> table = [] {
    std::vector<std::vector<Field>> t(kScrOpcodeCount);
    for (int i = 0; i < kScrOpcodeCount; ++i) t[i] = ParseFields(kScrOpcodes[i].operands);
    return t;
  }();
  return table[op];
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A command may be written with or without the first three characters of its table name, in upper
// or lower case. The first entry that fits wins, and entries without a name are passed over.
int FindOpcodeByName(std::string_view name) {
  for (int i = 0; i < kScrOpcodeCount; ++i) {
    const char* n = kScrOpcodes[i].name;
    if (!n) continue;
    if (EqualsNoCase(name, n) || EqualsNoCase(name, n + 3)) return i;
  }
  return -1;
}

// One operand token of a source line.
struct Token {
  enum Kind { kNumber, kIdent, kString } kind = kNumber;
  // 64 bits wide, so that it can hold negative values as well as unsigned 32-bit ones until the
  // operand's kind is known.
  int64_t number = 0;
  std::string text;  // identifier, or the cp932 bytes of a string
};

// The dot counts as a letter so that ".bytes" is read as one word.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits one line (comment removed) into an optional label, a word and
// operand tokens.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // Commas count as blanks, and the carriage return is skipped so that files with CRLF line ends
    // work.
    if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
      ++i;
    } else if (c == ';') {
      break;
    } else if (c == '"') {
      ++i;
      // pending collects UTF-8 source text, bytes the converted cp932 result. Conversion waits
      // until a whole stretch is there, because a character may span several UTF-8 bytes.
      std::string bytes, pending;
      auto flush = [&]() -> bool {
        if (pending.empty()) return true;
        std::string converted;
        if (!plat::TryUtf8ToCp932(pending, converted)) {
          error = "text has a character cp932 cannot hold";
          return false;
        }
        bytes += converted;
        pending.clear();
        return true;
      };
      bool closed = false;
      while (i < line.size()) {
        char d = line[i];
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        if (d == '\\') {
          if (i + 1 >= line.size()) break;
          char e = line[i + 1];
          i += 2;
          if (e == 'x') {
            int h = i + 1 < line.size() ? HexDigit(line[i]) : -1;
            int l = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
            if (h < 0 || l < 0) {
              error = "\\x needs two hex digits";
              return false;
            }
            // The text before a \x byte must be converted first to keep the order. The byte itself
            // skips conversion, so "A\x81" gives 41 81 even though 81 alone is no cp932 character.
            if (!flush()) return false;
            bytes.push_back(static_cast<char>(h * 16 + l));
            i += 2;
          } else if (e == 'n') {
            pending.push_back('\n');
          } else if (e == 't') {
            pending.push_back('\t');
          } else if (e == '"' || e == '\\') {
            pending.push_back(e);
          } else {
            error = std::string("unknown escape \\") + e;
            return false;
          }
          continue;
        }
        pending.push_back(d);
        ++i;
      }
      if (!closed) {
        error = "text without its closing quote";
        return false;
      }
      if (!flush()) return false;
      Token t;
      t.kind = Token::kString;
      t.text = bytes;
      tokens.push_back(t);
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      size_t start = i;
      bool neg = c == '-';
      if (neg) ++i;
      int base = 10;
      if (i + 1 < line.size() && line[i] == '0' && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
        base = 16;
        i += 2;
      }
      int64_t v = 0;
      size_t digits = 0;
      // Letters are taken in as well, so that 12ab is reported as a bad number instead of being
      // split into a number and a word.
      while (i < line.size() && IsIdentChar(line[i])) {
        int d = HexDigit(line[i]);
        if (d < 0 || d >= base) {
          error = "bad number '" + std::string(line.substr(start, i + 1 - start)) + "'";
          return false;
        }
        v = v * base + d;
        // Checked after every digit, so v cannot overflow however long the number is. The limit is
        // on the magnitude; the operand's own range is checked in EncodeCommand.
        if (v > 0xFFFFFFFFll) {
          error = "number too large";
          return false;
        }
        ++digits;
        ++i;
      }
      // Catches a lone minus sign and "0x" without digits.
      if (digits == 0) {
        error = "bad number";
        return false;
      }
      Token t;
      t.number = neg ? -v : v;
      tokens.push_back(t);
    } else if (c == '@' || IsIdentStart(c)) {
      // The @ is dropped. It allows a label to start with a digit: @12 refers to label 12, where
      // plain 12 would be a number.
      if (c == '@') ++i;
      size_t start = i;
      while (i < line.size() && (IsIdentChar(line[i]))) ++i;
      if (i == start) {
        error = "'@' without a label";
        return false;
      }
      Token t;
      t.kind = Token::kIdent;
      t.text = std::string(line.substr(start, i - start));
      if (i < line.size() && line[i] == ':') {
        // The colon stays in the text; Assemble tells a definition from a reference by it.
        t.text.push_back(':');  // label definition
        ++i;
      }
      tokens.push_back(t);
    } else {
      error = std::string("unexpected character '") + c + "'";
      return false;
    }
  }
  return true;
}

// Overwrites bytes that already exist, lowest byte first; it does not make the vector longer.
void Put(std::vector<uint8_t>& out, size_t at, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) out[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

// A four-byte slot in the output that waits for a label's address. The line is kept for the error
// message, since the label is looked up only after the last line.
struct PendingLabel {
  size_t at;
  std::string label;
  int line;
};

// Writes one command; targets that are labels are recorded for the second
// pass.
bool EncodeCommand(uint8_t op, const std::vector<Token>& args, std::vector<uint8_t>& out,
                   std::vector<PendingLabel>* fixups, int line, std::string& error) {
  const SScrOpcodeInfo& info = kScrOpcodes[op];
  const std::vector<Field>& fields = FieldsOf(op);
  if (args.size() != fields.size()) {
    error = std::string(info.name) + " takes " + std::to_string(fields.size()) +
            " operand(s), got " + std::to_string(args.size());
    return false;
  }
  size_t base = out.size();
  // The fixed part is filled with zeros, so bytes that no operand covers come out as 0.
  out.resize(base + info.length, 0);
  out[base] = op;
  out[base + 1] = info.length;
  for (size_t k = 0; k < fields.size(); ++k) {
    const Field& f = fields[k];
    const Token& a = args[k];
    std::string what = std::string(info.name) + " " + f.name;
    if (f.kind == 's') {
      if (a.kind != Token::kString) {
        error = what + " must be a text in quotes";
        return false;
      }
      // The length byte includes the closing zero, so 254 bytes of text give the largest value it
      // can hold, 255.
      if (a.text.size() + 1 > 255) {
        error = what + " is longer than 254 bytes";
        return false;
      }
      out[base + info.textLenAt] = static_cast<uint8_t>(a.text.size() + 1);
      // The text goes behind the fixed part. Other operands are placed from base and not from the
      // end, so they still land correctly after it.
      out.insert(out.end(), a.text.begin(), a.text.end());
      out.push_back(0);
      continue;
    }
    if (f.kind == 't' && a.kind == Token::kIdent) {
      // Disassemble passes null here, since its decoded targets are plain numbers.
      if (!fixups) {
        error = what + ": label not allowed here";
        return false;
      }
      fixups->push_back({base + f.offset, a.text, line});
      continue;
    }
    if (a.kind != Token::kNumber) {
      error = what + " must be a number";
      return false;
    }
    int64_t v = a.number;
    int64_t lo = 0, hi = 0;
    int bytes = 0;
    switch (f.kind) {
      // Signed and unsigned spellings are both accepted where the bits are the same: -1 and 255
      // both store FF. Kind u takes no negative values; the default covers d, t and x.
      case 'b': lo = -128; hi = 255; bytes = 1; break;
      case 'u': lo = 0; hi = 65535; bytes = 2; break;
      case 'w': lo = -32768; hi = 65535; bytes = 2; break;
      default: lo = INT32_MIN; hi = UINT32_MAX; bytes = 4; break;
    }
    if (v < lo || v > hi) {
      error = what + " out of range: " + std::to_string(v);
      return false;
    }
    uint32_t u = static_cast<uint32_t>(v);
    if (f.kind == 'x') {
      // Kind x is stored highest byte first: 0x11223344 becomes 11 22 33 44, whereas d would give
      // 44 33 22 11.
      for (int b = 0; b < 4; ++b) out[base + f.offset + b] = static_cast<uint8_t>(u >> (24 - 8 * b));
    } else {
      Put(out, base + f.offset, u, bytes);
    }
  }
  return true;
}

std::string Hex(uint32_t v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*X", width, v);
  return buf;
}

// One text as a quoted literal: printable ASCII and convertible cp932
// characters as UTF-8, everything else as \xNN.
std::string QuoteText(const uint8_t* p, size_t n) {
  std::string s = "\"";
  size_t i = 0;
  while (i < n) {
    uint8_t c = p[i];
    if (c >= 0x20 && c < 0x7F) {
      if (c == '"' || c == '\\') s.push_back('\\');
      s.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    if (c == '\n') {
      s += "\\n";
      ++i;
      continue;
    }
    // Bytes in these two ranges begin a two-byte cp932 character; other high bytes are tried as
    // single ones.
    size_t len = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
    if (c >= 0x80 && i + len <= n) {
      std::string_view ch(reinterpret_cast<const char*>(p + i), len);
      std::string utf8 = plat::Cp932ToUtf8(ch), back;
      // A character is shown only if it converts back to the same bytes, because several cp932
      // codes can share one Unicode character. If it fails, this byte is written as \xNN and the
      // scan goes on with the next.
      if (utf8.find("\xEF\xBF\xBD") == std::string::npos &&
          plat::TryUtf8ToCp932(utf8, back) && back == ch) {
        s += utf8;
        i += len;
        continue;
      }
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", c);
    s += buf;
    ++i;
  }
  s += "\"";
  return s;
}

std::string LabelName(size_t offset) {
  char buf[24];
  // At least six hex digits, so offset 28 becomes L00001C.
  std::snprintf(buf, sizeof buf, "L%06zX", offset);
  return buf;
}

// Decodes one well-formed command at `at` into operand tokens; false when
// the command runs past the end.
bool DecodeCommand(const uint8_t* d, size_t size, size_t at, std::vector<Token>& args,
                   size_t& next) {
  if (at + 2 > size) return false;
  const SScrOpcodeInfo* info = FindScrOpcode(d[at]);
  if (!info) return false;
  size_t len = d[at + 1];
  // Two lengths are checked: the one stored in the command decides where the text and the next
  // command begin, while the table's length makes sure that each operand read below lies inside
  // the data.
  if (len < 4 || at + len > size || at + info->length > size) return false;
  size_t textLen = info->textLenAt ? d[at + info->textLenAt] : 0;
  if (at + len + textLen > size) return false;
  next = at + len + textLen;
  args.clear();
  for (const Field& f : FieldsOf(d[at])) {
    Token t;
    const uint8_t* p = d + at + f.offset;
    // Kind b comes back unsigned and w and the four-byte default signed: FF reads as 255, FFFF as
    // -1. EncodeCommand takes either form, so the bytes survive the round trip.
    switch (f.kind) {
      case 'b': t.number = p[0]; break;
      case 'u': t.number = static_cast<uint16_t>(p[0] | p[1] << 8); break;
      case 'w': t.number = static_cast<int16_t>(p[0] | p[1] << 8); break;
      case 'x': t.number = static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; break;
      case 's': {
        t.kind = Token::kString;
        const uint8_t* text = d + at + len;
        // The assembler adds the zero; a text that does not end in one cannot
        // be expressed and falls back to .bytes through the comparison.
        size_t n = textLen > 0 ? textLen - 1 : 0;
        t.text.assign(reinterpret_cast<const char*>(text), n);
        break;
      }
      default:
        t.number = static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
        break;
    }
    args.push_back(t);
  }
  return true;
}

}  // namespace

// On failure out.error names the line, and out may hold the bytes and labels gathered so far.
bool Assemble(std::string_view source, AsmOutput& out) {
  out = AsmOutput();
  std::vector<PendingLabel> fixups;
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= source.size()) {
    size_t end = source.find('\n', pos);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    std::vector<Token> tokens;
    std::string err;
    auto fail = [&](const std::string& msg) {
      out.error = "line " + std::to_string(lineNo) + ": " + msg;
      return false;
    };
    if (!Tokenize(line, tokens, err)) return fail(err);
    size_t k = 0;
    // A line may define several labels, alone or before a command. They add no bytes and stand for
    // the offset of whatever comes next, or for the end of the output.
    while (k < tokens.size() && tokens[k].kind == Token::kIdent && !tokens[k].text.empty() &&
           tokens[k].text.back() == ':') {
      std::string name = tokens[k].text.substr(0, tokens[k].text.size() - 1);
      if (out.labels.count(name)) return fail("label '" + name + "' defined twice");
      out.labels[name] = static_cast<int32_t>(out.bytes.size());
      ++k;
    }
    if (k == tokens.size()) {
      if (end == source.size()) break;
      continue;
    }
    if (tokens[k].kind != Token::kIdent) return fail("expected a command name");
    std::string word = tokens[k].text;
    std::vector<Token> args(tokens.begin() + k + 1, tokens.end());
    for (const Token& a : args)
      if (a.kind == Token::kIdent && a.text.back() == ':') return fail("label in an operand list");
    // Raw data: texts go in without a length or closing zero, and label references are refused.
    if (EqualsNoCase(word, ".bytes")) {
      for (const Token& a : args) {
        if (a.kind == Token::kString) {
          out.bytes.insert(out.bytes.end(), a.text.begin(), a.text.end());
        } else if (a.kind == Token::kNumber && a.number >= -128 && a.number <= 255) {
          out.bytes.push_back(static_cast<uint8_t>(a.number));
        } else {
          return fail(".bytes takes numbers from -128 to 255 and texts");
        }
      }
    } else {
      int op = FindOpcodeByName(word);
      if (op < 0) return fail("unknown command '" + word + "'");
      if (!EncodeCommand(static_cast<uint8_t>(op), args, out.bytes, &fixups, lineNo, err))
        return fail(err);
    }
    if (end == source.size()) break;
  }
  // Done after the last line so that commands can refer to labels further down. A slot is four
  // bytes wide whatever the address, so no offset shifts; a label at byte 40 is stored as 28 00 00
  // 00.
  for (const PendingLabel& f : fixups) {
    auto it = out.labels.find(f.label);
    if (it == out.labels.end()) {
      out.error = "line " + std::to_string(f.line) + ": unknown label '" + f.label + "'";
      return false;
    }
    Put(out.bytes, f.at, static_cast<uint32_t>(it->second), 4);
  }
  return true;
}

std::string Disassemble(const uint8_t* d, size_t size) {
  // Pass 1: command starts and jump targets.
  std::set<size_t> starts, targets;
  std::vector<Token> args;
  size_t at = 0, next = 0;
  // Stops at the first command that cannot be decoded; the second pass reaches the same point and
  // dumps the rest.
  while (at < size && DecodeCommand(d, size, at, args, next)) {
    starts.insert(at);
    const std::vector<Field>& fields = FieldsOf(d[at]);
    for (size_t k = 0; k < fields.size(); ++k)
      if (fields[k].kind == 't') targets.insert(static_cast<size_t>(static_cast<uint32_t>(args[k].number)));
    at = next;
  }
  std::string s = "; " + std::to_string(size) + " bytes\n";
  at = 0;
  while (at < size) {
    // A target inside a command or outside the data gets no label, since there is no line to put
    // it on. Its operand is then printed as a number.
    if (targets.count(at) && starts.count(at)) s += LabelName(at) + ":\n";
    if (!DecodeCommand(d, size, at, args, next)) {
      s += "  .bytes";
      // The next command's start cannot be known from here, so everything up to the end goes into
      // one .bytes line.
      for (size_t i = at; i < size; ++i) s += " " + Hex(d[i], 2);
      s += "  ; not a whole command\n";
      break;
    }
    uint8_t op = d[at];
    const std::vector<Field>& fields = FieldsOf(op);
    // Canonical form must reproduce the bytes exactly.
    std::vector<uint8_t> again;
    std::string err;
    // Fails, for example, when the stored length differs from the table's, when an unused byte is
    // not zero or when a text lacks its closing zero. Such commands are kept exactly as .bytes.
    bool canonical = EncodeCommand(op, args, again, nullptr, 0, err) && again.size() == next - at &&
                     std::memcmp(again.data(), d + at, again.size()) == 0;
    if (!canonical) {
      s += "  .bytes";
      for (size_t i = at; i < next; ++i) {
        s += ' ';
        s += Hex(d[i], 2);
      }
      s += "  ; ";
      s += kScrOpcodes[op].name;
      s += '\n';
    } else {
      s += "  ";
      s += kScrOpcodes[op].name;
      for (size_t k = 0; k < fields.size(); ++k) {
        const Field& f = fields[k];
        const Token& a = args[k];
        s += k == 0 ? " " : ", ";
        if (f.kind == 's') {
          s += QuoteText(reinterpret_cast<const uint8_t*>(a.text.data()), a.text.size());
        } else if (f.kind == 't') {
          // A negative target turns into a very large offset, finds no command start and is
          // printed with its sign.
          size_t t = static_cast<size_t>(static_cast<uint32_t>(a.number));
          s += starts.count(t) ? LabelName(t) : std::to_string(a.number);
        } else if (f.kind == 'x') {
          s += Hex(static_cast<uint32_t>(a.number), 8);
        } else {
          s += std::to_string(a.number);
        }
      }
      s += "\n";
    }
    at = next;
  }
  return s;
}

bool WriteScriptFile(const std::string& path, const std::vector<uint8_t>& plain) {
  // Scrambling works in place, so it is done on a copy and the caller's bytes stay plain.
  std::vector<uint8_t> stored = plain;
  scr::ScrambleScript(stored.data(), stored.size());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
  return static_cast<bool>(f);
}

bool ReadScriptFile(const std::string& path, std::vector<uint8_t>& plain) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  // Replaces the old contents of plain; if the file cannot be opened, plain is left as it was.
  plain.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  scr::UnscrambleScript(plain.data(), plain.size());
  return true;
}

bool AssembleFile(const std::string& sourcePath, const std::string& scriptPath,
                  std::string& error) {
  std::ifstream f(sourcePath, std::ios::binary);
  if (!f) {
    error = "cannot read " + sourcePath;
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  AsmOutput out;
  // The output file is opened only after the whole source has assembled, so a source error leaves
  // an existing script untouched.
  if (!Assemble(text, out)) {
    error = sourcePath + ": " + out.error;
    return false;
  }
  if (!WriteScriptFile(scriptPath, out.bytes)) {
    error = "cannot write " + scriptPath;
    return false;
  }
  return true;
}

}  // namespace scrasm
