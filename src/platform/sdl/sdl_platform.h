// The SDL backend: a real window of 800x624 (the tool-bar strip above the 800x600 game area)
// that may be resized and scales the picture keeping its aspect ratio; full screen is SDL's
// desktop full screen with letterboxing. Message boxes are SDL's. A game controller's buttons
// arrive as controller events; its left stick moves the system pointer.
#pragma once

#include <memory>
#include <string>

#include "platform/periodic_timer.h"
#include "platform/platform.h"

namespace hotaru {

class SdlPlatform : public Platform {
 public:
  // Opens the window; null (with the reason) when no display is available.
  static std::unique_ptr<SdlPlatform> Create(std::string& error);
  ~SdlPlatform() override;

  uint32_t Ticks() override;
  void Sleep(uint32_t ms) override;
  void SetEventHandler(EventHandler* handler) override { handler_ = handler; }
  void SetTimer(uint32_t intervalMs) override;
  void ProcessMessages() override;
  void WaitMessages(uint32_t maxMs) override;
  bool TerminateRequested() const override { return false; }
  int ExitCode() const override { return 0; }
  Bitmap& WindowSurface() override { return window_; }
  Bitmap& ToolbarSurface() override { return toolbar_; }
  void Present() override;
  void SetTitle(const std::string& utf8) override;
  void GetWindowPosition(int& x, int& y) override;
  void SetWindowPosition(int x, int y) override;
  void GetDesktopSize(int& width, int& height) override;
  void SetScreenMode(int mode) override;
  void SetToolbarShown(bool shown) override;
  void WarpPointer(int x, int y) override;
  void DiscardInput() override;
  MessageBoxAnswer MessageBox(const MessageBoxSpec& box) override;
  AudioDevice& Audio() override;
  bool SoundOutputPresent() override;

 private:
  struct Impl;
  explicit SdlPlatform(std::unique_ptr<Impl> impl);
  void Dispatch(const void* sdlEvent);
  void FireTimer();
  void ApplyLayout();
  bool ToPointer(int logicalX, int logicalY, InputEvent& e) const;
  // Moves the pointer by the left stick of the game controller, at a speed by its deflection.
  void StickStep();

  std::unique_ptr<Impl> impl_;
  EventHandler* handler_ = nullptr;
  Bitmap window_{kScreenWidth, kScreenHeight};
  Bitmap toolbar_{kScreenWidth, kToolbarHeight};
  PeriodicTimer timer_;
  int screenMode_ = 0;
  bool toolbarShown_ = true;
  int pictureOffsetX_ = 0, pictureOffsetY_ = 0;  // full screen: where a moved window's picture is
};

}  // namespace hotaru
