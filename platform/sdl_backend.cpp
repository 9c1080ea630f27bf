#include "platform/sdl_backend.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/sdl_clock.h"
#include "platform/sdl_icon.h"
#include "platform/sdl_keymap.h"
#include "platform/sdl_layout.h"
#include "platform/sdl_x11.h"

namespace pc::detail {
namespace {

// The machine ticks every millisecond, and waking the host that often would
// cost more than an idle program itself. A host that has waited for a tick
// lingers a little longer, unless a host event arrives, and then runs the
// ticks that have come due in one go: a still machine trails real time by up
// to 30 ms (never runs ahead), a machine whose picture is changing by 2 ms,
// so that motion stays even.
constexpr std::int64_t kStillLingerNs = 30'000'000;
constexpr std::int64_t kMotionLingerNs = 2'000'000;
constexpr std::int64_t kMotionNs = 250'000'000;  // since the last presented picture
// Pictures reach the screen at most 70 times a second, while the machine
// trails real time by less than a frame; a machine further behind skips
// them, showing one at least this often.
constexpr std::int64_t kFrameIntervalNs = 1'000'000'000 / 70;
constexpr std::int64_t kBusyFrameIntervalNs = 100'000'000;
// A machine too busy to wait still looks at host events this often.
constexpr std::int64_t kPollIntervalNs = 5'000'000;

constexpr int kSampleRate = 48000;
constexpr int kAudioBufferSamples = 1024;
// Tone changes sound some time after their machine time, so that they are
// queued before the sound device asks for the samples they fall in: the time
// the machine may trail real time, and two device buffers.
constexpr std::int64_t kMaxTrailNs = kStillLingerNs + 2'000'000;
// The sound device's clock is followed slowly; a larger gap (a stalled
// device, a suspended host) is closed at once.
constexpr std::int64_t kAudioResyncNs = 100'000'000;
constexpr std::int64_t kAudioFollowDivisor = 64;

constexpr const char* kAppName = "gawi";

// ALSA's library prints every failed look for a sound card on stderr, eight
// lines a start on a machine without one. SDL loads it at run time; loaded
// here first, it is told to keep quiet (gawi says it once itself).
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::int64_t HostNs() {
  using std::chrono::steady_clock;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             steady_clock::now().time_since_epoch())
      .count();
}

std::optional<int> PcMouseButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return kMouseLeft;
    case SDL_BUTTON_RIGHT:
      return kMouseRight;
    case SDL_BUTTON_MIDDLE:
      return kMouseMiddle;
    default:
      return std::nullopt;
  }
}

int WheelStepsTowardsUser(const SDL_MouseWheelEvent& wheel) {
  // SDL counts away from the user, unless the desktop flips it.
  return wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? wheel.y : -wheel.y;
}

bool DrawsNow(std::int64_t since_draw_ns, std::int64_t behind_ns) {
  return since_draw_ns >= kFrameIntervalNs &&
         (behind_ns < kFrameIntervalNs || since_draw_ns >= kBusyFrameIntervalNs);
}

std::int64_t LingerNs(std::int64_t since_present_ns) {
  return since_present_ns < kMotionNs ? kMotionLingerNs : kStillLingerNs;
}

std::int64_t AudioLatencyNs(int samples, int rate) {
  return kMaxTrailNs + std::int64_t{2} * samples * 1'000'000'000 / rate;
}

std::int64_t FollowAudioClock(std::int64_t cursor_ns, std::int64_t host_ns) {
  const std::int64_t gap_ns = host_ns - cursor_ns;
  if (cursor_ns == 0 || gap_ns > kAudioResyncNs || gap_ns < -kAudioResyncNs) return host_ns;
  return cursor_ns + gap_ns / kAudioFollowDivisor;
}

std::int64_t AudioCursorAfter(std::int64_t cursor_ns, int count, int rate) {
  return cursor_ns + std::int64_t{count} * 1'000'000'000 / rate;
}

std::int64_t MachineNsSounding(std::int64_t host_ns, std::int64_t host_base_ns,
                               std::int64_t latency_ns) {
  return host_ns - host_base_ns - latency_ns;
}

SdlBackend::~SdlBackend() { Shutdown(); }

