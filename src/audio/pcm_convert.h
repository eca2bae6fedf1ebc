// PCM conversion to the output format of the mixer: sample type and channel count exactly,
// frame for frame, and the frame rate through a band-limited resampler (libsamplerate). Pure
// code: no device, no files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/bytes.h"

namespace hotaru {

// The PCM the mixer takes: interleaved, 8-bit unsigned or 16-bit signed little-endian samples.
enum class SampleType { U8, S16 };

struct PcmLayout {
  int rate = 22050;
  int channels = 2;
  SampleType type = SampleType::S16;
  int BytesPerFrame() const { return (type == SampleType::U8 ? 1 : 2) * channels; }
};

// Maps frames to interleaved 16-bit samples with outChannels channels at the same rate, without
// any rounding: a 16-bit sample stays as it is and an 8-bit one becomes (b - 128) x 256, so a
// sound at the output format's rate reaches the mix bit for bit. One channel to two copies it to
// both; two to one is the mean (rounded down); more than two keep the first two (the front
// left and right of a wave file's channel order).
void MapFrames(const PcmLayout& from, const uint8_t* source, size_t frames, int outChannels,
               int16_t* out);

// Converts a whole sound (its whole frames; a trailing partial frame is dropped) to 16-bit
// samples at toRate with toChannels. At the same rate the result is exact (MapFrames); a rate
// change resamples and gives about frames x toRate / rate frames. False for rates or channel
// counts outside what the resampler takes.
bool ConvertPcm(const PcmLayout& from, ByteView data, int toRate, int toChannels,
                std::vector<int16_t>& out);

// Where a resampler takes its input from, a piece at a time.
class PcmFeed {
 public:
  virtual ~PcmFeed() = default;
  // Writes up to maxFrames frames of 16-bit samples (the resampler's channel count); 0 means the
  // input has ended.
  virtual int Pull(int16_t* out, int maxFrames) = 0;
};

// Changes the frame rate of a stream of 16-bit samples, keeping the filter's state between
// reads (no seams). Every buffer is allocated by the constructor: Read allocates nothing, so it
// may run on the audio thread.
class PcmResampler {
 public:
  PcmResampler(int fromRate, int toRate, int channels);
  ~PcmResampler();
  PcmResampler(const PcmResampler&) = delete;
  PcmResampler& operator=(const PcmResampler&) = delete;

  // False when the rates or the channel count cannot be converted.
  bool Ok() const { return state_ != nullptr; }
  // Writes up to frames output frames, pulling input from the feed as it needs. Fewer only once
  // the feed has ended and what the filter held back has come out; 0 after that.
  int Read(PcmFeed& feed, int16_t* out, int frames);
  // Forgets the filter's state and any input taken but not yet used: the next Read starts a new
  // stream.
  void Reset();

  // Output frames for one frame of input.
  double Ratio() const { return ratio_; }

 private:
  void* state_ = nullptr;
  int channels_ = 2;
  double ratio_ = 1.0;
  std::vector<int16_t> pulled_;
  std::vector<float> input_;
  std::vector<float> output_;
  size_t inputAt_ = 0;     // first unused frame in input_
  size_t inputFrames_ = 0;  // frames in input_ from inputAt_ on
  bool ended_ = false;
};

}  // namespace hotaru
