/*
 * Implements the platform over SDL. Create opens the window, a renderer and two streaming
 * textures, and hands the Impl holding them to the object. ProcessMessages drains SDL's queue
 * through Dispatch, which turns mouse, wheel, key and controller events into InputEvents for the
 * handler; it then moves the pointer by the stick and fires a due timer tick. WaitMessages sleeps
 * on SDL's queue only until the timer's next tick or maxMs, whichever is sooner. Present copies
 * the two bitmaps into the textures and draws them where the screen mode puts them, and
 * ApplyLayout, ToPointer and WarpPointer read the same mode to map between window and game
 * coordinates.
 */
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace hotaru {
namespace {

// Keys the game does not use give no value, and Dispatch drops their events; the keypad Enter
// counts as Return.
std::optional<Key> MapKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_BACKSPACE: return Key::BackSpace;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return Key::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return Key::Control;
    case SDLK_F2: return Key::F2;
    default: return std::nullopt;
  }
}

// Buttons outside the twelve mapped pad positions give no value, and Dispatch drops their events.
std::optional<ControllerButton> MapControllerButton(uint8_t b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return ControllerButton::A;
    case SDL_CONTROLLER_BUTTON_B: return ControllerButton::B;
    case SDL_CONTROLLER_BUTTON_X: return ControllerButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return ControllerButton::Y;
    case SDL_CONTROLLER_BUTTON_START: return ControllerButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK: return ControllerButton::Back;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return ControllerButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return ControllerButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return ControllerButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return ControllerButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return ControllerButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return ControllerButton::DpadRight;
    default: return std::nullopt;
  }
}

// Stick deflection below this is noise.
constexpr int kStickDeadZone = 8000;
// Pointer speed at full deflection, game pixels per second.
constexpr float kStickSpeed = 900.0f;

// Any button other than right or middle, side buttons included, is reported as Left.
MouseButton MapButton(uint8_t b) {
  if (b == SDL_BUTTON_RIGHT) return MouseButton::Right;
  if (b == SDL_BUTTON_MIDDLE) return MouseButton::Middle;
  return MouseButton::Left;
}

}  // namespace

struct SdlPlatform::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* game = nullptr;
  SDL_Texture* toolbar = nullptr;
  SdlAudioDevice audio;
  // The last pointer position in game-surface pixels, set by mouse moves and the stick; wheel, key
  // and controller events report it because they carry no position of their own.
  int pointerX = 0, pointerY = 0;
  // Only one controller is open at a time, the first one added; later ones are ignored while it
  // stays open.
  SDL_GameController* pad = nullptr;
  // Latest raw left-stick axes, as axis events report them; StickStep reads them on each pass.
  int16_t stickX = 0, stickY = 0;
  // Time of the previous StickStep, so movement scales with the milliseconds that passed.
  uint32_t lastStick = 0;
  // Fractions of a pixel the stick has earned but the pointer has not yet moved, so a slight
  // deflection still moves it over several passes.
  float stickCarryX = 0, stickCarryY = 0;
};