bool SdlBackend::Open() {
  // On an X11 desktop only X11 is tried: a failed look for Wayland prints
  // its own complaints.
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if ((wayland == nullptr || *wayland == '\0') && SDL_getenv("DISPLAY") != nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  // Drawn by SDL's own software renderer straight into the window: setting
  // up OpenGL would take longer than the whole start, and a 320 x 200 frame
  // enlarged needs no graphics processor. SDL_RENDER_DRIVER still chooses.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  sdl_started_ = true;
  // SDL's stand-ins for a display show nothing to anybody.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (driver == "offscreen" || driver == "dummy") {
    SDL_SetError("no display, only SDL's %s video driver", driver.c_str());
    return false;
  }
  PassOverXErrors();
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // for IsWindowDestroyed

  // Made hidden and shown once at its final size, with the renderer that
  // draws it, so that no other window appears on the way.
  window_ = SDL_CreateWindow(kAppName, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             kShapeWidth, kShapeHeight,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) return false;
  AskForFrame(window_);
  // No vsync: a present that waits for the monitor would hold up the
  // machine clock.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ == nullptr || !CreateTextures()) return false;
  SDL_SetWindowMinimumSize(window_, kShapeWidth, kShapeHeight);
  SetIcon();
  PlaceWindow();
  // Keys are read by position; an input method must not take them.
  SDL_StopTextInput();

  shown_.assign(kScreenWidth * kScreenHeight * 3, 0);
  Upload();
  SDL_PumpEvents();
  const LockStates locks = LocksOfMods(SDL_GetModState());
  SetLockStates(locks.caps, locks.num, locks.scroll);
  OpenAudio();
  return true;
}

void SdlBackend::SetIcon() {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<unsigned char*>(kWindowIcon), kWindowIconSize, kWindowIconSize, 32,
      kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

void SdlBackend::PlaceWindow() {
  const char* asked_text = SDL_getenv("GAWI_SCALE");
  const std::optional<int> asked = WindowScaleFromText(asked_text);
  if (asked_text != nullptr && !asked) {
    std::fprintf(stderr,
                 "gawi: GAWI_SCALE=%s is not a whole number from 1 to %d, using the size that "
                 "fits the desktop\n",
                 asked_text, kMaxWindowScale);
  }
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  SDL_Rect usable{0, 0, 1920, 1080};  // a common desktop, where SDL cannot tell
  SDL_GetDisplayUsableBounds(display, &usable);
  const Borders frame = FrameBeforeShowing(window_).value_or(Borders{});
  const int scale = ChooseWindowScale({usable.w, usable.h, frame}, asked);
  const int width = kShapeWidth * scale;
  const int height = kShapeHeight * scale;
  SDL_SetWindowSize(window_, width, height);
  const ScreenPoint place = CentredWindow({usable.x, usable.y, usable.w, usable.h}, frame, width, height);
  SDL_SetWindowPosition(window_, place.x, place.y);
}

void SdlBackend::Title(const std::string& name) {
  const std::string title = std::string(kAppName) + " \u2014 " + name;
  SDL_SetWindowTitle(window_, title.c_str());
  SetUtf8Title(window_, title);
}

void SdlBackend::OpenAudio() {
  const char* setting = SDL_getenv("GAWI_AUDIO");
  if (setting != nullptr && SDL_strcasecmp(setting, "off") == 0) return;
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kAudioBufferSamples;
  wanted.callback = AudioCallback;
  wanted.userdata = this;
  SDL_AudioSpec got{};
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  }
  if (audio_ == 0) {
    std::fprintf(stderr, "gawi: no sound device, the speaker stays silent (%s)\n", SDL_GetError());
    return;
  }
  sample_rate_ = got.freq;
  audio_latency_ns_ = AudioLatencyNs(got.samples, got.freq);
  speaker_.emplace(got.freq);
  SDL_PauseAudioDevice(audio_, 0);
}

void SdlBackend::QuietAlsa() {
  alsa_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa_ == nullptr) return;
  using SetHandler = int (*)(AlsaErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa_, "snd_lib_error_set_handler"))) {
    set(IgnoreAlsaError);
  }
}

void SdlBackend::Shutdown() {
  if (audio_ != 0) {
    SDL_CloseAudioDevice(audio_);
    audio_ = 0;
  }
  speaker_.reset();
  // SDL would wait for the lost window to be unmapped, for ever; the
  // process is ending, and the system takes back what SDL holds.
  if (window_lost_) return;
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  if (frame_ != nullptr) SDL_DestroyTexture(frame_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  scaled_ = frame_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (sdl_started_) SDL_Quit();
  sdl_started_ = false;
  if (alsa_ != nullptr) dlclose(alsa_);
  alsa_ = nullptr;
}

// ---- Time and host events --------------------------------------------------

void SdlBackend::Tick(std::uint64_t now_ns) {
  const auto machine_ns = static_cast<std::int64_t>(now_ns);
  const std::int64_t host_ns = HostNs();
  if (!clock_started_) {
    host_base_ns_ = host_ns - machine_ns;
    clock_started_ = true;
  }
  ShowPointer();
  const ClockStep step = FollowMachineClock(host_ns, machine_ns, host_base_ns_);
  host_base_ns_ = step.base_ns;
  const std::int64_t behind_ns = host_ns - (host_base_ns_ + machine_ns);
  if (frame_pending_ && DrawsNow(host_ns - last_draw_ns_, behind_ns)) ShowFrame();
  if (step.due_ns != 0) {
    WaitForHost(step.due_ns, step.due_ns + LingerNs(host_ns - last_present_ns_));
  } else if (host_ns - last_poll_ns_ >= kPollIntervalNs) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    last_poll_ns_ = HostNs();
  }
}

