// The command groups of hotaru-tool and what they share. Each group adds its subcommands to the
// program's parser; a command reports failure by throwing ToolError.
//
// One convention for every group: positional arguments in capitals (IN, FILE, OUT), the output
// file is -o/--out, a game folder is --game, an archive to read an entry from is --archive.
// Usage errors exit with 2, data errors with 1 (one line on stderr), a group given without a
// command prints its help.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "common/bytes.h"
#include "data_kind.h"

namespace hotaru::tool {

void AddMblCommands(CLI::App& app);
void AddGraCommands(CLI::App& app);
void AddScriptCommands(CLI::App& app);
void AddWadyCommands(CLI::App& app);
void AddFontCommands(CLI::App& app);
void AddSaveCommands(CLI::App& app);

// Thrown by a command to end the program with a one-line message and an exit code.
struct ToolError {
  std::string message;
  int code = 1;
};

// A whole input file; a missing file, a folder or a read error throws ToolError.
Bytes ReadInputFile(const std::string& path);
std::string ReadInputText(const std::string& path);
// Writes a whole output file through a temporary file in the same folder and a rename, so that
// a failed write leaves no half file. Folders are not created: a missing one is an error.
void WriteOutputFile(const std::string& path, ByteView bytes);
void WriteOutputFile(const std::string& path, std::string_view text);

// The bytes of an entry: the file IN, or with an archive the entry named IN (UTF-8, any letter
// case) inside it. A missing file, an unreadable table or an absent entry throws ToolError.
Bytes ReadEntryOrFile(const std::string& in, const std::string& archive);

// The message for an input a command refused: "IN is a PNG picture, not a compressed sound
// entry (WADY)" when the bytes are of another known kind, else "IN: <reason>".
std::string NotAKindMessage(const std::string& in, ByteView data, DataKind wanted,
                            const std::string& reason);

// "1 problem", "2 problems".
std::string CountOf(size_t n, std::string_view singular, std::string_view plural = {});

}  // namespace hotaru::tool
