// The text of an "obj_" command: which sub-command it is and its comma-separated fields. Pure.
#pragma once

#include <string_view>
#include <vector>

namespace hotaru {

constexpr int kObjectSlots = 32;

enum class ObjectAction {
  Load,
  Delete,
  Set,
  Erase,
  MakeBuffer,
  EndBuffer,
  ResetBuffer,
  ComposeInBuffer,
  ShowBuffer,
  Fix,
  Unknown
};

struct ObjectCommand {
  ObjectAction action = ObjectAction::Unknown;
  std::string_view name;                 // the sub-command as the trace names it
  std::vector<std::string_view> fields;  // split at commas, blanks around each field removed
};

// The sub-command is the first of "load ", "del ", "set ", "era ", "b_make", "b_end",
// "b_reset", "b_set ", "b_show", "fix" that the text starts with; the fields follow it.
ObjectCommand ParseObjectCommand(std::string_view text);

}  // namespace hotaru