// On a failed init, an invisible driver, or a failed window or renderer, Create sets error, undoes
// what it made and calls SDL_Quit, so a null result leaves SDL shut down.
std::unique_ptr<SdlPlatform> SdlPlatform::Create(std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // Without a display SDL may fall back on a driver that shows nothing, and the game would run
  // unseen for ever. Such a driver is used only when asked for by name (SDL_VIDEODRIVER), as
  // the tests do.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  // A driver counts as asked for when SDL_VIDEODRIVER contains its name, compared without case:
  // SDL_VIDEODRIVER=dummy lets the dummy driver through, while an unset variable rejects it.
  for (const char* invisible : {"dummy", "offscreen", "evdev"}) {
    if (driver && SDL_strcasecmp(driver, invisible) == 0 &&
        !(asked && SDL_strcasestr(asked, invisible))) {
      error = std::string("no display: SDL chose the video driver \"") + driver + "\"";
      SDL_Quit();
      return nullptr;
    }
  }
  auto impl = std::make_unique<Impl>();
  // The window is the game area plus the tool-bar strip above it, 800x624 in window mode.
  impl->window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                                  kScreenHeight + kToolbarHeight,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!impl->window) {
    error = SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  // An accelerated renderer is preferred; the software renderer is the fallback before giving up.
  impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED);
  if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
  if (!impl->renderer) {
    error = SDL_GetError();
    SDL_DestroyWindow(impl->window);
    SDL_Quit();
    return nullptr;
  }
  // Set before the textures are made, since SDL reads the scale-quality hint when a texture is
  // created; linear filtering smooths the scaled picture.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Streaming textures, refilled from the bitmaps by every Present.
  impl->game = SDL_CreateTexture(impl->renderer, SDL_PIXELFORMAT_BGR24,
                                 SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  impl->toolbar = SDL_CreateTexture(impl->renderer, SDL_PIXELFORMAT_BGR24,
                                    SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kToolbarHeight);
  // A missing controller subsystem only means no controller.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  // The constructor is private, so make_unique cannot reach it; ApplyLayout sets the logical size
  // before the first Present so the first picture is placed correctly.
  auto platform = std::unique_ptr<SdlPlatform>(new SdlPlatform(std::move(impl)));
  platform->ApplyLayout();
  platform->Present();
  return platform;
}

SdlPlatform::SdlPlatform(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Order matters: the controller and audio device go before SDL_Quit, the textures before their
// renderer, and the renderer before its window.
SdlPlatform::~SdlPlatform() {
  if (impl_->pad) SDL_GameControllerClose(impl_->pad);
  impl_->audio.Close();  // before SDL_Quit takes the audio subsystem away
  if (impl_->game) SDL_DestroyTexture(impl_->game);
  if (impl_->toolbar) SDL_DestroyTexture(impl_->toolbar);
  SDL_DestroyRenderer(impl_->renderer);
  SDL_DestroyWindow(impl_->window);
  SDL_Quit();
}

uint32_t SdlPlatform::Ticks() { return SDL_GetTicks(); }

void SdlPlatform::Sleep(uint32_t ms) { SDL_Delay(ms); }

// Restarting measures the first tick from this moment, not from the old schedule.
void SdlPlatform::SetTimer(uint32_t intervalMs) { timer_.Start(Ticks(), intervalMs); }

// Runs at the end of every ProcessMessages pass; without a handler a due tick is still
// rescheduled, so it is consumed rather than kept.
void SdlPlatform::FireTimer() {
  timer_.FireIfDue(Ticks(), [this] {
    if (handler_) handler_->OnTimer();
  });
}

// The window area: in a window the tool bar sits above the game (800x624); in full screen
// and borderless mode the game fills the logical area and the tool bar overlays it on demand.
void SdlPlatform::ApplyLayout() {
  // Window mode uses a logical height of 624 (600 plus the strip), so the strip's rows come first;
  // the other modes use 600 and the bar is drawn over the game's top rows.
  int h = screenMode_ == 0 ? kScreenHeight + kToolbarHeight : kScreenHeight;
  SDL_RenderSetLogicalSize(impl_->renderer, kScreenWidth, h);
}

// Maps renderer-logical coordinates to game-surface ones. In window mode logical y 30 gives game y
// 6 with a 24-pixel strip, while logical y 10 stays 10 with inToolbar set. In the other modes y is
// unchanged and counts as in the bar only while the bar is shown.
bool SdlPlatform::ToPointer(int logicalX, int logicalY, InputEvent& e) const {
  e.x = logicalX;
  if (screenMode_ == 0) {
    e.inToolbar = logicalY < kToolbarHeight;
    e.y = e.inToolbar ? logicalY : logicalY - kToolbarHeight;
  } else {
    e.inToolbar = toolbarShown_ && logicalY < kToolbarHeight;
    e.y = logicalY;
  }
  return true;
}

void SdlPlatform::Dispatch(const void* raw) {
  const SDL_Event& ev = *static_cast<const SDL_Event*>(raw);
  if (!handler_) return;
  InputEvent e;
  switch (ev.type) {
    case SDL_QUIT: handler_->OnCloseRequest(); return;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_CLOSE) handler_->OnCloseRequest();
      else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
               ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        Present();
      return;
    case SDL_MOUSEMOTION:
      e.type = InputEvent::Type::MouseMove;
      ToPointer(ev.motion.x, ev.motion.y, e);
      // Remembered so that later position-less events report where the pointer is.
      impl_->pointerX = e.x;
      impl_->pointerY = e.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      e.type = ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::MouseDown
                                              : InputEvent::Type::MouseUp;
      e.button = MapButton(ev.button.button);
      ToPointer(ev.button.x, ev.button.y, e);
      handler_->OnInput(e);
      // The second click of a double click arrives first as an ordinary MouseDown, then again as
      // DoubleClick with the same button and position.
      if (ev.type == SDL_MOUSEBUTTONDOWN && ev.button.clicks == 2) {
        e.type = InputEvent::Type::DoubleClick;
        handler_->OnInput(e);
      }
      return;
    case SDL_MOUSEWHEEL:
      e.type = InputEvent::Type::Wheel;
      // Flipped wheels report inverted y, so negating keeps positive as away from the user; a
      // purely horizontal scroll gives 0 and is dropped.
      e.wheel = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
      e.x = impl_->pointerX;
      e.y = impl_->pointerY;
      if (e.wheel == 0) return;
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // Here which is a device index, while removal reports a joystick instance id, hence the
      // different comparison below.
      if (!impl_->pad) impl_->pad = SDL_GameControllerOpen(ev.cdevice.which);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (impl_->pad &&
          SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(impl_->pad)) == ev.cdevice.which) {
        SDL_GameControllerClose(impl_->pad);
        impl_->pad = nullptr;
        // Zeroing the axes keeps a stale deflection from moving the pointer once another pad is
        // opened.
        impl_->stickX = impl_->stickY = 0;
      }
      return;
    case SDL_CONTROLLERAXISMOTION:
      // Axis events only record the deflection; StickStep moves the pointer, so the speed does not
      // depend on how often SDL reports the stick.
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) impl_->stickX = ev.caxis.value;
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) impl_->stickY = ev.caxis.value;
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto button = MapControllerButton(ev.cbutton.button);
      if (!button) return;
      e.type = ev.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::Type::ControllerDown
                                                   : InputEvent::Type::ControllerUp;
      e.controller = *button;
      e.x = impl_->pointerX;
      e.y = impl_->pointerY;
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      auto key = MapKey(ev.key.keysym.sym);
      if (!key) return;
      // Held modifiers do not repeat: Ctrl toggles auto mode once per press.
      if (ev.key.repeat && (*key == Key::Shift || *key == Key::Control)) return;
      e.type = ev.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
      e.key = *key;
      e.x = impl_->pointerX;
      e.y = impl_->pointerY;
      break;
    }
    default: return;
  }
  handler_->OnInput(e);
}

