/*
 * Shows a modal platform message box, then records its caption, text, buttons and answer in the
 * trace, with short names for the buttons and the answer.
 */
#include "shell/message_box.h"

#include "common/trace.h"
#include "shell/game_state.h"

namespace hotaru {
namespace {

const char* ButtonsName(MessageBoxButtons b) {
  switch (b) {
    case MessageBoxButtons::Ok: return "ok";
    case MessageBoxButtons::OkCancel: return "okcancel";
    case MessageBoxButtons::YesNo: return "yesno";
  }
  // A value outside the listed enumerators falls through and is traced as ok.
  return "ok";
}

const char* AnswerName(MessageBoxAnswer a) {
  switch (a) {
    case MessageBoxAnswer::Ok: return "ok";
    case MessageBoxAnswer::Cancel: return "cancel";
    case MessageBoxAnswer::Yes: return "yes";
    case MessageBoxAnswer::No: return "no";
  }
  return "ok";
}

}  // namespace

MessageBoxAnswer ShowMessageBox(GameState& state, const std::string& caption,
                                const std::string& text, MessageBoxButtons buttons,
                                MessageBoxIcon icon) {
  MessageBoxAnswer answer = ThePlatform().MessageBox({caption, text, buttons, icon});
  // Tracing follows the call, so each record carries the button the player actually chose.
  TraceEvent(state.Services.Trace, "msgbox",
             {{"caption", caption},
              {"text", text},
              {"buttons", ButtonsName(buttons)},
              {"answer", AnswerName(answer)}});
  return answer;
}

}  // namespace hotaru
