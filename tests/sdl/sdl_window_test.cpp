// The SDL backend in a real window on a private X server (run by
// run_under_xvfb.sh): what the window shows for a frame and its DAC, which PC
// keys real X key events become, focus, close and lock states. The machine
// behind the backend is the recording stand-in of fake_machine.h.
#include <gtest/gtest.h>

#include <SDL.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl_backend.h"
#include "platform/sdl_layout.h"
#include "tests/sdl/fake_machine.h"
#include "tests/sdl/x_server.h"

namespace gawi_test {
namespace {

using pc::detail::FitFrame;
using pc::detail::FrameLayout;
using pc::detail::kScreenHeight;
using pc::detail::kScreenWidth;
using pc::PcKey;
using pc::detail::Picture;

// X key codes are Linux input codes + 8.
constexpr unsigned kXKeycodeOffset = 8;
constexpr unsigned kInputA = 30;
constexpr unsigned kInputF11 = 87;

class SdlWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(x_.Open()) << "cannot reach the X server " << std::getenv("DISPLAY");
    Fake() = FakeMachine{};
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("GAWI_SCALE", "3", 1);
    unsetenv("GAWI_AUDIO");
  }

  void Open() {
    backend_ = pc::detail::MakeSdlBackend();
    ASSERT_NE(backend_, nullptr) << SDL_GetError();
    sdl_ = static_cast<pc::detail::SdlBackend*>(backend_.get());
    window_ = sdl_->window();
    // The machine presents its display at its first tick.
    backend_->Present(Picture{std::vector<std::uint8_t>(kScreenWidth * kScreenHeight * 3, 0)});
  }

  // The machine clock runs on, one tick a millisecond.
  void Run(int ms) {
    for (int i = 0; i < ms; ++i) {
      now_ns_ += 1'000'000;
      backend_->Tick(now_ns_);
    }
  }

  // Runs until done() or limit_ms; the limit only bounds a failing test.
  bool RunUntil(const std::function<bool()>& done, int limit_ms = 5000) {
    for (int i = 0; i < limit_ms; ++i) {
      if (done()) return true;
      Run(1);
    }
    return done();
  }

  void Press(unsigned input_code) { x_.Key(input_code + kXKeycodeOffset, true); }
  void Release(unsigned input_code) { x_.Key(input_code + kXKeycodeOffset, false); }
  void Tap(unsigned input_code) {
    Press(input_code);
    Release(input_code);
    Run(3);  // a release and a press of one key at one instant would look like a repeat
  }

  XServer x_;
  std::unique_ptr<pc::detail::Backend> backend_;
  pc::detail::SdlBackend* sdl_ = nullptr;
  SDL_Window* window_ = nullptr;
  std::uint64_t now_ns_ = 0;
};

// ---- Display ---------------------------------------------------------------

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

int Expand(int component) { return (component * 255 + 31) / 63; }

// A frame and a colour table whose neighbouring pixels all differ and whose
// components take every 6-bit value.
struct TestScreen {
  std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(kScreenWidth * kScreenHeight);
  std::vector<std::uint8_t> dac = std::vector<std::uint8_t>(768);

  TestScreen() {
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) frame[y * kScreenWidth + x] = static_cast<std::uint8_t>(x + 3 * y);
    }
    for (int i = 0; i < 256; ++i) {
      dac[i * 3] = i & 63;
      dac[i * 3 + 1] = (i * 5 + 17) & 63;
      dac[i * 3 + 2] = 63 - ((i * 3) & 63);
    }
  }
  // What the machine hands the backend.
  Picture Render() const {
    Picture picture;
    for (std::uint8_t index : frame) {
      for (int c = 0; c < 3; ++c) picture.rgb.push_back(pc::detail::Expand6To8(dac[index * 3 + c]));
    }
    return picture;
  }
  Rgb Expected(int x, int y) const {
    const int index = frame[y * kScreenWidth + x];
    return {Expand(dac[index * 3]), Expand(dac[index * 3 + 1]), Expand(dac[index * 3 + 2])};
  }
};

Rgb PixelAt(const Capture& capture, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * capture.width + x) * 3;
  return {capture.rgb[at], capture.rgb[at + 1], capture.rgb[at + 2]};
}

