// A small game folder built by a test with hotaru-tool, and headless runs of hotaru on it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/bitmap.h"
#include "support/test_support.h"

namespace hotaru::test {

struct HeadlessRun {
  int exitCode = -1;
  std::string err;
  std::vector<nlohmann::json> trace;

  // The trace events with this "ev".
  std::vector<nlohmann::json> Events(const std::string& ev) const;
};

class TestGame {
 public:
  TestGame();

  // Script sources (UTF-8, one script line a text line) packed into mg_data.mbl by Build.
  void AddScript(const std::string& name, const std::string& source);
  // A definition list (packed into mg_data.mbl without the script check).
  void AddDefinition(const std::string& name, const std::string& source);
  // A picture packed into mg_gra.mbl (compressed picture format).
  void AddPicture(const std::string& name, const Bitmap& picture);
  // An entry of any other archive ("mg_anim.mbl", "mg_gjp.mbl", ...), stored as given.
  void AddEntry(const std::string& archive, const std::string& name, const Bytes& data);
  // Settings lines ("Name = value") written into the settings file before a run.
  void AddSetting(const std::string& line);
  // Packs the archives: mg_data.mbl from the scripts, mg_gra.mbl from the pictures, the other
  // required ones empty.
  void Build();
  void RemoveFile(const std::string& name);

  // Runs hotaru --headless with these input commands; file names in the input may use
  // "@/" for the run folder.
  HeadlessRun Run(const std::string& input, const std::vector<std::string>& extraArgs = {});
  // A JSON file written by a "state" command of the last run ("@/NAME").
  nlohmann::json State(const std::string& name) const;

  std::string GameDir() const { return dir_ / "game"; }
  std::string ConfigDir() const { return dir_ / "config"; }
  std::string Path(const std::string& name) const { return dir_ / name; }

 private:
  TempDir dir_;
  std::map<std::string, std::string> scripts_;
  std::map<std::string, std::string> definitions_;
  std::map<std::string, Bitmap> pictures_;
  std::map<std::string, std::map<std::string, Bytes>> entries_;  // by archive, then name
  std::string settings_;
};

}  // namespace hotaru::test
