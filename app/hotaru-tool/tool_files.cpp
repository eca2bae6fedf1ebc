/*
 * Reads and writes whole files for the tool's commands and turns each failure into a ToolError
 * that names the path. Input comes either from a file or from a named entry in an archive; output
 * goes first to a temporary file beside the target, which is then renamed onto it. NotAKindMessage
 * and CountOf format the messages and summaries the commands print.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "commands.h"
#include "common/sjis.h"
#include "data_kind.h"
#include "resources/archive.h"
#include "resources/archive_format.h"

namespace hotaru::tool {
namespace {

namespace fs = std::filesystem;

// Lets unique_ptr close the stream on every exit path, including a thrown ToolError.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

Bytes ReadInputFile(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw ToolError{path + " is a folder, not a file"};
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) throw ToolError{"cannot open " + path + ": " + std::strerror(errno)};
  Bytes data;
  // Reads in 64 KiB chunks until fread returns 0; ferror then tells a read error apart from the
  // end of the file.
  uint8_t buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0;)
    data.insert(data.end(), buffer, buffer + n);
  if (std::ferror(f.get())) throw ToolError{"cannot read " + path};
  return data;
}

std::string ReadInputText(const std::string& path) {
  const Bytes data = ReadInputFile(path);
  return std::string(data.begin(), data.end());
}

void WriteOutputFile(const std::string& path, ByteView bytes) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw ToolError{"cannot write " + path + ": it is a folder"};
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec))
    throw ToolError{"cannot write " + path + ": no folder " + folder.string()};
  // The process id in the temporary name keeps two running tools from writing the same temporary
  // file.
  const std::string temp = path + ".part" + std::to_string(::getpid());
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(temp.c_str(), "wb"));
  if (!f) throw ToolError{"cannot write " + path + ": " + std::strerror(errno)};
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
  // The fclose result is counted as well, since buffered data can still fail to be written when
  // the stream is closed.
  ok = std::fclose(f.release()) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    // errno is saved before remove, which could overwrite it.
    const int error = errno;
    std::remove(temp.c_str());
    throw ToolError{"cannot write " + path + ": " + std::strerror(error)};
  }
}

void WriteOutputFile(const std::string& path, std::string_view text) {
  WriteOutputFile(path, ByteView(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Bytes ReadEntryOrFile(const std::string& in, const std::string& archive) {
  if (archive.empty()) return ReadInputFile(in);
  // Whether the archive is read as a script archive follows from its file name; the UTF-8 entry
  // name is converted to Shift-JIS before the lookup.
  const ParsedArchiveIndex parsed = ReadArchiveTable(archive, IsScriptArchiveFileName(archive));
  if (!parsed.tableOk) {
    throw ToolError{archive + ": " + (parsed.problems.empty() ? "unreadable" : parsed.problems[0])};
  }
  auto entry = ReadNamedEntry(parsed.index, sjis::FromUtf8Lossy(in));
  if (!entry) throw ToolError{archive + ": no readable entry \"" + in + "\""};
  return std::move(*entry);
}

std::string NotAKindMessage(const std::string& in, ByteView data, DataKind wanted,
                            const std::string& reason) {
  const DataKind kind = RecogniseData(data);
  // When the data is recognised as some other kind, that kind is named instead of the decoder's
  // reason, e.g. "x.wav is <kind>, not <wanted>".
  if (kind == DataKind::Unknown || kind == wanted) return in + ": " + reason;
  return in + " is " + DataKindName(kind) + ", not " + DataKindName(wanted);
}

std::string CountOf(size_t n, std::string_view singular, std::string_view plural) {
  std::string out = std::to_string(n) + ' ';
  if (n == 1) return out.append(singular);
  // An empty plural adds "s": CountOf(1, "frame") gives "1 frame" and CountOf(3, "frame") gives "3
  // frames".
  if (plural.empty()) return out.append(singular).append("s");
  return out.append(plural);
}

}  // namespace hotaru::tool
