// Helpers shared by the tests: temporary folders, files, and running programs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/bytes.h"

namespace hotaru::test {

// A fresh empty folder under the system's temporary folder, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::string& path, const std::string& text);
void WriteBytes(const std::string& path, const Bytes& bytes);
std::string ReadFile(const std::string& path);
Bytes ReadBytes(const std::string& path);

struct RunResult {
  int exitCode = -1;
  std::string out;  // stdout
  std::string err;  // stderr
};
// Runs a program with arguments (no shell), capturing its output. `unsetEnv` names environment
// variables the program must not see.
RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& unsetEnv = {});

}  // namespace hotaru::test
