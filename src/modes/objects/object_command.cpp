/*
 * Splits the text of an obj_ command into a sub-command and its fields. The first prefix in the
 * table that the text starts with sets the action, and the rest is cut at commas, with blanks and
 * tabs trimmed from each field.
 */
#include "modes/objects/object_command.h"

#include <array>
#include <utility>

namespace hotaru {
namespace {

struct Prefix {
  std::string_view text;
  ObjectAction action;
  std::string_view name;
};

// In the order they are tried.
constexpr std::array<Prefix, 10> kPrefixes = {{
    {"load ", ObjectAction::Load, "load"},
    {"del ", ObjectAction::Delete, "del"},
    {"set ", ObjectAction::Set, "set"},
    {"era ", ObjectAction::Erase, "era"},
    {"b_make", ObjectAction::MakeBuffer, "b_make"},
    {"b_end", ObjectAction::EndBuffer, "b_end"},
    {"b_reset", ObjectAction::ResetBuffer, "b_reset"},
    {"b_set ", ObjectAction::ComposeInBuffer, "b_set"},
    {"b_show", ObjectAction::ShowBuffer, "b_show"},
    {"fix", ObjectAction::Fix, "fix"},
}};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

ObjectCommand ParseObjectCommand(std::string_view text) {
  ObjectCommand out;
  for (const Prefix& p : kPrefixes) {
    // Prefixes without a trailing blank, such as "b_make", also match longer words that begin with
    // them.
    if (!text.starts_with(p.text)) continue;
    out.action = p.action;
    out.name = p.name;
    std::string_view rest = text.substr(p.text.size());
    // A blank remainder gives no fields at all, not one empty field.
    if (Trim(rest).empty()) return out;
    for (;;) {
      const size_t comma = rest.find(',');
      // "set 1, x+2 ,3" gives the fields "1", "x+2" and "3"; a trailing comma adds an empty last
      // field.
      out.fields.push_back(Trim(rest.substr(0, comma)));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    return out;
  }
  return out;
}

}  // namespace hotaru
