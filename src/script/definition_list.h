// Definition lists: the script entries that lay out the special screens (map, selection tree,
// recollection, gallery, rolls). Lines of comma-separated fields, grouped by ":" label lines and
// ended by terminator lines, read from the auxiliary script buffer. Each screen parses its list
// into its own tables when it is entered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "script/definition_text.h"

namespace hotaru {

struct GameState;

// Loads the entry into the auxiliary buffer, replacing the list that was there. False when no
// script archive holds the name.
bool LoadDefinition(GameState& state, std::string_view name);

// The list in the auxiliary buffer, for the pure parsers of the screens.
std::string_view DefinitionListText(const GameState& state);

// The line at pos (without its NUL); pos moves past the NUL. At or past AuxScriptLength it
// gives the empty text and leaves pos at AuxScriptLength: loops must also stop on the length.
std::string ReadDefLine(const GameState& state, int32_t& pos);

// The next line at or after pos that is not empty (blank lines are skipped everywhere in a
// definition list); the empty text when only blank lines are left.
std::string ReadDefDataLine(const GameState& state, int32_t& pos);

// True while pos has lines left to read.
bool DefLinesLeft(const GameState& state, int32_t pos);

// The position of the line after the first line equal to the label (both upper-cased; the
// label with its colon, e.g. ":CG"), or nullopt when the list has no such line.
std::optional<int32_t> FindDefSection(const GameState& state, std::string_view label);

// The strict number conversion of definition lists: a malformed number is a data error shown as
// a message box ("Error!", "'text' is not a valid integer value") and nullopt, on which the
// screen's parse stops.
std::optional<int32_t> StrictInt(GameState& state, std::string_view text);

}  // namespace hotaru
