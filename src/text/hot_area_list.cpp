/*
 * Reads the hot areas of one label from the "map" definition list, and lists the faults of a whole
 * list that reading passes over. ParseHotAreas finds the label line, reads the count line (clamped
 * to 0..kMaxChoices), then turns that many data lines into areas with ReadArea. CheckHotAreaList
 * walks the same lines in the same order, keeping whether a count is due and how many area lines
 * are still due, so that each message names the line as the reader would take it. CheckArea checks
 * one area line's field count and numbers. Both paths convert numbers through Coordinate, so a
 * "read as" value in a message is the value the game uses.
 */
#include "text/hot_area_list.h"

#include <algorithm>
#include <map>
#include <utility>

#include "common/number_text.h"
#include "common/sjis.h"

namespace hotaru {
namespace {

// The lenient conversion, held far inside 32 bits: the rectangle's sizes and corners are added
// and subtracted later.
int32_t Coordinate(std::string_view s) {
  // The limit keeps sums and differences of two coordinates inside int32: 999999999 - (-999999999)
  // = 1999999998, below 2147483647.
  constexpr int32_t kLimit = 999999999;
  return std::clamp(ParseLenientInt(s), -kLimit, kLimit);
}

bool IsLabel(std::string_view line) {
  return !line.empty() && line[0] == ':';
}

HotAreaDefinition ReadArea(std::string_view line) {
  HotAreaDefinition a;
  a.key = GetField(line, 0);
  ChoiceRectangle& r = a.rect;
  r = {Coordinate(GetField(line, 1)), Coordinate(GetField(line, 2)), Coordinate(GetField(line, 3)),
       Coordinate(GetField(line, 4))};
  // The corners are sorted per axis: "k,50,20,10,5" reads Left 50, Top 20, Right 10, Bottom 5 and
  // ends as Left 10, Right 50, Top 5, Bottom 20.
  if (r.Right < r.Left) std::swap(r.Left, r.Right);
  if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
  if (!a.key.empty() && a.key[0] == '#') {
    HotAreaHighlight& h = a.extra;
    h.Left = Coordinate(GetField(line, 5));
    h.Top = Coordinate(GetField(line, 6));
    h.Right = Coordinate(GetField(line, 7));
    h.Bottom = Coordinate(GetField(line, 8));
    // The destination counts as given when field 10 is non-empty. Without it, the highlight lands
    // at the source rectangle's own left and top.
    const bool hasDest = !GetField(line, 9).empty();
    h.DestX = hasDest ? Coordinate(GetField(line, 9)) : h.Left;
    h.DestY = hasDest ? Coordinate(GetField(line, 10)) : h.Top;
  }
  return a;
}

std::string Quoted(std::string_view text) {
  std::string out(1, '\'');
  out += sjis::ToUtf8Lossy(text);
  out += '\'';
  return out;
}

void CheckArea(std::string_view line, int lineNo, std::vector<DefinitionProblem>& out) {
  const std::string key = GetField(line, 0);
  const bool extra = !key.empty() && key[0] == '#';
  const int fields = FieldCount(line);
  if (key.empty()) out.push_back({lineNo, "area without a key (field 1 is empty)"});
  // A plain key needs exactly 5 fields and a '#' key needs 9 or 11. Ten fields (a destination x
  // without its y) is also reported: "#a,0,0,9,9,0,0,9,9,5" gives "has 10 fields; 9 or 11 are
  // read".
  const int wanted = extra ? 9 : 5;
  if (fields < wanted) {
    out.push_back({lineNo, "area " + Quoted(key) + " has " + std::to_string(fields) + " fields; " +
                               std::to_string(wanted) + " are needed" +
                               (extra ? " for a '#' key" : "")});
  } else if (fields > (extra ? 11 : 5) || (extra && fields == 10)) {
    out.push_back({lineNo, "area " + Quoted(key) + " has " + std::to_string(fields) + " fields; " +
                               (extra ? "9 or 11" : "5") + " are read"});
  }
  // Only fields the reader uses are checked. Field 0 (the key) and any extra fields are skipped,
  // and messages number fields from 1.
  for (int n = 1; n < std::min(fields, extra ? 11 : 5); ++n) {
    const std::string field = GetField(line, n);
    if (!IsCleanLenientNumber(field)) {
      out.push_back({lineNo, "field " + std::to_string(n + 1) + " " + Quoted(field) +
                                 " is not a number (read as " + std::to_string(Coordinate(field)) +
                                 ")"});
    }
  }
}

}  // namespace

HotAreaSet ParseHotAreas(std::string_view listText, std::string_view name) {
  HotAreaSet set;
  std::string label(1, ':');
  label.append(name);
  label = sjis::UpperCase(label);
  DefinitionText text(listText);
  while (text.LinesLeft() && !set.found) set.found = sjis::UpperCase(text.NextLine()) == label;
  if (!set.found) return set;
  // The count is clamped: "-3" reads no areas and "500" reads kMaxChoices.
  const int count = std::clamp(Coordinate(text.NextDataLine()), 0, kMaxChoices);
  for (int i = 0; i < count && text.LinesLeft(); ++i) {
    const std::string_view line = text.NextDataLine();
    if (line.empty()) break;  // only blank lines were left
    set.areas.push_back(ReadArea(line));
  }
  return set;
}

std::vector<DefinitionProblem> CheckHotAreaList(std::string_view listText) {
  std::vector<DefinitionProblem> out;
  // emplace never overwrites an entry, so each label keeps the line where it first appeared for
  // the duplicate message.
  std::map<std::string, int> labels;  // upper-cased label -> line
  DefinitionText text(listText);
  std::string current;  // the label being read
  int areasLeft = 0, counted = 0;
  bool countDue = false;
  while (text.LinesLeft()) {
    const std::string_view line = text.NextDataLine();
    if (line.empty()) break;
    const int lineNo = text.LineNumber();
    // The line right after a label is its count, whatever it holds.
    if (countDue) {
      countDue = false;
      const int32_t n = Coordinate(line);
      if (!IsCleanLenientNumber(line)) {
        out.push_back({lineNo, "the count of " + Quoted(current) + ", " + Quoted(line) +
                                   ", is not a number (read as " + std::to_string(n) + ")"});
      } else if (n < 0 || n > kMaxChoices) {
        out.push_back({lineNo, "the count of " + Quoted(current) + " is " + std::to_string(n) +
                                   "; 0 to " + std::to_string(kMaxChoices) + " areas are read"});
      }
      // The count is clamped as ParseHotAreas clamps it, so the area lines expected next are the
      // ones the game reads.
      areasLeft = counted = std::clamp(n, 0, kMaxChoices);
      continue;
    }
    // areasLeft is decremented first, so counted - areasLeft is the 1-based area number. With a
    // count of 3, a label on the first area line gives "area 1 of".
    if (areasLeft > 0) {
      --areasLeft;
      // The label is reported and then falls through to the label branch below. Its own definition
      // is then checked as well, with areasLeft reset to 0.
      if (IsLabel(line)) {
        out.push_back({lineNo, "label " + Quoted(line) + " where area " +
                                   std::to_string(counted - areasLeft) + " of " + Quoted(current) +
                                   " was expected (its count is " + std::to_string(counted) +
                                   "); the game reads it as an area"});
      } else {
        CheckArea(line, lineNo, out);
        continue;
      }
    }
    if (IsLabel(line)) {
      current = std::string(line);
      const std::string upper = sjis::UpperCase(line);
      // The map keeps upper-cased keys, so ":a" and ":A" count as the same label, as in
      // ParseHotAreas.
      if (auto [it, fresh] = labels.emplace(upper, lineNo); !fresh) {
        out.push_back({lineNo, "label " + Quoted(line) + " is given again (line " +
                                   std::to_string(it->second) + "); the first one is used"});
      }
      countDue = true;
      areasLeft = 0;
      continue;
    }
    // Any other line is either before the first label or beyond the counted areas of the current
    // one.
    out.push_back({lineNo, current.empty()
                               ? "line " + Quoted(line) + " before any label"
                               : "line " + Quoted(line) + " after the " + std::to_string(counted) +
                                     " areas of " + Quoted(current) + ": never read"});
  }
  // These cases arise only when the list ends mid-definition. For example, a count of 4 followed
  // by two area lines gives "ends after 2 of its 4 areas".
  if (countDue) out.push_back({text.LineNumber(), "label " + Quoted(current) + " has no count"});
  if (areasLeft > 0) {
    out.push_back({text.LineNumber(), Quoted(current) + " ends after " +
                                          std::to_string(counted - areasLeft) + " of its " +
                                          std::to_string(counted) + " areas"});
  }
  return out;
}

}  // namespace hotaru
