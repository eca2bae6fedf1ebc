// hotaru-tool given the wrong thing: every group follows one convention (exit 2 on usage, the
// group's help when no command is given, exit 1 with one line naming the problem when the data
// is refused), says what a file of another kind is, and creates nothing it was not asked for.
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/png_io.h"
#include "resources/archive_format.h"
#include "resources/picture_codec.h"
#include "script/script_compiler.h"
#include "support/test_support.h"

namespace hotaru {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteBytes;
using test::WriteFile;

struct Row {
  std::vector<std::string> args;  // "@/" stands for the test's folder
  int exitCode;
  const char* message;  // in stderr, or in stdout with exit 0 or a help text
};

TEST(ToolErrors, EachRefusalHasItsExitCodeAndMessage) {
  TempDir dir;
  Bitmap picture(4, 3);
  picture.Fill(0x00204060);
  WriteBytes(dir / "pic.png", EncodePng(picture));
  WriteBytes(dir / "pic.gra", EncodePicture(picture, {}));
  WriteFile(dir / "notes.txt", "these are notes, not a picture\n");
  WriteFile(dir / "main.txt", ":top\n*go top\n");
  WriteBytes(dir / "main.bin", CompileScriptSource(":top\n*go top\n").bytes);
  WriteFile(dir / "sjis.txt", std::string("\x82\xa0\x82\xa2\x82\xa4\n", 7));
  WriteFile(dir / "bad.txt", "ok\n😀\n");
  BuiltArchive gra = BuildArchive({{"A001", EncodePicture(picture, {})}}, ArchiveLayout::General);
  fs::create_directories(dir / "game");
  WriteBytes(dir / "game/mg_gra.mbl", gra.bytes);
  WriteBytes(dir / "pictures.mbl", gra.bytes);

  const Row rows[] = {
      // Usage: exit 2; a group without its command shows its help.
      {{}, 2, "Subcommands:"},
      {{"mbl"}, 2, "extract"},
      {{"wady"}, 2, "encode"},
      {{"font"}, 2, "render"},
      {{"mbl", "list"}, 2, "FILE is required"},
      {{"--fly"}, 2, "--fly"},
      {{"wady", "decode", "@/x", "--output", "@/y"}, 2, "--output"},
      {{"mbl", "pack", "@/out.mbl", "--listing", "@/list.txt"}, 2, "--listing"},
      {{"gra", "show", "fly:1", "--game", "@/game", "-o", "@/shown.png"},
       2,
       "unknown command: fly:1"},
      // Data refused: exit 1, one line naming the file and what is wrong.
      {{"gra", "show", "A001", "--game", "@/absent", "-o", "@/shown.png"}, 1, "no game folder"},
      {{"gra", "show", "A999", "--game", "@/game", "-o", "@/shown.png"},
       1,
       "no picture A999 in the archives"},
      {{"gra", "info", "@/notes.txt"},
       1,
       "notes.txt is a script source (UTF-8 text), not a "
       "compressed picture entry"},
      {{"gra", "decode", "@/pic.png", "-o", "@/x.png"}, 1, "pic.png is a PNG picture"},
      {{"gra", "encode", "@/pic.gra", "-o", "@/x.gra"},
       1,
       "pic.gra is a compressed picture entry, not a PNG picture"},
      {{"script", "decompile", "@/pictures.mbl"},
       1,
       "pictures.mbl is an MBL archive, not a script entry; extract an entry first"},
      {{"script", "decompile", "@/pic.png"}, 1, "pic.png is a PNG picture, not a script entry"},
      {{"script", "decompile", "@/main.txt"},
       1,
       "is a script source (UTF-8 text), not a script "
       "entry"},
      {{"script", "compile", "@/main.bin", "-o", "@/x.bin"},
       1,
       "main.bin is a compiled script entry, not a script source; decompile it first"},
      {{"script", "compile", "@/sjis.txt", "-o", "@/x.bin"},
       1,
       "sjis.txt is not UTF-8 text (Shift-JIS?)"},
      {{"script", "compile", "@/bad.txt", "-o", "@/x.bin"}, 1, "not compiled (1 problem)"},
      {{"script", "compile", "@/game", "-o", "@/x.bin"}, 1, "game is a folder"},
      {{"script", "compile", "@/main.txt", "-o", "@/absent/x.bin"}, 1, "no folder"},
      {{"mbl", "extract", "@/pictures.mbl", "A001", "-o", "@/absent/a.bin"}, 1, "no folder"},
      {{"mbl", "extract", "@/pictures.mbl", "--all", "-o", "@/absent/deeper"},
       1,
       "cannot create the folder"},
      {{"mbl", "list", "@/game"}, 1, "is a folder"},
      {{"mbl", "pack", "@/absent/x.mbl", "@/pic.gra"}, 1, "no folder"},
      {{"wady", "info", "@/pic.png"},
       1,
       "pic.png is a PNG picture, not a compressed sound entry (WADY)"},
      {{"wady", "encode", "@/pic.png", "-o", "@/x.wady"},
       1,
       "pic.png is a PNG picture, not a RIFF/WAVE sound"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> argv = {HOTARU_TOOL_BIN};
    std::string shown;
    for (std::string a : row.args) {
      if (a.starts_with("@/")) a = dir / a.substr(2);
      argv.push_back(a);
      shown += " " + a;
    }
    SCOPED_TRACE("hotaru-tool" + shown);
    const test::RunResult r = test::Run(argv);
    EXPECT_EQ(r.exitCode, row.exitCode) << r.out << r.err;
    const std::string& text = r.err.empty() ? r.out : r.err;
    EXPECT_NE(text.find(row.message), std::string::npos) << text;
    if (row.exitCode == 1) {
      EXPECT_EQ(r.out, "");  // nothing printed before the refusal
      // One line, but for the compiler, which lists each problem before its summary.
      if (!std::string_view(row.message).starts_with("not compiled")) {
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      }
    }
  }
  // Nothing was written for a refused command, and no folder was created.
  for (const char* name : {"shown.png", "x.png", "x.gra", "x.bin", "absent", "x.wady"})
    EXPECT_FALSE(fs::exists(dir / name)) << name;
}

}  // namespace
}  // namespace hotaru
