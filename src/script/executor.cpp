// Placeholder until the executor exists: the script does not advance.
#include "script/executor.h"

namespace hotaru {

void ExecutorStep(GameState&) {}

}  // namespace hotaru
