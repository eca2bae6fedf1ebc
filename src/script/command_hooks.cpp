#include "script/command_hooks.h"

#include <cstdlib>

namespace hotaru {

void RegisterCommand(CommandHandlers& handlers, std::string_view keyword, CommandHandler handler) {
  const int k = CommandIndexOf(keyword);
  if (k < 0) std::abort();  // a keyword the command table does not have
  handlers.ByKeyword[size_t(k)] = handler;
}

void RegisterSpecialEffect(CommandHandlers& handlers, int number, SpecialEffectHandler handler) {
  if (number < 0 || number >= kSpecialEffects) std::abort();
  handlers.Special[size_t(number)] = handler;
}

}  // namespace hotaru
