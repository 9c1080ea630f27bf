// The SDL2 host: a window showing the display, the speaker through the sound
// device, the keyboard from the host's physical keys, and real time kept in
// step with the machine clock.
//
// Environment
//   GAWI_SCALE=N   initial window size 320N x 240N, made smaller when it does
//                  not fit the desktop; by default the largest that takes at
//                  most 80 % of the desktop's height
//   GAWI_AUDIO=off no sound device is opened
// F11 toggles full screen and is not passed to the machine. The mouse goes
// to the mouse driver in screen pixels.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl_keymap.h"
#include "platform/sdl_speaker.h"

namespace pc::detail {

// The host's steady clock, in nanoseconds.
std::int64_t HostNs();

// The mouse driver's number of an SDL mouse button (pc::kMouseLeft, ...);
// nothing for the buttons a PC mouse lacks.
std::optional<int> PcMouseButton(Uint8 button);
// The steps of an SDL wheel event as the driver counts them, towards the user.
int WheelStepsTowardsUser(const SDL_MouseWheelEvent& wheel);

// Whether a picture presented and not yet drawn is drawn now, since_draw_ns
// after the last one, with the machine behind_ns behind real time.
bool DrawsNow(std::int64_t since_draw_ns, std::int64_t behind_ns);
// How long a host that has waited for a tick lingers on for host events,
// since_present_ns after the last picture was presented.
std::int64_t LingerNs(std::int64_t since_present_ns);
// How long after its machine time a tone change sounds, on a sound device
// that asks for `samples` at a time at `rate` a second: the time the machine
// may trail real time and two of the device's buffers.
std::int64_t AudioLatencyNs(int samples, int rate);
// The host time of the next sample to render, from the one the last samples
// led to (0 before the first) and the host time of the device's call.
std::int64_t FollowAudioClock(std::int64_t cursor_ns, std::int64_t host_ns);
// The host time the sample after `count` samples at `rate` a second from
// host time cursor_ns starts at.
std::int64_t AudioCursorAfter(std::int64_t cursor_ns, int count, int rate);
// The machine time whose speaker the device plays at host time host_ns, on a
// machine whose time 0 was host time host_base_ns: latency_ns later than the
// machine played it.
std::int64_t MachineNsSounding(std::int64_t host_ns, std::int64_t host_base_ns,
                               std::int64_t latency_ns);

// What F11 asks SDL_SetWindowFullscreen for, from the window's flags: full
// screen at the desktop's size, and back.
Uint32 FullScreenAfterF11(Uint32 window_flags);
// A picture's pixels (three bytes each, red first) as the rows of an
// ARGB8888 texture, pitch bytes apart.
void PackArgbRows(const std::uint8_t* rgb, void* pixels, int pitch);

class SdlBackend final : public Backend {
 public:
  SdlBackend() = default;
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Call once; false when no window can be shown.
  bool Open();

  void Tick(std::uint64_t now_ns) override;
  void Present(const Picture& picture) override;
  void Speaker(unsigned hz, std::uint64_t now_ns) override;
  void Title(const std::string& name) override;
  void Shutdown() override;

  SDL_Window* window() const { return window_; }
  // Host time (HostNs) when the first picture, black, was on the screen.
  std::int64_t first_frame_ns() const { return first_frame_ns_; }
  // Pictures drawn since the window opened.
  int frames_drawn() const { return frames_drawn_; }
  bool has_audio() const { return audio_ != 0; }

 private:
  void SetIcon();
  // The window's size (GAWI_SCALE, or one that suits the desktop) and its
  // place in the middle of the desktop.
  void PlaceWindow();
  void OpenAudio();
  void QuietAlsa();
  bool CreateTextures();
  void Upload();
  void Draw();
  // Uploads and draws the picture presented last.
  void ShowFrame();
  // Waits until host time due_ns whatever happens, and on until linger_ns
  // unless a host event arrives; handles host events as they come.
  void WaitForHost(std::int64_t due_ns, std::int64_t linger_ns);
  void HandleEvent(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  // The emulated lock states follow the desktop's.
  void FollowDesktopLocks(SDL_Keymod mods);
  void HandleMouseButton(const SDL_MouseButtonEvent& button);
  void PostMousePoint(int x, int y);
  // The host's pointer over the window shows while the program shows the
  // mouse pointer, except from a key press to the next mouse motion.
  void ShowPointer();
  void ToggleFullScreen();
  static void AudioCallback(void* self, Uint8* stream, int bytes);
  void RenderAudio(float* out, int count);

  bool sdl_started_ = false;
  bool window_lost_ = false;  // destroyed by another client
  KeyTranslator keys_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;   // 320 x 200, the picture as presented
  SDL_Texture* scaled_ = nullptr;  // the frame enlarged by whole numbers
  int scaled_x_ = 0, scaled_y_ = 0;
  std::vector<std::uint8_t> shown_;  // the last picture, for a lost device
  bool typing_ = false;
  bool pointer_shown_ = true;  // as SDL has it

  // Host time (steady clock, ns) at machine time 0; taken at the first Tick
  // and moved on when the host falls behind. Read by the audio thread.
  std::atomic<std::int64_t> host_base_ns_{0};
  bool clock_started_ = false;
  std::int64_t last_poll_ns_ = 0;     // host time of the last look at host events
  std::int64_t last_present_ns_ = 0;  // host time of the last picture presented
  std::int64_t last_draw_ns_ = 0;     // host time of the last picture drawn
  bool frame_pending_ = false;        // presented, not yet drawn
  std::int64_t first_frame_ns_ = 0;
  int frames_drawn_ = 0;

  void* alsa_ = nullptr;  // ALSA's library, kept loaded while its handler is set
  SDL_AudioDeviceID audio_ = 0;
  int sample_rate_ = 0;
  std::int64_t audio_latency_ns_ = 0;
  std::int64_t audio_cursor_ns_ = 0;  // host time of the next sample to render
  std::optional<SpeakerSynth> speaker_;  // while audio_ is open
};

}  // namespace pc::detail
