// The PC speaker as sound samples: a square wave switched on and off at
// machine times.
//
// The wave is centred on zero and keeps its phase across frequency changes.
// Each sample is the wave's average over the sample's interval, which keeps
// the edges clean at any frequency, and the loudness ramps over a millisecond
// at tone on and off so that neither clicks.
#pragma once

#include <cstdint>
#include <deque>

namespace pc::detail {

class SpeakerSynth {
 public:
  static constexpr float kVolume = 0.25f;       // of full scale
  static constexpr std::int64_t kRampNs = 1'000'000;

  explicit SpeakerSynth(int sample_rate);

  // From machine time at_ns on the speaker plays hz (0 = off). Changes are
  // given in time order.
  void Change(std::int64_t at_ns, unsigned hz);
  // count samples, the first one starting at machine time start_ns, one
  // every 1 / sample_rate seconds. Applies the changes that are due.
  void Render(float* out, int count, std::int64_t start_ns);

 private:
  struct ToneChange {
    std::int64_t at_ns;
    unsigned hz;
  };

  int sample_rate_;
  float ramp_step_;               // gain change per sample
  std::deque<ToneChange> changes_;
  unsigned hz_ = 0;               // what the speaker is asked to play
  unsigned wave_hz_ = 0;          // what still sounds while fading out
  double phase_ = 0.0;            // in periods, 0 <= phase_ < 1
  float gain_ = 0.0f;
};

}  // namespace pc::detail
