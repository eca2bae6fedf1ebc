#include "commands.h"

namespace hotaru::tool {

void AddWadyCommands(CLI::App& app) {
  app.add_subcommand("wady", "(not built yet)");
}

}  // namespace hotaru::tool
