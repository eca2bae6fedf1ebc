/*
 * Runs an obj_ command on the ObjectState held in GameState. Each command is parsed, and its slot
 * number and position are evaluated once. Load fills a slot and sizes its work picture. Set, fix
 * and era draw that work picture on the window, and fix also draws it on ScreenSurface. The b_
 * commands create, compose into, refill, show and free the frame buffer, and b_set draws only
 * after b_make.
 */
#include "modes/objects/objects.h"

#include <string>

#include "common/trace.h"
#include "graphics/frame_clock.h"
#include "graphics/kernels.h"
#include "graphics/surface_ops.h"
#include "modes/objects/object_command.h"
#include "platform/platform.h"
#include "resources/picture_loader.h"
#include "script/expression.h"
#include "shell/game_state.h"

namespace hotaru {
namespace {

// The numbers of a command, each expression evaluated once (an expression may draw a random
// number).
struct Placement {
  int32_t slot = 0, x = 0, y = 0, wait = 0;
};

Placement Evaluated(GameState& state, const ObjectCommand& c, bool withPosition) {
  Placement p;
  // Absent fields count as 0 and are not evaluated, so "set 3" places the object at (0, 0) with no
  // wait.
  auto field = [&](size_t i) { return i < c.fields.size() ? Evaluate(state, c.fields[i]) : 0; };
  p.slot = field(0);
  // Load and del pass false, so the picture name in field 1 is never evaluated as an expression.
  if (withPosition) {
    p.x = field(1);
    p.y = field(2);
    p.wait = field(3);
  }
  return p;
}

void TraceObject(GameState& state, std::string_view action, int32_t slot) {
  if (!state.Services.Trace) return;
  nlohmann::json fields = {{"action", action}};
  if (slot >= 0) fields["slot"] = slot;
  TraceEvent(state.Services.Trace, "object", std::move(fields));
}

// The slot of that number; nullptr (traced) outside 0..31.
ObjectSlot* Slot(GameState& state, const ObjectCommand& c, int32_t n) {
  if (n >= 0 && n < kObjectSlots) return &state.Objects.Slots[size_t(n)];
  Trace(state.Services.Trace, 3, "obj_" + std::string(c.name) + ": no object " + std::to_string(n));
  return nullptr;
}

void Load(GameState& state, ObjectSlot& slot, const ObjectCommand& c) {
  // The slot counts as allocated even when the picture fails to load; PictureName and Work then
  // keep what they held before.
  slot.Allocated = true;
  const std::string name(c.fields.size() > 1 ? c.fields[1] : std::string_view());
  if (!LoadPicture(state, name, slot.Picture)) {
    Trace(state.Services.Trace, 3, "GRA:" + name);
    return;
  }
  slot.PictureName = name;
  // Work is half the picture's height because the lower half holds the mask.
  slot.Work.Resize(slot.Picture.Width, slot.Picture.Height / 2);
}

// The slot's image blended over the target's rectangle at (x, y), in its work picture.
void Compose(ObjectSlot& slot, const Bitmap& target, int x, int y) {
  Bitmap& work = slot.Work;
  // The target's pixels under the object are taken first, so the blend mixes the image with what
  // is really there.
  CopyRect(work, 0, 0, target, x, y, work.Width, work.Height);
  const size_t bytes = size_t(work.Stride());
  for (int j = 0; j < work.Height; ++j) {
    // Image row j pairs with picture row j + Work.Height, its mask row; the result goes back into
    // the work row.
    MaskedBlendRow(work.Row(j), slot.Picture.Row(j), slot.Picture.Row(j + work.Height), work.Row(j),
                   bytes);
  }
}

void CopyWork(Bitmap& target, const ObjectSlot& slot, const Placement& p) {
  CopyRect(target, p.x, p.y, slot.Work, 0, 0, slot.Work.Width, slot.Work.Height);
}

// set, fix and era: drawn on the window, then the pace of the wait argument.
void OnWindow(GameState& state, ObjectSlot& slot, const ObjectCommand& c, const Placement& p) {
  // The frame clock starts before drawing, so the wait below counts from the start of the command.
  StartFrameClock(state);
  // An unloaded slot draws nothing, but the wait is still kept.
  if (slot.Allocated && !slot.Work.Empty()) {
    Bitmap& screen = state.Layers.ScreenSurface;
    if (c.action == ObjectAction::Erase) {
      CopyRect(ThePlatform().WindowSurface(), p.x, p.y, screen, p.x, p.y, slot.Work.Width,
               slot.Work.Height);
    } else {
      Compose(slot, screen, p.x, p.y);
      CopyWork(ThePlatform().WindowSurface(), slot, p);
      // Fix also writes into ScreenSurface, so the object survives the next screen update; set
      // leaves it on the window only.
      if (c.action == ObjectAction::Fix) CopyWork(screen, slot, p);
    }
    PresentWindow();
  }
  // The wait applies only when a fourth field is written and evaluates above 0.
  if (c.fields.size() >= 4 && p.wait > 0) WaitFrame(state, uint32_t(p.wait));
}

}  // namespace

void RunObjectCommand(GameState& state, std::string_view text) {
  const ObjectCommand c = ParseObjectCommand(text);
  ObjectState& objects = state.Objects;
  switch (c.action) {
    case ObjectAction::Load:
    case ObjectAction::Delete: {
      const Placement p = Evaluated(state, c, false);
      ObjectSlot* slot = Slot(state, c, p.slot);
      if (!slot) return;
      // Del replaces the slot with a default ObjectSlot, so Allocated is false again.
      if (c.action == ObjectAction::Load)
        Load(state, *slot, c);
      else
        *slot = ObjectSlot{};
      TraceObject(state, c.name, p.slot);
      return;
    }
    case ObjectAction::Set:
    case ObjectAction::Fix:
    case ObjectAction::Erase:
    case ObjectAction::ComposeInBuffer: {
      const Placement p = Evaluated(state, c, true);
      ObjectSlot* slot = Slot(state, c, p.slot);
      if (!slot) return;
      if (c.action != ObjectAction::ComposeInBuffer) {
        OnWindow(state, *slot, c, p);
      } else {
        StartFrameClock(state);
        // Without an earlier b_make, b_set draws nothing but still starts the frame clock.
        if (slot->Allocated && !slot->Work.Empty() && objects.HasFrameBuffer) {
          Compose(*slot, objects.FrameBuffer, p.x, p.y);
          CopyWork(objects.FrameBuffer, *slot, p);
        }
      }
      TraceObject(state, c.name, p.slot);
      return;
    }
    case ObjectAction::MakeBuffer:
      // A second b_make keeps the existing buffer and its contents.
      if (!objects.HasFrameBuffer) objects.FrameBuffer.Resize(kScreenWidth, kScreenHeight);
      objects.HasFrameBuffer = true;
      StartFrameClock(state);
      break;
    case ObjectAction::EndBuffer:
      objects.FrameBuffer = Bitmap();
      objects.HasFrameBuffer = false;
      break;
    case ObjectAction::ResetBuffer:
      StartFrameClock(state);
      // Before b_make, b_reset only starts the frame clock.
      if (objects.HasFrameBuffer) objects.FrameBuffer = state.Layers.ScreenSurface;
      break;
    case ObjectAction::ShowBuffer:
      if (objects.HasFrameBuffer) ShowOnWindow(objects.FrameBuffer);
      break;
    case ObjectAction::Unknown:
      // Only the first 20 bytes of the text go into the trace.
      Trace(state.Services.Trace, 3, "obj_: unknown command " + std::string(text.substr(0, 20)));
      return;
  }
  TraceObject(state, c.name, -1);
}

void RegisterObjects(EngineTables& tables) {
  RegisterCommand(tables.Commands, "obj_", [](GameState& state, std::string_view text) {
    RunObjectCommand(state, text);
    // The script always goes on with the next line after an obj_ command.
    return CommandResult::NextLine;
  });
}

}  // namespace hotaru
