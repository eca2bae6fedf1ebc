// The sprite objects of the obj_ commands and their off-screen frame buffer.
#pragma once

#include <array>
#include <string>

#include "common/bitmap.h"
#include "modes/objects/object_command.h"

namespace hotaru {

struct ObjectSlot {
  bool Allocated = false;
  std::string PictureName;
  Bitmap Picture;  // the image in the upper half, its mask in the lower half
  Bitmap Work;     // the picture's width, half its height: the object over its background
};

struct ObjectState {
  std::array<ObjectSlot, kObjectSlots> Slots;
  bool HasFrameBuffer = false;
  Bitmap FrameBuffer;  // 800x600 while HasFrameBuffer
};

}  // namespace hotaru
