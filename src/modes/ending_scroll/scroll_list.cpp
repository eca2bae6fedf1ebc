/*
 * Splits the list into NUL-terminated lines. It stops at a "}" line, at the end of the data, or
 * after kMaxEndingScrollLines lines, in which case it sets Cut.
 */
#include "modes/ending_scroll/scroll_list.h"

#include <algorithm>

namespace hotaru {

EndingScrollList ParseEndingScrollList(ByteView list) {
  EndingScrollList out;
  const char* begin = reinterpret_cast<const char*>(list.data());
  const char* end = begin + list.size();
  for (const char* p = begin; p < end;) {
    const char* nul = std::find(p, end, '\0');
    std::string_view line(p, size_t(nul - p));
    // A last line without a NUL moves p to end rather than past it.
    p = nul + (nul < end ? 1 : 0);
    if (line == "}") break;
    if (out.Lines.size() == kMaxEndingScrollLines) {
      out.Cut = true;
      break;
    }
    out.Lines.emplace_back(line);
  }
  return out;
}

}  // namespace hotaru
