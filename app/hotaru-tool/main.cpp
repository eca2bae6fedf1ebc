// hotaru-tool: inspect and build the game's data files (archives, pictures, scripts, sounds,
// save files).
#include <cstdio>

#include "commands.h"

int main(int argc, char** argv) {
  CLI::App app{"hotaru-tool: tools for the game's data formats"};
  app.require_subcommand(1);
  hotaru::tool::AddMblCommands(app);
  hotaru::tool::AddGraCommands(app);
  hotaru::tool::AddScriptCommands(app);
  hotaru::tool::AddWadyCommands(app);
  hotaru::tool::AddFontCommands(app);
  hotaru::tool::AddSaveCommands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const hotaru::tool::ToolError& e) {
    std::fprintf(stderr, "hotaru-tool: %s\n", e.message.c_str());
    return e.code;
  }
  return 0;
}