// The frame pixel that output pixel `out` along one axis shows unmixed, or
// -1 where the smooth pass blends two frame pixels. `scale` is the
// whole-number enlargement, `offset` and `length` the destination span.
int UnmixedSource(int out, int frame_length, int scale, int offset, int length) {
  const int texels = frame_length * scale;
  const double u = (out - offset + 0.5) * texels / length - 0.5;  // between texel centres
  if (u <= 0.0) return 0;
  if (u >= texels - 1) return frame_length - 1;
  const int left = static_cast<int>(u);
  const double weight = u - left;
  if (left / scale == (left + 1) / scale || weight < 0.02) return left / scale;
  if (weight > 0.98) return (left + 1) / scale;
  return -1;
}

// Bars are black; every unmixed pixel shows its frame pixel's colour exactly;
// every frame pixel is seen unmixed somewhere.
void ExpectShows(const Capture& capture, const TestScreen& screen) {
  const FrameLayout layout = FitFrame(capture.width, capture.height);
  std::vector<bool> seen(kScreenWidth * kScreenHeight);
  int wrong = 0;
  for (int y = 0; y < capture.height; ++y) {
    for (int x = 0; x < capture.width; ++x) {
      const bool inside = x >= layout.x && x < layout.x + layout.w && y >= layout.y &&
                          y < layout.y + layout.h;
      if (!inside) {
        if (PixelAt(capture, x, y) != Rgb{0, 0, 0} && ++wrong <= 5) {
          ADD_FAILURE() << "bar pixel " << x << "," << y << " is " << PixelAt(capture, x, y);
        }
        continue;
      }
      const int sx = UnmixedSource(x, kScreenWidth, layout.scale_x, layout.x, layout.w);
      const int sy = UnmixedSource(y, kScreenHeight, layout.scale_y, layout.y, layout.h);
      if (sx < 0 || sy < 0) continue;
      seen[sy * kScreenWidth + sx] = true;
      if (PixelAt(capture, x, y) != screen.Expected(sx, sy) && ++wrong <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << " shows " << PixelAt(capture, x, y)
                      << ", frame pixel " << sx << "," << sy << " is " << screen.Expected(sx, sy);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0) << "frame pixels never seen unmixed";
}

TEST_F(SdlWindow, OpensAtTheScaleAskedForWithinTheDesktop) {
  const struct {
    const char* scale;
    int width, height;
    const char* warning;
  } cases[] = {
      {nullptr, 1280, 960, ""},  // 80 % of the 1280 rows of the server
      {"2", 640, 480, ""},
      {"zoom", 1280, 960,
       "gawi: GAWI_SCALE=zoom is not a whole number from 1 to 64, using the size that fits the "
       "desktop\n"},
      {"9", 1600, 1200, ""},  // 2880 x 2160 would not fit the 1920 x 1280 server
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale ? c.scale : "(unset)");
    if (c.scale != nullptr) setenv("GAWI_SCALE", c.scale, 1);
    else unsetenv("GAWI_SCALE");
    testing::internal::CaptureStderr();
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_STREQ(SDL_GetWindowTitle(window_), "gawi");
    EXPECT_NE(SDL_GetWindowFlags(window_) & SDL_WINDOW_RESIZABLE, 0u);
    backend_.reset();
  }
}

TEST_F(SdlWindow, ShowsTheFrameThroughTheDacAtFourToThree) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Run(20);
  const Capture blank = x_.Grab(window_);
  ASSERT_EQ(blank.width, 960);
  EXPECT_EQ(std::count(blank.rgb.begin(), blank.rgb.end(), 0), static_cast<long>(blank.rgb.size()))
      << "a window with nothing presented is black";

  const TestScreen screen;
  const int drawn = sdl_->frames_drawn();
  backend_->Present(screen.Render());
  // A machine that trails real time (a busy test machine) skips pictures
  // for up to 100 ms.
  ASSERT_TRUE(RunUntil([&] { return sdl_->frames_drawn() > drawn; }));
  SDL_SetWindowPosition(window_, 0, 0);  // a window reaching off the screen cannot be read
  const struct {
    int width, height;
  } sizes[] = {{960, 720}, {1280, 720}, {700, 1000}, {1600, 1200}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    // The backend redraws a resized window by itself: the machine presents
    // only when the picture changes.
    SDL_SetWindowSize(window_, size.width, size.height);
    ASSERT_TRUE(RunUntil([&] {
      int width = 0;
      int height = 0;
      SDL_GetRendererOutputSize(SDL_GetRenderer(window_), &width, &height);
      return width == size.width && height == size.height;
    }));
    Run(20);
    const Capture capture = x_.Grab(window_);
    ASSERT_EQ(capture.width, size.width);
    ASSERT_EQ(capture.height, size.height);
    ExpectShows(capture, screen);
  }
}

