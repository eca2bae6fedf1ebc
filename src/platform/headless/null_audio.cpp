/*
 * Implements the headless audio device by pulling frames from the source as Advance reports
 * elapsed milliseconds. Without a capture file the source is only told to Skip. With one, frames
 * are rendered in blocks of at most 1024 into a reused buffer and appended to a WAV file. The WAV
 * header is rewritten after every write.
 */
#include "platform/headless/null_audio.h"

#include <algorithm>
#include <cstring>

#include "common/bytes.h"

namespace hotaru {

namespace {
constexpr int kBlockFrames = 1024;
}

NullAudioDevice::~NullAudioDevice() {
  CloseCapture();
}

bool NullAudioDevice::Open(const AudioFormat& wanted, AudioSource* source) {
  if (!source || wanted.rate <= 0 || wanted.channels <= 0) return false;
  format_ = wanted;
  source_ = source;
  // The counters restart so that due frames derive from the time since this Open.
  msSinceOpen_ = 0;
  framesRendered_ = 0;
  block_.assign(size_t(kBlockFrames) * size_t(wanted.channels), 0);
  return true;
}

void NullAudioDevice::Close() {
  // After Close, Advance does nothing, but the capture file stays open until a new one is set or
  // the device is destroyed.
  source_ = nullptr;
}

void NullAudioDevice::Advance(uint32_t ms) {
  if (!source_) return;
  msSinceOpen_ += ms;
  // Derived from the total time rather than the step, so fractions carry: at 22050 Hz, 1 ms calls
  // give totals of 22, 44, 66 and so on, and 441 frames after 20 calls, as one 20 ms call does.
  uint64_t due = msSinceOpen_ * uint64_t(format_.rate) / 1000;
  if (!capture_) {
    // Nobody listens: the mixer only moves on, however long the wait.
    if (due > framesRendered_) source_->Skip(due - framesRendered_);
    framesRendered_ = due;
    return;
  }
  while (framesRendered_ < due) {
    int n = int(std::min<uint64_t>(due - framesRendered_, kBlockFrames));
    source_->Render(block_.data(), n);
    framesRendered_ += uint64_t(n);
    if (capture_) WriteCapture(block_.data(), size_t(n) * size_t(format_.channels));
  }
}

bool NullAudioDevice::SetCaptureFile(const std::string& path) {
  CloseCapture();
  capture_ = std::fopen(path.c_str(), "wb");
  if (!capture_) return false;
  captureBytes_ = 0;
  // The empty header is written first, so the samples start at byte 44.
  WriteCapture(nullptr, 0);
  return true;
}

void NullAudioDevice::WriteCapture(const int16_t* samples, size_t count) {
  if (count) {
    Bytes bytes(count * 2);
    for (size_t i = 0; i < count; ++i) WriteU16(&bytes[2 * i], uint16_t(samples[i]));
    // Samples always go to the end, because each header rewrite leaves the position at the start.
    std::fseek(capture_, 0, SEEK_END);
    std::fwrite(bytes.data(), 1, bytes.size(), capture_);
    captureBytes_ += bytes.size();
  }
  // The header with the sizes so far: the file is complete whenever the program stops.
  uint8_t header[44];
  // Clamped so that 36 + dataBytes still fits the 32-bit RIFF size.
  uint32_t dataBytes = uint32_t(std::min<uint64_t>(captureBytes_, 0xFFFFFFFFu - 36));
  // Before any Open, the header falls back to 2 channels.
  int channels = format_.channels > 0 ? format_.channels : 2;
  std::memcpy(header, "RIFF", 4);
  WriteU32(header + 4, 36 + dataBytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  WriteU32(header + 16, 16);
  WriteU16(header + 20, 1);
  WriteU16(header + 22, uint16_t(channels));
  WriteU32(header + 24, uint32_t(format_.rate));
  WriteU32(header + 28, uint32_t(format_.rate * channels * 2));
  WriteU16(header + 32, uint16_t(channels * 2));
  WriteU16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  WriteU32(header + 40, dataBytes);
  std::fseek(capture_, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, capture_);
  std::fflush(capture_);
}

void NullAudioDevice::CloseCapture() {
  if (capture_) std::fclose(capture_);
  capture_ = nullptr;
}

}  // namespace hotaru
