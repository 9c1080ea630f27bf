// The gawi executable in a real window on a private X server with a window
// manager (run_under_xvfb.sh --wm), driven by xdotool as a user's keyboard:
// keys as the desktop's layout has them, an idle selection loop, and the
// window backend refusing a display it cannot reach.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/sdl/x_server.h"
#include "tests/support/scratch_dir.h"

namespace gawi_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// gawi started in `dir` with extra environment settings; its standard error
// goes to a file.
class Gawi {
 public:
  Gawi(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& env)
      : err_(dir / "stderr.txt") {
    pid_ = fork();
    if (pid_ == 0) {
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      if (chdir(dir.c_str()) != 0 || !std::freopen(err_.c_str(), "w", stderr)) _exit(127);
      execl(GAWI_EXE, GAWI_EXE, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Gawi() {
    if (status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // The exit status, or -1 when it still runs after `limit`.
  int Wait(std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (status_ < 0 && std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else {
        std::this_thread::sleep_for(10ms);
      }
    }
    return status_;
  }
  std::string Errors() const {
    std::ifstream in(err_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Processor time used so far, in seconds.
  double CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 14; ++i) fields >> field;  // up to utime (field 14)
    unsigned long user = 0;
    unsigned long system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

 private:
  fs::path err_;
  pid_t pid_ = -1;
  int status_ = -1;
};

int Shell(const std::string& command) { return std::system(command.c_str()); }

class SdlManagedGawi : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  }

  // Waits for gawi's window to show its start-up picture (the title names
  // it once it is loaded), then for the fade to end, and gives it the focus.
  bool WaitForPicture() {
    if (Shell("timeout 10 xdotool search --sync --name '^gawi .*art.pcx' "
              "windowactivate --sync >/dev/null 2>&1") != 0) {
      return false;
    }
    std::this_thread::sleep_for(1500ms);
    return true;
  }

  test_support::ScratchDir scratch_;
  const fs::path& dir_ = scratch_.path();
};

TEST_F(SdlManagedGawi, TypedNamesFollowTheDesktopsLayout) {
  ASSERT_EQ(Shell("setxkbmap fr"), 0);
  Gawi gawi(dir_, {{"GAWI_BACKEND", "sdl"}, {"GAWI_AUDIO", "off"}});
  const bool shown = WaitForPicture();
  // The keys marked a z e r t y on a French keyboard, and its digits,
  // which take Shift there; F2 and Enter keep their places.
  if (shown) {
    Shell("xdotool key --delay 200 F2 && sleep 0.5 && xdotool type --delay 200 azerty12 && "
          "sleep 0.3 && xdotool key Return && sleep 1 && xdotool key Escape");
  }
  const int status = gawi.Wait();
  Shell("setxkbmap us");
  ASSERT_TRUE(shown) << gawi.Errors();
  EXPECT_EQ(status, 0) << gawi.Errors();
  EXPECT_TRUE(fs::exists(dir_ / "AZERTY12.PCX"));
  EXPECT_FALSE(fs::exists(dir_ / "QWERTY.PCX"));
}

// The selection box's left edge in frame pixels, as gawi's window shows
// it: the first light pixel of a row across the box, over the start-up
// picture's dark sky.
int BoxLeft(const fs::path& dir) {
  const fs::path png = dir / "shot.png";
  const fs::path row = dir / "row.txt";
  Shell("import -window \"$(xdotool search --name '^gawi ' | head -1)\" " + png.string() +
        " && identify -format '%w\\n' " + png.string() + " > " + row.string() + " && convert " +
        png.string() + " -crop 640x1+0+60 txt:- >> " + row.string());
  std::ifstream in(row);
  int width = 0;
  in >> width;
  std::string line;
  while (std::getline(in, line)) {
    const auto hash = line.find('#');
    if (hash == std::string::npos || line.front() == '#') continue;
    const unsigned long rgb = std::stoul(line.substr(hash + 1, 6), nullptr, 16);
    if ((rgb >> 16 & 0xFF) >= 0xC0 && (rgb >> 8 & 0xFF) >= 0xC0 && (rgb & 0xFF) >= 0xC0) {
      return std::stoi(line) * 320 / width;
    }
  }
  return -1;
}

TEST_F(SdlManagedGawi, LocksFollowTheDesktopInTheSelectionLoop) {
  XServer x;
  ASSERT_TRUE(x.Open());
  x.SetLocks(false, false);
  Gawi gawi(dir_, {{"GAWI_BACKEND", "sdl"}, {"GAWI_AUDIO", "off"}});
  ASSERT_TRUE(WaitForPicture()) << gawi.Errors();
  ASSERT_EQ(BoxLeft(dir_), 0);
  // Caps Lock turned on in another window: back in gawi, it is on without a
  // key press; the program's keyboard routine reads it at the next key,
  // and the loop sets each pass's step after moving, so the arrow makes one
  // more step of 1, then steps of 5.
  x.FocusElsewhere();
  x.SetLocks(true, false);
  Shell("xdotool search --name '^gawi ' windowactivate --sync && "
        "xdotool key --delay 300 Right Right && sleep 0.5");
  const int first = BoxLeft(dir_);
  // Caps Lock pressed in gawi turns it off in both: steps of 1 again.
  Shell("xdotool key Caps_Lock && sleep 0.3 && xdotool key Right && sleep 0.5");
  const int second = BoxLeft(dir_);
  Shell("xdotool key Escape");
  EXPECT_EQ(gawi.Wait(), 0) << gawi.Errors();
  x.SetLocks(false, false);
  // A tap acts once for each pass of the loop while it is held, and the
  // X server of a busy test machine may hold it for a few: the steps are
  // what is checked.
  EXPECT_GT(first, 1) << "steps of 5 after the first";
  // Slowed down by the sanitizers, gawi may take the focus's lock state
  // before the first arrow arrives, and then steps 5 at once.
  if (kTimed) {
    EXPECT_EQ(first % 5, 1) << "one step of 1, then steps of 5";
  } else {
    EXPECT_LE(first % 5, 1) << "steps of 5, after at most one of 1";
  }
  EXPECT_GE(second - first, 1);
  EXPECT_LT(second - first, 5) << "steps of 1 after Caps Lock in gawi";
}

// With its window gone nothing of gawi can be seen or closed: it ends, as
// when the window is closed.
TEST_F(SdlManagedGawi, EndsWhenAnotherClientDestroysItsWindow) {
  Gawi gawi(dir_, {{"GAWI_BACKEND", "sdl"}, {"GAWI_AUDIO", "off"}});
  ASSERT_TRUE(WaitForPicture()) << gawi.Errors();
  Shell("xdotool search --name '^gawi ' windowclose");
  EXPECT_EQ(gawi.Wait(5s), 0) << gawi.Errors();
}

TEST_F(SdlManagedGawi, SelectionLoopIdlesOnAFractionOfAPercent) {
  Gawi gawi(dir_, {{"GAWI_BACKEND", "sdl"}, {"GAWI_AUDIO", "off"}});
  ASSERT_TRUE(WaitForPicture()) << gawi.Errors();
  const double before = gawi.CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(3s);
  const double used = gawi.CpuSeconds() - before;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("idle: %.2f %% of a core\n", 100 * used / seconds);
  if (kTimed) {
    EXPECT_LT(used / seconds, 0.01);
  }
  Shell("xdotool key Escape");
  EXPECT_EQ(gawi.Wait(), 0) << gawi.Errors();
}

TEST_F(SdlManagedGawi, AWindowOnADisplayThatCannotBeReachedIsRefused) {
  // Asked for a window: exit status 1, the display named; not asked: the
  // headless machine takes over and, with no keys to run, says why it ran
  // headless.
  Gawi asked(dir_, {{"GAWI_BACKEND", "sdl"}, {"DISPLAY", ":9731"}, {"GAWI_AUDIO", "off"}});
  EXPECT_EQ(asked.Wait(), 1);
  EXPECT_NE(asked.Errors().find("DISPLAY=:9731"), std::string::npos) << asked.Errors();
  // SDL's invisible stand-in for a display is no window either.
  Gawi invisible(dir_, {{"GAWI_BACKEND", "sdl"}, {"SDL_VIDEODRIVER", "offscreen"},
                        {"GAWI_AUDIO", "off"}});
  EXPECT_EQ(invisible.Wait(), 1);
  EXPECT_NE(invisible.Errors().find("offscreen"), std::string::npos) << invisible.Errors();
  Gawi fallback(dir_, {{"DISPLAY", ":9731"}, {"GAWI_AUDIO", "off"}});
  EXPECT_EQ(fallback.Wait(30s), 1) << "a headless run without keys ends by itself";
  EXPECT_NE(fallback.Errors().find("no display could be opened (DISPLAY=:9731"), std::string::npos)
      << fallback.Errors();
}

}  // namespace
}  // namespace gawi_test
