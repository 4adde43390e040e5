/*
 * Converts text between cp932 and UTF-8 through iconv. The string functions share Convert, which
 * opens a descriptor for each call and therefore needs no lock, while Cp932CharToUnicode keeps one
 * descriptor for the process and serialises its use.
 */
#include "platform/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace plat {
namespace {

// Converts in one go; on an invalid sequence emits `bad` and skips one byte.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out,
             std::string_view bad) {
  out.clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  bool clean = true;
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buf[1024];
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, dst - buf);
    if (r == static_cast<size_t>(-1)) {
      // Only the output buffer is full: iconv has already moved src past what it converted, so the
      // loop goes on with an empty buffer.
      if (errno == E2BIG) continue;
      clean = false;
      out.append(bad);
      // A character cut off at the end of the input also lands here, one replacement for each byte
      // left.
      ++src;
      --srcLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return clean;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  Convert("UTF-8", "CP932", cp932, out, "\xEF\xBF\xBD");
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  Convert("CP932", "UTF-8", utf8, out, "?");
  return out;
}

bool TryUtf8ToCp932(std::string_view utf8, std::string& out) {
  return Convert("CP932", "UTF-8", utf8, out, "?");
}

uint32_t Cp932CharToUnicode(uint16_t code) {
  char in[2];
  size_t n = 0;
  // 0x82A0 becomes the bytes 82 A0 and yields U+3042; codes up to 0xFF go in as a single byte.
  if (code > 0xFF) in[n++] = static_cast<char>(code >> 8);
  in[n++] = static_cast<char>(code & 0xFF);
  static std::mutex mu;
  static iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  std::lock_guard<std::mutex> lock(mu);
  // Clears whatever state an earlier failed call left in the shared descriptor.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = in;
  size_t srcLeft = n;
  unsigned char outBuf[8];
  char* dst = reinterpret_cast<char*>(outBuf);
  size_t dstLeft = sizeof outBuf;
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return 0;
  if (sizeof outBuf - dstLeft < 4) return 0;
  return outBuf[0] | outBuf[1] << 8 | outBuf[2] << 16 | static_cast<uint32_t>(outBuf[3]) << 24;
}

}  // namespace plat
