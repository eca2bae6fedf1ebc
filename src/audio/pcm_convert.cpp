/*
 * Converts PCM to 16-bit samples at the mixer's channel count and rate. MapFrames widens and
 * remaps each frame. ConvertPcm maps a whole sound, returns it as it is when the rates match, and
 * otherwise runs it through a PcmResampler fed by a MemoryFeed over the mapped samples.
 * PcmResampler wraps a libsamplerate state: Read pulls pieces from a feed into float buffers and
 * passes them through src_process. Input left unused and the end-of-input flag carry over between
 * calls until Reset.
 */
#include "audio/pcm_convert.h"

#include <samplerate.h>

#include <algorithm>

namespace hotaru {
namespace {

// The filter: a windowed sinc at libsamplerate's middle setting (about 97 dB of stop-band and
// 90 % of the band kept), cheap enough for a stream on the audio thread.
constexpr int kConverterType = SRC_SINC_MEDIUM_QUALITY;
constexpr int kPieceFrames = 512;  // frames pulled from a feed, and produced, per filter call

int16_t SampleAt(const PcmLayout& layout, const uint8_t* frame, int channel) {
  // Unsigned 8-bit is centred and scaled: byte 0 gives -32768, 128 gives 0 and 255 gives 32512.
  if (layout.type == SampleType::U8) return int16_t((int(frame[channel]) - 128) * 256);
  return ReadS16(frame + 2 * channel);
}

// Both ConvertPcm and the resampler constructor refuse rates outside 1 to 1,000,000.
bool RateUsable(int rate) { return rate > 0 && rate <= 1'000'000; }

// A whole sound in memory, already at the output channel count, fed as it is.
class MemoryFeed : public PcmFeed {
 public:
  // Holds a reference, so the vector must outlive the feed; in ConvertPcm it is a local that lasts
  // until the function returns.
  MemoryFeed(const std::vector<int16_t>& samples, int channels)
      : samples_(samples), channels_(size_t(channels)) {}
  int Pull(int16_t* out, int maxFrames) override {
    // Frames left, capped at maxFrames: with 1000 frames and a cap of 512 it gives 512, then 488,
    // then 0, which the resampler takes as the end of input.
    size_t frames = std::min(samples_.size() / channels_ - at_, size_t(maxFrames));
    std::copy_n(samples_.begin() + std::ptrdiff_t(at_ * channels_), frames * channels_, out);
    at_ += frames;
    return int(frames);
  }