TEST_F(SdlWindow, RowsKeepEqualHeightAtAFractionalScale) {
  // 200 rows into 720: nearest-neighbour alone would make rows 3 and 4
  // pixels high by turns. Every white row must weigh about 3.6 rows (the
  // smooth pass's sampling keeps it within a few per cent).
  ASSERT_NO_FATAL_FAILURE(Open());
  Picture stripes;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int i = 0; i < kScreenWidth * 3; ++i) stripes.rgb.push_back(y % 2 == 0 ? 255 : 0);
  }
  const int drawn = sdl_->frames_drawn();
  backend_->Present(stripes);
  ASSERT_TRUE(RunUntil([&] { return sdl_->frames_drawn() > drawn; }));
  Run(20);
  const Capture capture = x_.Grab(window_);
  ASSERT_EQ(capture.height, 720);
  for (int y = 2; y < kScreenHeight - 2; y += 2) {
    const double top = 3.6 * y;
    int sum = 0;
    for (int row = static_cast<int>(top - 1.5); row < static_cast<int>(top + 3.6 + 1.5); ++row) {
      sum += PixelAt(capture, 480, row).r;
    }
    EXPECT_NEAR(sum / 255.0, 3.6, 0.2) << "frame row " << y;
  }
}

// ---- Keyboard --------------------------------------------------------------

TEST_F(SdlWindow, HostKeysArriveAsPcKeysOfTheirPosition) {
  ASSERT_TRUE(x_.CanType()) << "libXtst is needed to send key events";
  ASSERT_NO_FATAL_FAILURE(Open());
  x_.Focus(window_);
  Run(50);
  std::vector<KeyEvent> expected;
  // Linux input codes were numbered after the PC's set-1 make codes: for
  // the keys of the 83-key keyboard and the 102nd key they are the same.
  // The character keys follow the layout, here the server's US one.
  for (unsigned code = 1; code <= 88; ++code) {
    if (code == 84 || code == 85 || code == kInputF11) continue;
    Tap(code);
    if (code == 86) {
      // The 102nd key types < in the US layout: Shift and comma on a PC.
      expected.insert(expected.end(), {{0x2A, true}, {0x33, true}, {0x33, false}, {0x2A, false}});
      continue;
    }
    expected.push_back({static_cast<PcKey>(code), true});
    expected.push_back({static_cast<PcKey>(code), false});
  }
  const struct {
    unsigned input;
    PcKey key;
  } enhanced[] = {
      {96, 0xE01C},  {97, 0xE01D},  {98, 0xE035},  {99, 0xE037},  {100, 0xE038},
      {102, 0xE047}, {103, 0xE048}, {104, 0xE049}, {105, 0xE04B}, {106, 0xE04D},
      {107, 0xE04F}, {108, 0xE050}, {109, 0xE051}, {110, 0xE052}, {111, 0xE053},
      {119, 0xE11D}, {125, 0xE05B}, {126, 0xE05C}, {127, 0xE05D},
  };
  for (const auto& key : enhanced) {
    Tap(key.input);
    expected.push_back({key.key, true});
    expected.push_back({key.key, false});
  }
  RunUntil([&] { return Fake().keys.size() >= expected.size(); });
  Run(50);
  x_.SetLocks(false, false);  // Caps Lock and Num Lock were pressed
  ASSERT_EQ(Fake().keys.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Fake().keys[i].key, expected[i].key) << "event " << i;
    EXPECT_EQ(Fake().keys[i].down, expected[i].down) << "event " << i;
  }
}

int CountRepeats(void* repeats, SDL_Event* event) {
  if (event->type == SDL_KEYDOWN && event->key.repeat != 0) ++*static_cast<int*>(repeats);
  return 0;
}

TEST_F(SdlWindow, HeldKeyIsPostedOnceThoughTheHostRepeats) {
  ASSERT_TRUE(x_.CanType());
  ASSERT_NO_FATAL_FAILURE(Open());
  x_.Focus(window_);
  Run(50);
  int host_repeats = 0;
  SDL_AddEventWatch(CountRepeats, &host_repeats);
  Press(kInputA);
  RunUntil([&] { return host_repeats >= 3; });
  Release(kInputA);
  RunUntil([&] { return Fake().keys.size() >= 2; });
  SDL_DelEventWatch(CountRepeats, &host_repeats);
  EXPECT_GE(host_repeats, 3) << "the X server did not repeat";
  EXPECT_EQ(Fake().keys, (std::vector<KeyEvent>{{0x1E, true}, {0x1E, false}}));
}

