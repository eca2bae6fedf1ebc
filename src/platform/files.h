// Files the player keeps (save slots, the global files, the settings): read whole, and written so
// that a crash or a power cut at any moment leaves either the old file or the new one, never a
// mix. A write goes to a temporary file in the same folder, is flushed to the disk and is then
// renamed over the old file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

#include "common/bytes.h"

namespace hotaru {

class ReplacingFileWriter {
 public:
  // Opens the temporary file beside `path`; Ok() tells whether that worked.
  explicit ReplacingFileWriter(std::string path);
  // Without Commit the temporary file is removed and the old file stays.
  ~ReplacingFileWriter();
  ReplacingFileWriter(const ReplacingFileWriter&) = delete;
  ReplacingFileWriter& operator=(const ReplacingFileWriter&) = delete;

  bool Ok() const { return file_ != nullptr; }
  // Writes, flushes to the disk and renames over the file. False when any step failed; the old
  // file is then as it was.
  bool Commit(ByteView bytes);

 private:
  std::string path_, temp_;
  std::FILE* file_ = nullptr;
};

// Removes the temporary files in `folder` that writes of processes no longer running left
// behind (a crash in the middle of a write). Returns how many were removed.
int RemoveAbandonedTempFiles(const std::string& folder);

// WriteFileReplacing(path, bytes): the whole file through a ReplacingFileWriter.
bool WriteFileReplacing(const std::string& path, ByteView bytes);

// The file's bytes (at most `limit`), or nullopt when it does not exist or cannot be read.
std::optional<Bytes> ReadFileBytes(const std::string& path, size_t limit);

}  // namespace hotaru