 private:
  const std::vector<int16_t>& samples_;
  size_t channels_;
  size_t at_ = 0;
};

}  // namespace

void MapFrames(const PcmLayout& from, const uint8_t* source, size_t frames, int outChannels,
               int16_t* out) {
  const size_t frameBytes = size_t(from.BytesPerFrame());
  for (size_t f = 0; f < frames; ++f, source += frameBytes) {
    // For mono output, a mono source is copied and any other source gives the mean of its first
    // two channels, summed as int so it cannot overflow; 3 and 0 give 1.
    if (outChannels == 1) {
      if (from.channels == 1) {
        *out++ = SampleAt(from, source, 0);
      } else {
        *out++ = int16_t((SampleAt(from, source, 0) + SampleAt(from, source, 1)) >> 1);
      }
      continue;
    }
    const int16_t left = SampleAt(from, source, 0);
    const int16_t right = from.channels == 1 ? left : SampleAt(from, source, 1);
    *out++ = left;
    *out++ = right;
    // Output channels past the second are filled with silence.
    for (int c = 2; c < outChannels; ++c) *out++ = 0;
  }
}

bool ConvertPcm(const PcmLayout& from, ByteView data, int toRate, int toChannels,
                std::vector<int16_t>& out) {
  // Cleared first, so a refusal leaves out empty.
  out.clear();
  if (from.channels < 1 || toChannels < 1 || toChannels > 2 || !RateUsable(from.rate) ||
      !RateUsable(toRate)) {
    return false;
  }
  // Integer division drops a partial frame: 1001 bytes of 16-bit stereo (4 bytes a frame) give 250
  // frames.
  const size_t frames = data.size() / size_t(from.BytesPerFrame());
  std::vector<int16_t> mapped(frames * size_t(toChannels));
  MapFrames(from, data.data(), frames, toChannels, mapped.data());
  if (from.rate == toRate) {
    out = std::move(mapped);
    return true;
  }
  PcmResampler resampler(from.rate, toRate, toChannels);
  // False when the ratio is outside what libsamplerate takes or its state could not be made.
  if (!resampler.Ok()) return false;
  MemoryFeed feed(mapped, toChannels);
  // The filter's tail can give a frame or two more than the rates' ratio: room for them.
  out.resize((size_t(double(frames) * resampler.Ratio()) + 16) * size_t(toChannels));
  // Converting 22050 frames from 11025 to 22050 Hz gives a ratio of 2, so room for 44116 frames to
  // start with.
  size_t made = 0;
  for (;;) {
    // The buffer doubles when full; the loop ends only when Read returns fewer frames than asked,
    // which happens once the feed has ended and the filter is drained.
    if (made == out.size() / size_t(toChannels)) out.resize(out.size() * 2);
    // Capped at 2^20 frames so the count fits the int that Read takes.
    int room = int(std::min<size_t>(out.size() / size_t(toChannels) - made, 1 << 20));
    int got = resampler.Read(feed, out.data() + made * size_t(toChannels), room);
    made += size_t(got);
    if (got < room) break;
  }
  out.resize(made * size_t(toChannels));
  return true;
}

PcmResampler::PcmResampler(int fromRate, int toRate, int channels) : channels_(channels) {
  // On bad arguments state_ stays null, so Ok is false and Read returns 0.
  if (channels < 1 || channels > 2 || !RateUsable(fromRate) || !RateUsable(toRate)) return;
  ratio_ = double(toRate) / double(fromRate);
  if (!src_is_valid_ratio(ratio_)) return;
  int error = 0;
  state_ = src_new(kConverterType, channels, &error);
  // Every buffer holds one piece, so Read never allocates.
  pulled_.resize(size_t(kPieceFrames) * size_t(channels));
  input_.resize(pulled_.size());
  output_.resize(pulled_.size());
}

PcmResampler::~PcmResampler() {
  if (state_) src_delete(static_cast<SRC_STATE*>(state_));
}

void PcmResampler::Reset() {
  if (state_) src_reset(static_cast<SRC_STATE*>(state_));
  inputAt_ = inputFrames_ = 0;
  ended_ = false;
}

int PcmResampler::Read(PcmFeed& feed, int16_t* out, int frames) {
  if (!state_) return 0;
  int done = 0;
  while (done < frames) {
    // A new piece is pulled only when the previous one is used up and the feed has not ended;
    // ended_ stays set until Reset.
    if (inputFrames_ == 0 && !ended_) {
      int got = feed.Pull(pulled_.data(), kPieceFrames);
      if (got <= 0) {
        ended_ = true;
      } else {
        src_short_to_float_array(pulled_.data(), input_.data(), got * channels_);
        inputAt_ = 0;
        inputFrames_ = size_t(got);
      }
    }
    SRC_DATA step{};
    step.data_in = input_.data() + inputAt_ * size_t(channels_);
    step.input_frames = long(inputFrames_);
    step.data_out = output_.data();
    // Output per step is capped at one piece, the size of output_.
    step.output_frames = std::min(frames - done, kPieceFrames);
    // Tells the filter to flush the tail it holds back.
    step.end_of_input = ended_ ? 1 : 0;
    step.src_ratio = ratio_;
    // On a filter error, Read stops and returns what it has made so far.
    if (src_process(static_cast<SRC_STATE*>(state_), &step) != 0) break;
    // The filter may take only part of the input; the rest waits for the next step or call.
    inputAt_ += size_t(step.input_frames_used);
    inputFrames_ -= size_t(step.input_frames_used);
    src_float_to_short_array(output_.data(), out + size_t(done) * size_t(channels_),
                             int(step.output_frames_gen) * channels_);
    done += int(step.output_frames_gen);
    // Once the input has ended, a step that makes nothing means the filter is empty.
    if (ended_ && step.output_frames_gen == 0) break;
  }
  return done;
}

}  // namespace hotaru
