/*
 * Reads whole files and replaces them through a temporary sibling file. ReplacingFileWriter opens
 * the temporary file when it is constructed. Commit writes, flushes, syncs, closes and renames
 * that file over the target. A writer destroyed without Commit deletes its temporary file.
 * RemoveAbandonedTempFiles deletes temporaries whose name ends in the mark and the id of a process
 * that no longer exists.
 */
#include "platform/files.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace hotaru {
namespace {

// The temporary file of a write: the file's name, this mark and the writer's process id.
constexpr const char* kTempMark = ".tmp";

// Tests of interrupted saves set HOTARU_TEST_WRITE_PAUSE_MS to widen the moment a write takes:
// the bytes then go out in 4 KiB pieces with that pause between them.
uint32_t WritePauseMs() {
  // Read once, on the first write; an unset variable gives 0 and a plain single write.
  static const uint32_t pause = [] {
    const char* text = std::getenv("HOTARU_TEST_WRITE_PAUSE_MS");
    return text ? uint32_t(std::strtoul(text, nullptr, 10)) : 0u;
  }();
  return pause;
}

bool WriteAll(std::FILE* file, ByteView bytes) {
  const uint32_t pause = WritePauseMs();
  if (pause == 0) return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  constexpr size_t kPiece = 4096;
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    const size_t n = std::min(kPiece, bytes.size() - at);
    // Each piece is flushed before the pause so it reaches the file while the test waits.
    if (std::fwrite(bytes.data() + at, 1, n, file) != n || std::fflush(file) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
  }
  return true;
}

}  // namespace

int RemoveAbandonedTempFiles(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  int removed = 0;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    const size_t mark = name.rfind(kTempMark);
    // A mark at position 0 means the name is only the mark and digits, with no file name before
    // them, so it is skipped.
    if (mark == std::string::npos || mark == 0) continue;
    const std::string digits = name.substr(mark + std::strlen(kTempMark));
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::strtol(digits.c_str(), nullptr, 10);
    // A file is removed only when the signal probe fails with ESRCH, meaning no such process
    // exists; a live process, this process, or one the probe may not signal (EPERM) keeps its
    // file.
    if (pid <= 0 || pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    if (fs::remove(entry.path(), ec)) ++removed;
  }
  return removed;
}

ReplacingFileWriter::ReplacingFileWriter(std::string path)
    : path_(std::move(path)), temp_(path_ + kTempMark + std::to_string(::getpid())) {
  file_ = std::fopen(temp_.c_str(), "wb");
}

ReplacingFileWriter::~ReplacingFileWriter() {
  if (!file_) return;
  std::fclose(file_);
  // Reached only when Commit never ran, since Commit clears file_.
  std::remove(temp_.c_str());
}

bool ReplacingFileWriter::Commit(ByteView bytes) {
  if (!file_) return false;
  bool ok = WriteAll(file_, bytes);
  // Each call comes before the && ok, so every step still runs after an earlier failure and the
  // file is always closed.
  ok = std::fflush(file_) == 0 && ok;
  ok = ::fsync(::fileno(file_)) == 0 && ok;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  // A failed write or rename removes the temporary and leaves the old file untouched.
  if (!ok || std::rename(temp_.c_str(), path_.c_str()) != 0) {
    std::remove(temp_.c_str());
    return false;
  }
  return true;
}

bool WriteFileReplacing(const std::string& path, ByteView bytes) {
  return ReplacingFileWriter(path).Commit(bytes);
}

std::optional<Bytes> ReadFileBytes(const std::string& path, size_t limit) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  // The buffer is sized to the limit and shrunk to the bytes read, so a longer file is cut to the
  // limit.
  Bytes bytes(limit);
  const size_t n = std::fread(bytes.data(), 1, limit, f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return std::nullopt;
  bytes.resize(n);
  return bytes;
}

}  // namespace hotaru
