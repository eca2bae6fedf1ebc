/*
 * Walks a fixed order of archive indexes for each kind of resource and takes the first archive
 * holding a usable entry of the name, so a name in an earlier archive hides the same name in later
 * ones. Sound lookups also derive the playback kind from the archive that matched.
 */
#include "resources/archive_lookup.h"

#include <cstdio>
#include <initializer_list>

namespace hotaru {
namespace {

// Returns the archive and entry number of the first archive in `order` whose Find gives an entry,
// or nullopt when none does.
std::optional<EntryRef> FirstOf(const ArchiveSet& archives, std::initializer_list<Archive> order,
                                std::string_view name) {
  for (Archive a : order) {
    if (int e = archives[a].Find(name); e >= 0) return EntryRef{a, e};
  }
  return std::nullopt;
}

}  // namespace

std::optional<EntryRef> FindScriptEntry(const ArchiveSet& archives, std::string_view name) {
  return FirstOf(archives, {Archive::Data2, Archive::Data}, name);
}

std::optional<EntryRef> FindPictureEntry(const ArchiveSet& archives, std::string_view name) {
  return FirstOf(archives, {Archive::Gjp, Archive::Gra2, Archive::Gra}, name);
}

SoundKind SoundKindOf(Archive archive) {
  switch (archive) {
    case Archive::Wav5:
      return SoundKind::WaveFile;
    case Archive::Se0:
    case Archive::Se1:
      return SoundKind::CompressedEffect;
    case Archive::Se2:
      return SoundKind::LoopingEffect;
    // Every other archive counts as compressed voice; in the sound order that is Wav1 to Wav4.
    default:
      return SoundKind::CompressedVoice;
  }
}

std::optional<SoundRef> FindSound(const ArchiveSet& archives, std::string_view name) {
  auto where = FirstOf(archives,
                       {Archive::Wav5, Archive::Wav1, Archive::Wav2, Archive::Wav3, Archive::Wav4,
                        Archive::Se0, Archive::Se1, Archive::Se2},
                       name);
  if (!where) return std::nullopt;
  return SoundRef{*where, SoundKindOf(where->archive)};
}

int FindMusic(const ArchiveSet& archives, int number) {
  char name[16];
  // Numbers below 100 are zero-padded to two digits: 7 gives "M07", 123 gives "M123".
  std::snprintf(name, sizeof name, "M%02d", number);
  return archives[Archive::Bgm].Find(name);
}

int FindAnimation(const ArchiveSet& archives, std::string_view name) {
  return archives[Archive::Anim].Find(name);
}

}  // namespace hotaru
