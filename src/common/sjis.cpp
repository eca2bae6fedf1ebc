/*
 * Shift-JIS helpers: an ASCII upper-caser that steps over real CP932 double-byte characters, and
 * CP932/UTF-8 conversion through one iconv descriptor per direction and thread. Each public
 * conversion goes through Converter::Run: the strict forms return nullopt on bad input, and the
 * lossy forms replace each bad byte with '?'. DecodeChar converts one character strictly and
 * decodes the first UTF-8 sequence by hand.
 */
#include "common/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace hotaru::sjis {
namespace {

bool IsCp932Lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// One converter per direction and thread, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != iconv_t(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the whole input; on an invalid sequence either fails or, when lossy, writes '?'
  // and skips one input byte.
  std::optional<std::string> Run(std::string_view in, bool lossy) {
    if (cd_ == iconv_t(-1)) return std::nullopt;
    // Resets the shift state, since the descriptor is reused across calls.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    // When this buffer fills, iconv reports E2BIG; the converted part has already been appended,
    // so the loop simply continues with the buffer empty again.
    std::vector<char> buf(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    while (srcLeft > 0) {
      char* dst = buf.data();
      size_t dstLeft = buf.size();
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buf.data(), size_t(dst - buf.data()));
      if (r != size_t(-1)) continue;
      if (errno == E2BIG) continue;
      if (!lossy) return std::nullopt;
      // Any other error: one input byte is replaced by '?' and skipped and the state reset, so a
      // bad two-byte pair may give '?' followed by whatever its second byte converts to.
      out.push_back('?');
      ++src;
      --srcLeft;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

Converter& ToUtf8Converter() {
  // If iconv_open fails, the descriptor stays invalid and every Run returns nullopt, so the lossy
  // forms then give an empty string.
  thread_local Converter c("UTF-8", "CP932");
  return c;
}
Converter& FromUtf8Converter() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    uint8_t b = uint8_t(out[i]);
    if (IsCp932Lead(b)) {
      // A lead byte in the last position steps i past the end, and the loop stops.
      ++i;  // keep the trail byte as it is
    } else if (b >= 'a' && b <= 'z') {
      out[i] = char(b - 'a' + 'A');
    }
  }
  return out;
}

std::optional<std::string> ToUtf8(std::string_view sjisText) {
  return ToUtf8Converter().Run(sjisText, false);
}
std::optional<std::string> FromUtf8(std::string_view utf8Text) {
  return FromUtf8Converter().Run(utf8Text, false);
}
std::string ToUtf8Lossy(std::string_view sjisText) {
  return ToUtf8Converter().Run(sjisText, true).value_or(std::string());
}
std::string FromUtf8Lossy(std::string_view utf8Text) {
  return FromUtf8Converter().Run(utf8Text, true).value_or(std::string());
}

char32_t DecodeChar(std::string_view sjisChar) {
  auto utf8 = ToUtf8(sjisChar);
  if (!utf8 || utf8->empty()) return 0xFFFD;
  const auto* s = reinterpret_cast<const uint8_t*>(utf8->data());
  size_t n = utf8->size();
  if (s[0] < 0x80) return s[0];
  if ((s[0] & 0xE0) == 0xC0 && n >= 2) return char32_t(((s[0] & 0x1F) << 6) | (s[1] & 0x3F));
  if ((s[0] & 0xF0) == 0xE0 && n >= 3)
    return char32_t(((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
  if ((s[0] & 0xF8) == 0xF0 && n >= 4)
    return char32_t(((s[0] & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) |
                    (s[3] & 0x3F));
  return 0xFFFD;
}

}  // namespace hotaru::sjis
