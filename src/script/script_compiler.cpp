#include "script/script_compiler.h"

#include <cstdio>

#include "common/sjis.h"

namespace hotaru {
namespace {

constexpr size_t kMaxLineBytes = 255;

// Length of the UTF-8 sequence starting at text[pos], or 0 when it is malformed.
size_t Utf8SequenceLength(std::string_view text, size_t pos) {
  const uint8_t b = uint8_t(text[pos]);
  const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (n == 0 || pos + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((uint8_t(text[pos + k]) & 0xC0) != 0x80) return 0;
  }
  return n;
}

char32_t DecodeUtf8(std::string_view ch) {
  const uint8_t b = uint8_t(ch[0]);
  if (ch.size() == 1) return b;
  char32_t cp = b & (0x7F >> ch.size());
  for (size_t k = 1; k < ch.size(); ++k) cp = (cp << 6) | (uint8_t(ch[k]) & 0x3F);
  return cp;
}

// One problem for each character of a line that has no Shift-JIS form or is not UTF-8.
void ReportUnconvertible(std::string_view line, int lineNo, std::vector<ScriptProblem>& out) {
  for (size_t pos = 0; pos < line.size();) {
    const size_t n = Utf8SequenceLength(line, pos);
    if (n == 0) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "byte 0x%02X is not UTF-8", unsigned(uint8_t(line[pos])));
      out.push_back({lineNo, buf});
      ++pos;
      continue;
    }
    const std::string_view ch = line.substr(pos, n);
    if (!sjis::FromUtf8(ch)) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "U+%04X", unsigned(DecodeUtf8(ch)));
      out.push_back({lineNo, std::string(buf) + " '" + std::string(ch) +
                                 "' has no Shift-JIS form"});
    }
    pos += n;
  }
}

}  // namespace

std::vector<std::string_view> SourceLines(std::string_view src) {
  std::vector<std::string_view> lines;
  if (src.starts_with("\xEF\xBB\xBF")) src.remove_prefix(3);
  size_t pos = 0;
  while (pos < src.size()) {
    size_t end = src.find('\n', pos);
    if (end == std::string_view::npos) end = src.size();
    std::string_view line = src.substr(pos, end - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

CompiledScript CompileScriptSource(std::string_view src) {
  CompiledScript result;
  int lineNo = 0;
  for (std::string_view line : SourceLines(src)) {
    ++lineNo;
    auto converted = sjis::FromUtf8(line);
    if (!converted) {
      ReportUnconvertible(line, lineNo, result.problems);
      converted = sjis::FromUtf8Lossy(line);
    }
    // A NUL would end the stored line early and shift every later line; no trail byte of
    // Shift-JIS is 0, so each one here came from the source.
    for (char& c : *converted) {
      if (c == '\0') {
        c = '?';
        result.problems.push_back({lineNo, "a NUL byte inside the line is stored as '?'"});
      }
    }
    if (converted->size() > kMaxLineBytes) {
      result.problems.push_back({lineNo, "line is " + std::to_string(converted->size()) +
                                             " bytes in Shift-JIS (at most 255)"});
    }
    result.bytes.insert(result.bytes.end(), converted->begin(), converted->end());
    result.bytes.push_back(0);
  }
  return result;
}

std::string DecompileScript(ByteView entry) {
  std::string out;
  // A line that ends with CR gets one more: compiling drops one CR before each line end, and
  // the round trip must give back the same bytes.
  auto addLine = [&](size_t start, size_t end) {
    const std::string_view line(reinterpret_cast<const char*>(entry.data()) + start, end - start);
    out += sjis::ToUtf8Lossy(line);
    if (line.ends_with('\r')) out += '\r';
    out += '\n';
  };
  size_t start = 0;
  for (size_t i = 0; i < entry.size(); ++i) {
    if (entry[i] != 0) continue;
    addLine(start, i);
    start = i + 1;
  }
  if (start < entry.size()) addLine(start, entry.size());  // a last line without its NUL
  return out;
}

}  // namespace hotaru
