// What a file holds, judged from its bytes, so that a command given the wrong kind of file says
// what it got instead of printing garbage.
#pragma once

#include <string>

#include "common/bytes.h"

namespace hotaru::tool {

enum class DataKind {
  Empty,
  GeneralArchive,  // an MBL archive of the general layout
  ScriptArchive,   // an MBL archive of the script layout (mg_data*.mbl)
  PictureEntry,    // a compressed picture entry
  Jpeg,
  Png,
  Wave,          // a RIFF/WAVE file
  Wady,          // a compressed sound entry
  ScriptEntry,   // Shift-JIS text in NUL-ended lines (a compiled script or definition list)
  ScriptSource,  // UTF-8 text without NUL bytes
  Unknown,
};

DataKind RecogniseData(ByteView data);
// "an MBL archive", "a PNG picture", ... for messages.
const char* DataKindName(DataKind kind);

// Shift-JIS text and UTF-8 text as the recogniser judges them: at most one character in
// sixteen that is not text (a control byte, an invalid sequence). NUL bytes are line ends in
// Shift-JIS text and not text in UTF-8.
bool LooksLikeShiftJisText(ByteView data);
bool LooksLikeUtf8Text(ByteView data);

}  // namespace hotaru::tool
