/*
 * Maps keys and controller buttons to player actions by a linear search of two fixed tables;
 * anything not listed yields None, as does F2, whose row maps it there explicitly.
 */
#include "system/input_actions.h"

#include <utility>

namespace hotaru {
namespace {

constexpr std::pair<Key, PlayerAction> kKeyActions[] = {
    {Key::Return, PlayerAction::KeyConfirm},
    {Key::Escape, PlayerAction::KeyCancel},
    {Key::Space, PlayerAction::ToggleHide},
    {Key::BackSpace, PlayerAction::Backlog},
    {Key::Shift, PlayerAction::SkipWhileHeld},
    {Key::Control, PlayerAction::ToggleAuto},
    {Key::Up, PlayerAction::ChoiceUp},
    {Key::Down, PlayerAction::ChoiceDown},
    {Key::F2, PlayerAction::None},
};

constexpr std::pair<ControllerButton, PlayerAction> kControllerActions[] = {
    {ControllerButton::A, PlayerAction::LeftClick},
    {ControllerButton::B, PlayerAction::RightClick},
    {ControllerButton::X, PlayerAction::ToggleHide},
    {ControllerButton::Y, PlayerAction::Backlog},
    {ControllerButton::LeftShoulder, PlayerAction::SkipWhileHeld},
    {ControllerButton::RightShoulder, PlayerAction::SkipWhileHeld},
    {ControllerButton::Start, PlayerAction::ToggleAuto},
    {ControllerButton::DpadUp, PlayerAction::ChoiceUp},
    {ControllerButton::DpadDown, PlayerAction::ChoiceDown},
};

}  // namespace

PlayerAction ActionForKey(Key key) {
  // The first matching row wins, so a key listed twice keeps the action of its earlier row.
  for (auto [k, action] : kKeyActions)
    if (k == key) return action;
  return PlayerAction::None;
}

PlayerAction ActionForControllerButton(ControllerButton button) {
  for (auto [b, action] : kControllerActions)
    if (b == button) return action;
  return PlayerAction::None;
}

}  // namespace hotaru
