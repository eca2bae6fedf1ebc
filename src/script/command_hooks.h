// The commands whose work lives above the script engine (the special screens, the save screen,
// the shell): their owners register handlers here and the dispatcher calls them, so a new
// screen's command needs no change in the dispatcher. Until a handler is registered the command
// only reports itself in the trace.
#pragma once

#include <array>
#include <string_view>

#include "script/command_table.h"

namespace hotaru {

struct GameState;

// What a command handler tells the executor.
enum class CommandResult {
  NextLine,      // go on with the next line in the same step
  EndStep,       // the step ends here
  LineReplaced,  // LineBuffer holds a new line ("if" put the command it guards there)
};

// The argument is the line's text from the command's argument offset on.
using CommandHandler = CommandResult (*)(GameState&, std::string_view argument);
// "special N ...": the whole argument, its first character the effect's digit.
using SpecialEffectHandler = void (*)(GameState&, std::string_view argument);

constexpr int kSpecialEffects = 10;

struct CommandHandlers {
  std::array<CommandHandler, kCommandKeywords.size()> ByKeyword{};
  std::array<SpecialEffectHandler, kSpecialEffects> Special{};
  // The close question (the shell's): asked by gra and anim when the window was asked to close
  // during their effect. True: quit.
  bool (*AskToQuit)(GameState&) = nullptr;
};

// keyword as in command_table.h; an unknown keyword is a programming error (aborts).
void RegisterCommand(CommandHandlers& handlers, std::string_view keyword, CommandHandler handler);
void RegisterSpecialEffect(CommandHandlers& handlers, int number, SpecialEffectHandler handler);

}  // namespace hotaru