// Each call adds deflection times 900 pixels a second times the elapsed time, capped at 100 ms so
// a long pause does not jump the pointer. Full right (32767) after 16 ms adds 14.4 to the carry:
// 14 pixels move and 0.4 is kept.
void SdlPlatform::StickStep() {
  const uint32_t now = Ticks();
  const uint32_t elapsed = std::min<uint32_t>(now - impl_->lastStick, 100);
  impl_->lastStick = now;
  auto axis = [](int16_t v) {
    // Inside the dead zone an axis counts as 0; beyond it the full range applies, so just past
    // 8000 the speed is already about a quarter of full.
    if (std::abs(int(v)) < kStickDeadZone) return 0.0f;
    return float(v) / 32767.0f;
  };
  const float ax = axis(impl_->stickX), ay = axis(impl_->stickY);
  // At rest the carry is dropped so leftovers do not add to the next push; lastStick is still
  // updated, so the next push starts without a backlog.
  if (ax == 0 && ay == 0) {
    impl_->stickCarryX = impl_->stickCarryY = 0;
    return;
  }
  impl_->stickCarryX += ax * kStickSpeed * float(elapsed) / 1000.0f;
  impl_->stickCarryY += ay * kStickSpeed * float(elapsed) / 1000.0f;
  // int() truncates toward zero, so a carry of -1.3 moves one pixel left and keeps -0.3, matching
  // the positive side.
  const int dx = int(impl_->stickCarryX), dy = int(impl_->stickCarryY);
  if (dx == 0 && dy == 0) return;
  impl_->stickCarryX -= float(dx);
  impl_->stickCarryY -= float(dy);
  // Clamped to the game surface, then the system pointer is moved to the same place.
  const int x = std::clamp(impl_->pointerX + dx, 0, kScreenWidth - 1);
  const int y = std::clamp(impl_->pointerY + dy, 0, kScreenHeight - 1);
  impl_->pointerX = x;
  impl_->pointerY = y;
  WarpPointer(x, y);
}