void SdlBackend::WaitForHost(std::int64_t due_ns, std::int64_t linger_ns) {
  for (std::int64_t host_ns = HostNs(); host_ns < linger_ns; host_ns = HostNs()) {
    const auto timeout_ms = static_cast<int>((linger_ns - host_ns + 999'999) / 1'000'000);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout_ms) != 0) {
      HandleEvent(event);
      while (SDL_PollEvent(&event)) HandleEvent(event);
      linger_ns = due_ns;
    }
  }
  last_poll_ns_ = HostNs();
}

void SdlBackend::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      RequestQuit();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(event.key);
      // No pointer over the picture while the keyboard is used.
      if (event.type == SDL_KEYDOWN) typing_ = true;
      break;
    case SDL_MOUSEMOTION:
      typing_ = false;
      PostMousePoint(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      HandleMouseButton(event.button);
      break;
    case SDL_MOUSEWHEEL:
      PostMouseWheel(WheelStepsTowardsUser(event.wheel));
      break;
    case SDL_DROPFILE:
      DropFile(event.drop.file);
      SDL_free(event.drop.file);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.windowID != SDL_GetWindowID(window_)) break;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          RequestQuit();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Key releases while another window has the focus never arrive.
          ReleaseAllKeys();
          keys_.Forget();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // The locks may have changed in another window.
          FollowDesktopLocks(SDL_GetModState());
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
          Draw();
          break;
        default:
          break;
      }
      break;
    case SDL_SYSWMEVENT:
      if (IsWindowDestroyed(event.syswm.msg, window_)) {
        window_lost_ = true;
        RequestQuit();
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      Draw();
      break;
    case SDL_RENDER_DEVICE_RESET:
      if (CreateTextures()) Upload();
      Draw();
      break;
    default:
      break;
  }
}

void SdlBackend::HandleKey(const SDL_KeyboardEvent& key) {
  PcKey position = 0;
  const bool known = PcKeyFromScancode(key.keysym.scancode, position);
  // The desktop's locks as of this event: a lock key's own toggle reaches
  // the PC with its byte, so its new state is followed after it.
  const bool lock_key = known && IsLockKey(position);
  const auto mods = static_cast<SDL_Keymod>(key.keysym.mod);
  if (!lock_key) FollowDesktopLocks(mods);
  // The machine makes the typematic repeat itself, on its own clock.
  if (key.repeat == 0 && key.keysym.scancode == SDL_SCANCODE_F11) {
    if (key.state == SDL_PRESSED) ToggleFullScreen();
  } else if (key.repeat == 0 && known) {
    LayoutChars chars;
    if (TypesCharacter(position)) {
      // X11 tells both Shift levels; elsewhere SDL tells the plain one.
      const bool has_char = (key.keysym.sym & SDLK_SCANCODE_MASK) == 0;
      const LayoutChars plain{has_char ? static_cast<char32_t>(key.keysym.sym) : 0, 0};
      chars = LayoutCharsOfX11(window_, position).value_or(plain);
    }
    for (const PcKeyEvent& event : keys_.Key(position, key.state == SDL_PRESSED, chars)) {
      PostKey(event.key, event.down);
    }
  }
  if (lock_key) FollowDesktopLocks(mods);
}

void SdlBackend::FollowDesktopLocks(SDL_Keymod mods) {
  const LockStates locks = LocksOfMods(mods);
  FollowLockStates(locks.caps, locks.num, locks.scroll);
}

void SdlBackend::HandleMouseButton(const SDL_MouseButtonEvent& button) {
  const std::optional<int> pc_button = PcMouseButton(button.button);
  if (!pc_button) return;
  PostMousePoint(button.x, button.y);
  PostMouseButton(*pc_button, button.state == SDL_PRESSED);
}

