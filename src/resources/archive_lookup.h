// The lookups the game makes across its archives, each with its fixed search order. Pure index
// searches: they say where an entry is; ReadEntry / ReadEntryPart (archive.h) read it.
#pragma once

#include <optional>
#include <string_view>

#include "resources/archive_index.h"

namespace hotaru {

struct EntryRef {
  Archive archive = Archive::Count;
  int entry = -1;
};

// Scripts: mg_data2.mbl first (added or replaced scripts), then mg_data.mbl.
std::optional<EntryRef> FindScriptEntry(const ArchiveSet& archives, std::string_view name);

// Pictures: mg_gjp.mbl (JPEG), then mg_gra2.mbl, then mg_gra.mbl (compressed pictures).
std::optional<EntryRef> FindPictureEntry(const ArchiveSet& archives, std::string_view name);

enum class SoundKind {
  WaveFile,          // mg_wav5.mbl: plain RIFF wave files
  CompressedVoice,   // mg_wav1.mbl .. mg_wav4.mbl
  CompressedEffect,  // mg_se0.mbl, mg_se1.mbl
  LoopingEffect,     // mg_se2.mbl
};

struct SoundRef {
  EntryRef where;
  SoundKind kind = SoundKind::WaveFile;
};

// Voices and effects: mg_wav5.mbl, then mg_wav1.mbl to mg_wav4.mbl, then mg_se0.mbl to
// mg_se2.mbl; the first archive that holds the name gives the entry and its kind.
std::optional<SoundRef> FindSound(const ArchiveSet& archives, std::string_view name);
SoundKind SoundKindOf(Archive archive);

// Music track n: the entry "M%02d" of mg_bgm.mbl; -1 when absent.
int FindMusic(const ArchiveSet& archives, int number);

// Animation: entry number in mg_anim.mbl, or -1.
int FindAnimation(const ArchiveSet& archives, std::string_view name);

}  // namespace hotaru
