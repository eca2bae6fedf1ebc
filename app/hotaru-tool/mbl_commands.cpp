#include "commands.h"

namespace hotaru::tool {

void AddMblCommands(CLI::App& app) {
  app.add_subcommand("mbl", "(not built yet)");
}

}  // namespace hotaru::tool
