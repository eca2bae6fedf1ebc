#include "commands.h"

namespace hotaru::tool {

void AddGraCommands(CLI::App& app) {
  app.add_subcommand("gra", "(not built yet)");
}

}  // namespace hotaru::tool
