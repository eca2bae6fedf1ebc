#include "platform/files.h"

#include <unistd.h>

#include <cstdio>

namespace hotaru {

ReplacingFileWriter::ReplacingFileWriter(std::string path)
    : path_(std::move(path)), temp_(path_ + ".tmp" + std::to_string(::getpid())) {
  file_ = std::fopen(temp_.c_str(), "wb");
}

ReplacingFileWriter::~ReplacingFileWriter() {
  if (!file_) return;
  std::fclose(file_);
  std::remove(temp_.c_str());
}

bool ReplacingFileWriter::Commit(ByteView bytes) {
  if (!file_) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  ok = std::fflush(file_) == 0 && ok;
  ok = ::fsync(::fileno(file_)) == 0 && ok;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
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
  Bytes bytes(limit);
  const size_t n = std::fread(bytes.data(), 1, limit, f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return std::nullopt;
  bytes.resize(n);
  return bytes;
}

}  // namespace hotaru
