// hotaru-tool: inspect and build the game's data files (archives, pictures, scripts, sounds,
// save files, fonts). Exit codes: 0 done, 1 the data or a file was refused, 2 a usage error.
#include <cstdio>

#include "commands.h"

namespace {

constexpr int kUsageError = 2;

// The help of the innermost command given, when it needs a subcommand and none was given.
const CLI::App* CommandMissingItsSubcommand(const CLI::App& app) {
  const CLI::App* at = &app;
  for (;;) {
    const auto given = at->get_subcommands();
    if (given.empty()) {
      const auto all = at->get_subcommands([](const CLI::App*) { return true; });
      return all.empty() ? nullptr : at;
    }
    at = given.front();
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"hotaru-tool: tools for the game's data formats"};
  app.require_subcommand(0, 1);
  hotaru::tool::AddMblCommands(app);
  hotaru::tool::AddGraCommands(app);
  hotaru::tool::AddScriptCommands(app);
  hotaru::tool::AddWadyCommands(app);
  hotaru::tool::AddFontCommands(app);
  hotaru::tool::AddSaveCommands(app);
  try {
    app.parse(argc, argv);
    if (const CLI::App* incomplete = CommandMissingItsSubcommand(app)) {
      std::fputs(incomplete->help().c_str(), stdout);
      return kUsageError;
    }
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kUsageError;
  } catch (const hotaru::tool::ToolError& e) {
    std::fprintf(stderr, "hotaru-tool: %s\n", e.message.c_str());
    return e.code;
  }
  return 0;
}