TEST_F(SdlWindow, LosingTheFocusReleasesEveryKey) {
  ASSERT_TRUE(x_.CanType());
  ASSERT_NO_FATAL_FAILURE(Open());
  x_.Focus(window_);
  Run(50);
  Press(kInputA);
  ASSERT_TRUE(RunUntil([&] { return !Fake().keys.empty(); }));
  x_.FocusElsewhere();
  EXPECT_TRUE(RunUntil([&] { return Fake().releases > 0; }));
  Release(kInputA);  // reaches the other window
  Run(50);
  EXPECT_EQ(Fake().releases, 1);
  EXPECT_EQ(Fake().keys.front(), (KeyEvent{0x1E, true}));
}

// No pointer over the picture while the keyboard is used: a key press hides
// the host's pointer, a mouse motion shows it again, unless the program
// hides the mouse pointer itself.
TEST_F(SdlWindow, HostPointerHidesWhileTypingAndShowsOnMotion) {
  ASSERT_TRUE(x_.CanType());
  ASSERT_NO_FATAL_FAILURE(Open());
  x_.Focus(window_);
  Run(50);
  const auto shown = [] { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; };
  EXPECT_TRUE(shown());
  Tap(kInputA);
  EXPECT_TRUE(RunUntil([&] { return !shown(); })) << "a key press hides the pointer";
  SDL_WarpMouseInWindow(window_, 100, 100);
  EXPECT_TRUE(RunUntil(shown)) << "a motion shows it";
  Fake().pointer_shown = false;
  Run(5);
  EXPECT_FALSE(shown()) << "the program hid the mouse pointer";
  SDL_WarpMouseInWindow(window_, 120, 110);
  Run(50);
  EXPECT_FALSE(shown());
}

TEST_F(SdlWindow, F11TogglesFullScreenAndIsNotPassedOn) {
  ASSERT_TRUE(x_.CanType());
  ASSERT_NO_FATAL_FAILURE(Open());
  x_.Focus(window_);
  Run(50);
  const auto full = [&] { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
  Tap(kInputF11);
  EXPECT_TRUE(RunUntil(full));
  Tap(kInputF11);
  EXPECT_TRUE(RunUntil([&] { return !full(); }));
  Run(50);
  EXPECT_TRUE(Fake().keys.empty());
}

TEST_F(SdlWindow, LockStatesComeFromTheHostAtStart) {
  const struct {
    bool caps, num;
  } cases[] = {{true, false}, {false, true}, {false, false}};
  for (const auto& c : cases) {
    x_.SetLocks(c.caps, c.num);
    Fake() = FakeMachine{};
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(Fake().locks, (std::vector<LockStates>{{c.caps, c.num, false}}));
    EXPECT_TRUE(Fake().keys.empty()) << "lock states are set without key events";
    backend_.reset();
  }
}

TEST_F(SdlWindow, LockStatesFollowTheDesktopOnFocusAndKeys) {
  ASSERT_TRUE(x_.CanType());
  x_.SetLocks(false, false);
  ASSERT_NO_FATAL_FAILURE(Open());
  x_.Focus(window_);
  Run(50);
  // Caps Lock turned on in another window.
  x_.FocusElsewhere();
  Run(20);
  x_.SetLocks(true, false);
  Fake().followed.clear();
  x_.Focus(window_);
  ASSERT_TRUE(RunUntil([&] { return !Fake().followed.empty(); }));
  EXPECT_EQ(Fake().followed.back(), (LockStates{true, false, false}));
  // Num Lock pressed here: its own key goes to the PC, and the state after it.
  Fake().followed.clear();
  Tap(69);
  ASSERT_TRUE(RunUntil([&] { return Fake().keys.size() >= 2; }));
  EXPECT_EQ(Fake().keys[0], (KeyEvent{0x45, true}));
  EXPECT_EQ(Fake().followed.front(), (LockStates{true, true, false}));
  EXPECT_TRUE(Fake().locks.size() == 1) << "set once at start, followed since";
  x_.SetLocks(false, false);
}

// ---- Window and sound ------------------------------------------------------

TEST_F(SdlWindow, ClosingTheWindowAsksTheMachineToQuit) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Run(20);
  EXPECT_EQ(Fake().quits, 0);
  x_.RequestClose(window_);
  EXPECT_TRUE(RunUntil([&] { return Fake().quits > 0; }));
}

