#include "platform/sdl_speaker.h"

#include <algorithm>
#include <cmath>

namespace pc::detail {
namespace {

// The integral of a square wave (+1 in the first half period, -1 in the
// second) from 0 to phase; zero after every whole period.
double SquareIntegral(double phase) {
  const double fraction = phase - std::floor(phase);
  return fraction < 0.5 ? fraction : 1.0 - fraction;
}

}  // namespace

SpeakerSynth::SpeakerSynth(int sample_rate)
    : sample_rate_(sample_rate),
      ramp_step_(static_cast<float>(1e9 / (static_cast<double>(kRampNs) * sample_rate))) {}

void SpeakerSynth::Change(std::int64_t at_ns, unsigned hz) { changes_.push_back({at_ns, hz}); }

void SpeakerSynth::Render(float* out, int count, std::int64_t start_ns) {
  for (int i = 0; i < count; ++i) {
    // i * 1e9 is exact, so sample times that fall on whole nanoseconds are.
    const double sample_start_ns = static_cast<double>(start_ns) + i * 1e9 / sample_rate_;
    while (!changes_.empty() && static_cast<double>(changes_.front().at_ns) <= sample_start_ns) {
      hz_ = changes_.front().hz;
      if (hz_ != 0) wave_hz_ = hz_;
      changes_.pop_front();
    }
    gain_ = hz_ != 0 ? std::min(1.0f, gain_ + ramp_step_) : std::max(0.0f, gain_ - ramp_step_);
    if (gain_ == 0.0f) {
      out[i] = 0.0f;
      continue;
    }
    const double step = static_cast<double>(wave_hz_) / sample_rate_;
    const double average = (SquareIntegral(phase_ + step) - SquareIntegral(phase_)) / step;
    phase_ += step;
    phase_ -= std::floor(phase_);
    out[i] = kVolume * gain_ * static_cast<float>(average);
  }
}

}  // namespace pc::detail
