// What a save file holds of GameState: one list that maps every field of the file to the state it
// comes from, walked one way to capture a save and the other way to restore one. The few steps
// that differ (the header, the resume position, the script length that only the reload knows)
// are marked where they stand.
#pragma once

#include "common/calendar.h"
#include "system/save_codec.h"

namespace hotaru {

struct GameState;

// The record a save writes now. The header carries `when`, the day caption of V900 and the title
// of the "title" command ("(Map)" after it in map mode).
SaveFile CaptureSave(const GameState& state, const CalendarTime& when);

// Puts a (sanitised) record back into the state: flags, values, read marks, registers, backlog,
// page, names. Nothing is drawn, loaded or played; the script is not reloaded (LoadGame does
// that, and then sets ScriptPos to the record's resume position).
void RestoreSave(GameState& state, const SaveFile& file);

// The script position a save resumes at: the current position; while a choice is open, the start
// of the line that offered it, or S010 when that is set.
int32_t ResumePosition(const GameState& state);

}  // namespace hotaru