// Nothing could be seen or closed any more: a gawi without its window ends.
TEST_F(SdlWindow, AWindowDestroyedByAnotherClientAsksTheMachineToQuit) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Run(20);
  x_.Destroy(window_);
  EXPECT_TRUE(RunUntil([&] { return Fake().quits > 0; }));
}

// A program that stops during its start-up, before the machine presents
// anything, shows no window at all.
TEST_F(SdlWindow, IsShownWithItsFirstPicture) {
  backend_ = pc::detail::MakeSdlBackend();
  ASSERT_NE(backend_, nullptr) << SDL_GetError();
  window_ = static_cast<pc::detail::SdlBackend*>(backend_.get())->window();
  Run(20);
  EXPECT_NE(SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN, 0u);
  backend_->Present(TestScreen().Render());
  EXPECT_NE(SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN, 0u);
  EXPECT_EQ(SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN, 0u);
  // Only the first is drawn as it is presented; later ones wait for a tick.
  auto* sdl = static_cast<pc::detail::SdlBackend*>(backend_.get());
  EXPECT_EQ(sdl->frames_drawn(), 1);
  for (int i = 0; i < 5; ++i) backend_->Present(TestScreen().Render());
  EXPECT_EQ(sdl->frames_drawn(), 1);
  EXPECT_TRUE(RunUntil([&] { return sdl->frames_drawn() == 2; }));
}

TEST_F(SdlWindow, DroppedFilesReachTheMachineInOrder) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Run(20);
  const std::vector<std::string> files = {"/home/user/Pictures/sunset over the lake.png", "/tmp/b.pcx"};
  for (const std::string& file : files) {
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    event.drop.file = SDL_strdup(file.c_str());  // the backend frees it, as SDL's own
    event.drop.windowID = SDL_GetWindowID(window_);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  EXPECT_TRUE(RunUntil([&] { return Fake().drops.size() >= files.size(); }));
  EXPECT_EQ(Fake().drops, files);
  EXPECT_TRUE(Fake().keys.empty());
}