// A window point to the screen pixel under it.
void SdlBackend::PostMousePoint(int x, int y) {
  int window_w = 0, window_h = 0, output_w = 0, output_h = 0;
  SDL_GetWindowSize(window_, &window_w, &window_h);
  SDL_GetRendererOutputSize(renderer_, &output_w, &output_h);
  const std::optional<ScreenPoint> point = ScreenPointOf(x, y, window_w, window_h, output_w, output_h);
  if (point) PostMouseMove(point->x, point->y);
}

void SdlBackend::ShowPointer() {
  const bool shown = MousePointerShown() && !typing_;
  if (shown == pointer_shown_) return;
  pointer_shown_ = shown;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

Uint32 FullScreenAfterF11(Uint32 window_flags) {
  const bool full = (window_flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  return full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlBackend::ToggleFullScreen() {
  SDL_SetWindowFullscreen(window_, FullScreenAfterF11(SDL_GetWindowFlags(window_)));
}

// ---- Display ---------------------------------------------------------------

bool SdlBackend::CreateTextures() {
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  if (frame_ != nullptr) SDL_DestroyTexture(frame_);
  scaled_ = nullptr;
  frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                             kScreenWidth, kScreenHeight);
  if (frame_ == nullptr) return false;
  SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
  return true;
}

void PackArgbRows(const std::uint8_t* rgb, void* pixels, int pitch) {
  for (int y = 0; y < kScreenHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < kScreenWidth; ++x, rgb += 3) {
      row[x] = 0xFF000000u | std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
    }
  }
}

void SdlBackend::Upload() {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(frame_, nullptr, &pixels, &pitch) != 0) return;
  PackArgbRows(shown_.data(), pixels, pitch);
  SDL_UnlockTexture(frame_);
}

// The picture is drawn at the next tick the host has time for (Tick), so
// that the machine clock never waits for the screen.
void SdlBackend::Present(const Picture& picture) {
  last_present_ns_ = HostNs();
  shown_ = picture.rgb;
  frame_pending_ = true;
  // The first picture shows the window, at once.
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) != 0) ShowFrame();
}

void SdlBackend::ShowFrame() {
  last_draw_ns_ = HostNs();
  Upload();
  // Shown with its first picture: a program that stops during its start-up
  // (a picture named on its command line cannot be read) shows no window.
  const bool first = (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) != 0;
  if (first) SDL_ShowWindow(window_);
  Draw();
  if (first) first_frame_ns_ = HostNs();
  frame_pending_ = false;
  ++frames_drawn_;
}

void SdlBackend::Draw() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const FrameLayout layout = FitFrame(width, height);
  if (scaled_ == nullptr || scaled_x_ != layout.scale_x || scaled_y_ != layout.scale_y) {
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                kScreenWidth * layout.scale_x, kScreenHeight * layout.scale_y);
    scaled_x_ = layout.scale_x;
    scaled_y_ = layout.scale_y;
    if (scaled_ != nullptr) SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
  }
  // Whole-number enlargement first, then the smooth fit; where the renderer
  // cannot keep so large a texture the frame goes straight to the window.
  SDL_Texture* source = frame_;
  if (scaled_ != nullptr && SDL_SetRenderTarget(renderer_, scaled_) == 0) {
    SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    source = scaled_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (layout.w > 0 && layout.h > 0) {
    const SDL_Rect dest{layout.x, layout.y, layout.w, layout.h};
    SDL_RenderCopy(renderer_, source, nullptr, &dest);
  }
  SDL_RenderPresent(renderer_);
}

// ---- Speaker ---------------------------------------------------------------

void SdlBackend::Speaker(unsigned hz, std::uint64_t now_ns) {
  if (audio_ == 0) return;
  SDL_LockAudioDevice(audio_);
  speaker_->Change(static_cast<std::int64_t>(now_ns), hz);
  SDL_UnlockAudioDevice(audio_);
}

void SdlBackend::AudioCallback(void* self, Uint8* stream, int bytes) {
  static_cast<SdlBackend*>(self)->RenderAudio(reinterpret_cast<float*>(stream),
                                              bytes / static_cast<int>(sizeof(float)));
}

void SdlBackend::RenderAudio(float* out, int count) {
  audio_cursor_ns_ = FollowAudioClock(audio_cursor_ns_, HostNs());
  speaker_->Render(out, count, MachineNsSounding(audio_cursor_ns_, host_base_ns_, audio_latency_ns_));
  audio_cursor_ns_ = AudioCursorAfter(audio_cursor_ns_, count, sample_rate_);
}

std::unique_ptr<Backend> MakeSdlBackend(std::string* why) {
  auto backend = std::make_unique<SdlBackend>();
  if (backend->Open()) return backend;
  if (why != nullptr) *why = SDL_GetError();
  return nullptr;
}

}  // namespace pc::detail