void SdlPlatform::ProcessMessages() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) Dispatch(&ev);
  if (impl_->pad) StickStep();
  FireTimer();
}

void SdlPlatform::WaitMessages(uint32_t maxMs) {
  uint32_t now = Ticks();
  // A tick 20 ms away with maxMs 100 waits 20 ms; a tick already due gives 0, so SDL is not waited
  // on and ProcessMessages runs at once.
  uint32_t wait = uint32_t(std::max(MsUntil(now, timer_.WakeTime(now, maxMs)), 0));
  SDL_Event ev;
  // SDL_WaitEventTimeout takes the event that ended the wait off the queue, so it is dispatched
  // here; the rest follow in ProcessMessages.
  if (wait > 0 && SDL_WaitEventTimeout(&ev, int(wait))) Dispatch(&ev);
  ProcessMessages();
}

void SdlPlatform::Present() {
  // The whole game bitmap is uploaded each time, then drawn shifted by the picture offset that
  // SetWindowPosition sets outside window mode.
  SDL_UpdateTexture(impl_->game, nullptr, window_.Pixels.data(), window_.Stride());
  SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
  SDL_RenderClear(impl_->renderer);
  SDL_Rect gameRect{pictureOffsetX_, (screenMode_ == 0 ? kToolbarHeight : 0) + pictureOffsetY_,
                    kScreenWidth, kScreenHeight};
  SDL_RenderCopy(impl_->renderer, impl_->game, nullptr, &gameRect);
  // In window mode the bar always shows; otherwise only while shown on demand, drawn over the top
  // of the game.
  if (screenMode_ == 0 || toolbarShown_) {
    SDL_UpdateTexture(impl_->toolbar, nullptr, toolbar_.Pixels.data(), toolbar_.Stride());
    SDL_Rect barRect{0, 0, kScreenWidth, kToolbarHeight};
    SDL_RenderCopy(impl_->renderer, impl_->toolbar, nullptr, &barRect);
  }
  SDL_RenderPresent(impl_->renderer);
}

void SdlPlatform::SetTitle(const std::string& utf8) {
  SDL_SetWindowTitle(impl_->window, utf8.c_str());
}

// In full screen and borderless mode the window cannot move: the picture moves inside it
// instead (a shaking window shakes its picture), reported as if the window had moved.
void SdlPlatform::GetWindowPosition(int& x, int& y) {
  // In window mode the offsets stay 0, since SetScreenMode clears them and SetWindowPosition moves
  // the real window instead.
  SDL_GetWindowPosition(impl_->window, &x, &y);
  x += pictureOffsetX_;
  y += pictureOffsetY_;
}

void SdlPlatform::SetWindowPosition(int x, int y) {
  if (screenMode_ == 0) {
    SDL_SetWindowPosition(impl_->window, x, y);
    return;
  }
  // Asking for 105,100 while the window sits at 100,100 moves the picture 5 pixels right, and
  // GetWindowPosition reports 105,100 back.
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(impl_->window, &wx, &wy);
  pictureOffsetX_ = x - wx;
  pictureOffsetY_ = y - wy;
}

void SdlPlatform::GetDesktopSize(int& width, int& height) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    width = mode.w;
    height = mode.h;
  } else {
    // Used when SDL cannot read the desktop mode of the first display.
    width = 1024;
    height = 768;
  }
}