// The tone reaches the sound device at the speaker's loudness (SDL's disk
// driver keeps what the device is given in a file).
TEST_F(SdlWindow, SpeakerPlaysOnAnAudioDevice) {
  const std::filesystem::path played =
      std::filesystem::temp_directory_path() / ("gawi-speaker-" + std::to_string(::getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(sdl_->has_audio());
  backend_->Speaker(3000, now_ns_);
  Run(400);
  backend_->Speaker(0, now_ns_);
  Run(200);
  backend_.reset();
  std::ifstream in(played, std::ios::binary);
  float sample = 0.0f;
  float loudest = 0.0f;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) loudest = std::max(loudest, std::fabs(sample));
  std::filesystem::remove(played);
  EXPECT_NEAR(loudest, pc::detail::SpeakerSynth::kVolume, 0.01f);
}

TEST_F(SdlWindow, WithoutASoundDeviceTheSpeakerIsSilentAndSaysSoOnce) {
  // ALSA on a machine without a sound card has its own complaints, kept quiet.
  const bool no_card = !std::filesystem::exists("/dev/snd");
  for (const char* driver : {"gawi-no-such-driver", "alsa"}) {
    if (std::string(driver) == "alsa" && !no_card) continue;
    SCOPED_TRACE(driver);
    setenv("SDL_AUDIODRIVER", driver, 1);
    testing::internal::CaptureStderr();
    ASSERT_NO_FATAL_FAILURE(Open());
    backend_->Speaker(1000, now_ns_);
    Run(20);
    backend_->Speaker(0, now_ns_);
    Run(20);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(sdl_->has_audio());
    EXPECT_EQ(errors.rfind("gawi: no sound device", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    backend_.reset();
  }
}

TEST_F(SdlWindow, GawiAudioOffOpensNoDeviceQuietly) {
  setenv("GAWI_AUDIO", "off", 1);
  testing::internal::CaptureStderr();
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_FALSE(sdl_->has_audio());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// ---- Under a window manager (run_under_xvfb.sh --wm) ----------------------

using SdlManagedWindow = SdlWindow;

TEST_F(SdlManagedWindow, OneWindowMappedOnceAtItsSizeWithinTheScreenAndNoSmaller) {
  unsetenv("GAWI_SCALE");
  x_.WatchTopLevel();
  const std::int64_t start_ns = pc::detail::HostNs();
  ASSERT_NO_FATAL_FAILURE(Open());
  const double first_frame_ms = static_cast<double>(sdl_->first_frame_ns() - start_ns) / 1e6;
  Run(200);
  const XServer::TopLevel seen = x_.TopLevelSince();
  EXPECT_EQ(seen.maps, 1) << "one window (in its frame) is shown";
  // Its frame was asked for before it was shown, to place it.
  EXPECT_EQ(seen.frame_requests, std::vector<unsigned long>{x_.XWindowOf(window_)});
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  EXPECT_EQ(width, 1280);  // the frame still lets scale 4 take 80 % of 1280 rows
  EXPECT_EQ(height, 960);
  int x = 0;
  int y = 0;
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  ASSERT_EQ(SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right), 0);
  EXPECT_GT(top, 0) << "the window manager's title bar";
  EXPECT_GE(y - top, 0);
  EXPECT_LE(y + height + bottom, 1280);
  EXPECT_GE(x - left, 0);
  EXPECT_LE(x + width + right, 1920);
  EXPECT_EQ(x_.MinimumSize(window_), (std::pair<int, int>{320, 240}));
  // From asking for the window to its first (black) picture on the screen:
  // 35 to 50 ms here, a third of it SDL's own look at the display. Setting
  // up OpenGL instead takes 110 ms or more; the bound, loose for a busy
  // test machine, catches that and a start that waits for a frame answer
  // that never comes.
  std::printf("first frame %.1f ms after the window was asked for\n", first_frame_ms);
  if (kTimed) {
    EXPECT_LT(first_frame_ms, 100.0);
  }
}

TEST_F(SdlManagedWindow, TitleAndIconStayThroughFullScreen) {
  ASSERT_TRUE(x_.CanType());
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_TRUE(x_.Has(window_, "_NET_WM_ICON"));
  backend_->Title("KITE.PCX");
  EXPECT_EQ(x_.Text(window_, "_NET_WM_NAME"), "gawi \u2014 KITE.PCX");
  x_.Focus(window_);
  Run(50);
  const auto full = [&] { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
  for (bool wanted : {true, false}) {
    Tap(kInputF11);
    ASSERT_TRUE(RunUntil([&] { return full() == wanted; }));
    Run(50);
    EXPECT_EQ(x_.Text(window_, "_NET_WM_NAME"), "gawi \u2014 KITE.PCX") << wanted;
    EXPECT_TRUE(x_.Has(window_, "_NET_WM_ICON")) << wanted;
  }
}

// A process that keeps a core busy for as long as it lives.
struct CpuHog {
  pid_t pid = fork();
  CpuHog() {
    if (pid == 0) {
      std::atomic<unsigned long> count{0};
      for (;;) count.fetch_add(1, std::memory_order_relaxed);
    }
  }
  ~CpuHog() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

TEST_F(SdlManagedWindow, MachineKeepsRealTimeWhileEveryFrameChanges) {
  // The selection loop with Shift held: a step every 10 ms, every frame a
  // new picture. A second of machine time must take about a second on the
  // host, with a program beside it that wants a whole core: drawing skips frames
  // rather than holding up the clock.
  setenv("GAWI_SCALE", "4", 1);
  ASSERT_NO_FATAL_FAILURE(Open());
  auto hog = std::make_unique<CpuHog>();
  const TestScreen screen;
  Picture picture = screen.Render();
  Run(100);
  const std::int64_t start_ns = pc::detail::HostNs();
  const int drawn_before = sdl_->frames_drawn();
  int steps = 0;
  for (int ms = 1; ms <= 1000; ++ms) {
    Run(1);
    if (ms % 10 == 0) ++steps;
    if (ms * 70 / 1000 != (ms - 1) * 70 / 1000) {  // the machine's 70 Hz frame clock
      picture.rgb[static_cast<std::size_t>(steps) * 3] ^= 0xFF;
      backend_->Present(picture);
    }
  }
  const double seconds = static_cast<double>(pc::detail::HostNs() - start_ns) / 1e9;
  const int drawn = sdl_->frames_drawn() - drawn_before;
  hog.reset();
  const double per_second = steps / seconds;
  std::printf("%d steps in %.3f s: %.1f steps a second, %d pictures drawn\n", steps, seconds,
              per_second, drawn);
  if (kTimed) {
    EXPECT_GE(per_second, 90.0);
  }
  EXPECT_LE(drawn / seconds, 71.0) << "at most 70 pictures a second";
  EXPECT_GE(drawn, 10) << "a busy machine still shows a picture every 100 ms";
}

}  // namespace
}  // namespace gawi_test
