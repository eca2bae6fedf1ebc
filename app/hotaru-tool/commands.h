// The command groups of hotaru-tool. Each adds its subcommands to the program's parser; a
// command reports failure by returning a non-zero exit code through ToolExit.
#pragma once

#include <CLI/CLI.hpp>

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

}  // namespace hotaru::tool