void SdlPlatform::SetScreenMode(int mode) {
  // Asking for the current mode does nothing, so the picture offset and tool-bar state survive it.
  if (mode == screenMode_) return;
  screenMode_ = mode;
  pictureOffsetX_ = pictureOffsetY_ = 0;
  if (mode == 1) {
    SDL_SetWindowFullscreen(impl_->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(impl_->window, 0);
    // Borderless mode is the game's size with no room for the strip, placed at the top-left
    // corner.
    SDL_SetWindowBordered(impl_->window, mode == 0 ? SDL_TRUE : SDL_FALSE);
    int h = mode == 0 ? kScreenHeight + kToolbarHeight : kScreenHeight;
    SDL_SetWindowSize(impl_->window, kScreenWidth, h);
    if (mode == 2) SDL_SetWindowPosition(impl_->window, 0, 0);
  }
  toolbarShown_ = mode == 0;
  ApplyLayout();
  Present();
}

void SdlPlatform::SetToolbarShown(bool shown) {
  // In window mode the bar is always part of the layout, so the request is ignored.
  if (screenMode_ == 0 || shown == toolbarShown_) return;
  toolbarShown_ = shown;
  Present();
}

// Adds the strip in window mode, adds the viewport's offset, then multiplies by the render scale:
// in window mode at scale 1.5 with a zero viewport offset, game (100, 50) becomes window (150,
// 111) with a 24-pixel strip.
void SdlPlatform::WarpPointer(int x, int y) {
  SDL_Rect viewport;
  float sx = 1, sy = 1;
  SDL_RenderGetViewport(impl_->renderer, &viewport);
  SDL_RenderGetScale(impl_->renderer, &sx, &sy);
  int logicalY = screenMode_ == 0 ? y + kToolbarHeight : y;
  SDL_WarpMouseInWindow(impl_->window, int((x + viewport.x) * sx), int((logicalY + viewport.y) * sy));
}

void SdlPlatform::DiscardInput() {
  SDL_PumpEvents();
  // PumpEvents first moves pending system input into the queue; the first range runs from KeyDown
  // to MouseWheel in SDL's numbering, covering keyboard, text and mouse events, then controller
  // buttons go.
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
  SDL_FlushEvents(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP);
}

// The first choice is the Return default and the last the Escape default; a single OK button is
// both.
MessageBoxAnswer SdlPlatform::MessageBox(const MessageBoxSpec& box) {
  struct Choice {
    const char* text;
    MessageBoxAnswer answer;
  };
  std::vector<Choice> choices;
  switch (box.buttons) {
    case MessageBoxButtons::Ok: choices = {{"OK", MessageBoxAnswer::Ok}}; break;
    case MessageBoxButtons::OkCancel:
      choices = {{"OK", MessageBoxAnswer::Ok}, {"キャンセル", MessageBoxAnswer::Cancel}};
      break;
    case MessageBoxButtons::YesNo:
      choices = {{"はい", MessageBoxAnswer::Yes}, {"いいえ", MessageBoxAnswer::No}};
      break;
  }
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (size_t i = 0; i < choices.size(); ++i) {
    uint32_t flags = 0;
    if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (i + 1 == choices.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons.push_back({flags, int(i), choices[i].text});
  }
  uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
  if (box.icon == MessageBoxIcon::Stop) flags = SDL_MESSAGEBOX_ERROR;
  if (box.icon == MessageBoxIcon::Warning) flags = SDL_MESSAGEBOX_WARNING;
  SDL_MessageBoxData data{flags, impl_->window, box.caption.c_str(), box.text.c_str(),
                          int(buttons.size()), buttons.data(), nullptr};
  int hit = -1;
  // The button id is the choice's index, so hit picks from choices directly.
  if (SDL_ShowMessageBox(&data, &hit) != 0)
    hit = 0;  // no box can be shown (no display server): the default button
  else if (hit < 0 || size_t(hit) >= choices.size())
    hit = int(choices.size()) - 1;  // closed without a choice: the escape button
  return choices[size_t(hit)].answer;
}

AudioDevice& SdlPlatform::Audio() { return impl_->audio; }

bool SdlPlatform::SoundOutputPresent() {
  // Initialising the audio subsystem here leaves it running; SdlAudioDevice::Open then finds it
  // initialised and does not quit it on Close.
  SilenceAlsaErrors();
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  return SDL_GetNumAudioDevices(0) != 0;  // -1: no list, but a default device may work
}

}  // namespace hotaru
