#include "script/script_compiler.h"

#include "common/sjis.h"

namespace hotaru {

CompiledScript CompileScriptSource(std::string_view src) {
  CompiledScript result;
  if (src.size() >= 3 && src.substr(0, 3) == "\xEF\xBB\xBF") src.remove_prefix(3);  // BOM
  int lineNo = 0;
  size_t pos = 0;
  while (pos < src.size()) {
    size_t end = src.find('\n', pos);
    if (end == std::string_view::npos) end = src.size();
    std::string_view line = src.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++lineNo;
    auto converted = sjis::FromUtf8(line);
    if (!converted) {
      result.problems.push_back({lineNo, "a character has no Shift-JIS form"});
      converted = sjis::FromUtf8Lossy(line);
    }
    result.bytes.insert(result.bytes.end(), converted->begin(), converted->end());
    result.bytes.push_back(0);
    pos = end + 1;
  }
  return result;
}

std::string DecompileScript(ByteView entry) {
  std::string out;
  size_t start = 0;
  for (size_t i = 0; i < entry.size(); ++i) {
    if (entry[i] != 0) continue;
    std::string_view line(reinterpret_cast<const char*>(entry.data()) + start, i - start);
    out += sjis::ToUtf8Lossy(line);
    out += '\n';
    start = i + 1;
  }
  if (start < entry.size()) {  // a last line without its NUL
    std::string_view line(reinterpret_cast<const char*>(entry.data()) + start,
                          entry.size() - start);
    out += sjis::ToUtf8Lossy(line);
    out += '\n';
  }
  return out;
}

}  // namespace hotaru
