/*
 * Finds the named picture's archive entry, reads it and decodes it, as a JPEG when it lies in the
 * Gjp archive and as a compressed picture otherwise.
 */
#include "resources/picture_loader.h"

#include <string>

#include "common/trace.h"
#include "resources/archive.h"
#include "resources/archive_lookup.h"
#include "resources/picture_codec.h"
#include "shell/game_state.h"

namespace hotaru {

bool LoadPicture(GameState& state, std::string_view name, Bitmap& target) {
  const auto where = FindPictureEntry(state.Archives, name);
  if (!where) return false;
  const auto bytes = ReadEntry(state.Archives[where->archive], where->entry);
  // A failed read counts as corrupt and is traced like a failed decode; only a name that no
  // archive holds returns untraced.
  const bool ok = bytes && (where->archive == Archive::Gjp ? DecodeJpeg(*bytes, target)
                                                           : DecodePicture(*bytes, target));
  if (!ok) Trace(state.Services.Trace, 3, "corrupt picture " + std::string(name));
  return ok;
}

}  // namespace hotaru
