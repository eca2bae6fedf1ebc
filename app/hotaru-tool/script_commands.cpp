#include "commands.h"

namespace hotaru::tool {

void AddScriptCommands(CLI::App& app) {
  app.add_subcommand("script", "(not built yet)");
}

}  // namespace hotaru::tool
