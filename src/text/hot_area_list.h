// The hot areas of graphic choices (command clickmap), defined in the definition list "map":
// a label line ":" + name, a line with the number of areas, then one line per area:
//   key,left,top,right,bottom
// and for a key starting with "#" four more numbers (a source rectangle of the highlight
// picture) and optionally two more (where it goes; default: the source's own left and top).
// Numbers are read leniently; a rectangle given right to left or bottom to top is turned round.
// Blank lines are skipped everywhere. Pure: the list's bytes in, the areas out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/definition_text.h"
#include "text/choice_state.h"

namespace hotaru {

struct HotAreaDefinition {
  std::string key;
  ChoiceRectangle rect;
  HotAreaHighlight extra;  // "#" keys only
};

struct HotAreaSet {
  bool found = false;                    // the label is in the list
  std::vector<HotAreaDefinition> areas;  // at most kMaxChoices
};

// The areas of ":name" (label compared upper-cased) in the list's text (NUL-ended lines). As the
// game reads them: the count line, then as many lines as it says (at most kMaxChoices), whatever
// they hold, up to the end of the list.
HotAreaSet ParseHotAreas(std::string_view listText, std::string_view name);

// Every fault of a whole "map" list that the game passes over silently: lines outside any
// definition, counts that are not numbers or above kMaxChoices, fewer area lines than counted,
// fields that are not numbers, missing or extra fields, labels given twice.
std::vector<DefinitionProblem> CheckHotAreaList(std::string_view listText);

}  // namespace hotaru
