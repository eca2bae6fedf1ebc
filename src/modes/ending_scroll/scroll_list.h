// The credit list of the ending scroll: the script entry "sroll", one text line a line up to a
// line "}". Pure: the list's bytes in (lines NUL-ended, as the auxiliary script buffer holds
// them), the lines out.
#pragma once

#include <string>
#include <vector>

#include "common/bytes.h"

namespace hotaru {

// The most lines the scroll draws: its text image is 24 rows a line, so this keeps it to 24,000
// rows (about 20 MB); the lines after it are left out.
constexpr size_t kMaxEndingScrollLines = 1000;

struct EndingScrollList {
  std::vector<std::string> Lines;  // Shift-JIS, without the NUL
  bool Cut = false;                // lines past kMaxEndingScrollLines were left out
};

// The lines before the first line equal to "}" (all of them when there is none).
EndingScrollList ParseEndingScrollList(ByteView list);

}  // namespace hotaru
