// The headless backend: no window, no sound, no sleeping. Time is the
// machine's virtual clock only, so a run with the same key script gives the
// same snapshots and the same tone log every time.
//
// Environment
//   GAWI_SCRIPT=<host path>    key script (format below)
//   GAWI_TONE_LOG=<host path>  written at shutdown: one line per tone,
//                              "start_ms duration_ms hz"
//
// Key script: one command a line, each happening at the script's running
// time, which starts at 0 when the machine starts and moves on with `wait`,
// `tap` and `type`. Blank lines and lines starting with # are ignored; a #
// after a blank ends the line, except in `type`.
//   wait MS                      the running time moves on MS milliseconds
//   down KEY / up KEY            a key goes down / comes up
//   tap KEY [HOLD_MS]            down, up HOLD_MS later (default 120), then
//                                a 30 ms gap before the next command
//   type TEXT                    taps for each character of the rest of the
//                                line (US layout, with left Shift where needed)
//   snapshot FILE.png            what the screen shows, as PNG
//   locks caps|num|scroll on|off lock state, written without an interrupt
//                                (at time 0: before the program starts)
//   drop FILE                    FILE is dropped on the window
//   move X Y                     the mouse pointer to screen pixel (X, Y)
//   press BUTTON / release BUTTON  a mouse button (LEFT, RIGHT, MIDDLE)
//   wheel STEPS                  the mouse wheel, positive towards the user
// KEY names: letters, digits, F1-F12, ESC, ENTER, SPACE, TAB, BACKSPACE,
// LSHIFT, RSHIFT, LCTRL, RCTRL, LALT, RALT, CAPSLOCK, NUMLOCK, SCROLLLOCK,
// UP, DOWN, LEFT, RIGHT, HOME, END, PGUP, PGDN, INSERT, DELETE, KP0-KP9,
// KPENTER, KPSLASH, KPSTAR, KPMINUS, KPPLUS, KPDOT, MINUS, EQUALS, LBRACKET,
// RBRACKET, SEMICOLON, APOSTROPHE, GRAVE, BACKSLASH, COMMA, PERIOD, SLASH,
// PRINTSCREEN, PAUSE. Relative host paths are taken from the directory the
// process started in. Any mistake, also a running time beyond the clock's
// range (ns in 64 bits, some 584 years), stops the run with exit status 2.
//
// A key script is a regular file of at most 1 MiB; anything else (a
// directory, a device such as /dev/zero, a pipe) is refused, exit status 2.
//
// A run must end by itself: 10 s of virtual time after the script's end (or
// after time 0 without a script) the program is stopped through its normal
// exit sequence with exit status 3 and a message on stderr. A run that is
// headless only because no window opened, and has no script, stops the same
// way but says so, with exit status 1. A run whose virtual time stands still
// while it spends 30 s of processor time spins in a loop that never reaches
// a service point: it is ended at once with exit status 4 (see spin_guard.h).
#include "platform/headless.h"

#include "platform/spin_guard.h"

#include <cstdint>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

namespace pc::detail {

namespace {

constexpr std::uint64_t kDefaultHoldMs = 120;
constexpr std::uint64_t kTapGapMs = 30;
constexpr std::uint64_t kScriptIdleLimitMs = 10'000;
// In-process tests get longer: the bound only catches code that hangs.
constexpr std::uint64_t kTestingIdleLimitMs = 60'000;
// Processor time between two ticks; far more than the longest work the
// program does between service points (reading a large photo).
constexpr std::uint64_t kSpinLimitMs = 30'000;
constexpr int kSpinStatus = 4;
constexpr std::uint64_t kLastScriptMs = UINT64_MAX / kNsPerMs - kScriptIdleLimitMs - kTapGapMs;
constexpr std::uintmax_t kMaxScriptBytes = 1 << 20;

constexpr PcKey kLeftShift = 0x2A;

[[noreturn]] void ScriptError(const std::filesystem::path& script, int line,
                              const std::string& what) {
  // Raised while the machine is being built: no exit sequence can run yet.
  if (line == 0) {
    std::fprintf(stderr, "gawi: %s: %s\n", script.c_str(), what.c_str());
  } else {
    std::fprintf(stderr, "gawi: %s:%d: %s\n", script.c_str(), line, what.c_str());
  }
  std::fflush(nullptr);
  std::_Exit(2);
}

bool ParseMs(const std::string& text, std::uint64_t& ms) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  if (text.size() > 12) return false;
  ms = std::stoull(text);
  return true;
}

std::filesystem::path FromStart(const std::filesystem::path& start, const std::string& path) {
  const std::filesystem::path p = path;
  return p.is_absolute() ? p : start / p;
}

}  // namespace

HeadlessBackend::HeadlessBackend(const HeadlessOptions& options, const std::string& no_window)
    : idle_limit_ms_(options.from_environment ? kScriptIdleLimitMs : kTestingIdleLimitMs),
      deadline_ms_(idle_limit_ms_),
      spin_who_(options.from_environment ? "gawi" : "pc::testing"),
      spin_what_(options.from_environment
                     ? "the program spins in a loop that never reaches a service point"
                     : "the code under test spins in a loop that never reaches a service point"
                       " such as Idle") {
  std::error_code ignored;
  start_dir_ = std::filesystem::current_path(ignored);
  SetSpinLimit(kSpinLimitMs);
  if (!options.from_environment) {
    stuck_message_ = "pc::testing: 60 s of virtual time passed after the last scheduled event;"
                     " the code under test seems stuck (exit status 3)";
    return;
  }
  if (no_window.empty()) {
    stuck_message_ = "gawi: headless run without GAWI_SCRIPT stopped after 10 s of virtual time"
                     " (exit status 3)";
  } else {
    stuck_message_ = "gawi: " + no_window +
                     ", so gawi ran headless with no keys and stopped\n"
                     "gawi: for a window, start gawi in a desktop session; GAWI_SCRIPT gives"
                     " keys to a run without one (man gawi)";
    stuck_status_ = 1;
  }
  if (const char* log = std::getenv("GAWI_TONE_LOG"); log != nullptr && *log != '\0') {
    tone_log_ = FromStart(start_dir_, log);
  }
  if (const char* script = std::getenv("GAWI_SCRIPT"); script != nullptr && *script != '\0') {
    LoadScript(FromStart(start_dir_, script));
  }
}

void HeadlessBackend::LoadScript(const std::filesystem::path& script) {
  // Checked before it is opened: opening a pipe waits for a writer.
  std::error_code error;
  const auto status = std::filesystem::status(script, error);
  if (error) ScriptError(script, 0, "cannot read the key script: " + error.message());
  if (!std::filesystem::is_regular_file(status)) {
    ScriptError(script, 0, "the key script is not a regular file");
  }
  if (std::filesystem::file_size(script, error) > kMaxScriptBytes) {
    ScriptError(script, 0, "the key script is larger than 1 MiB");
  }
  std::ifstream in(script);
  if (!in) ScriptError(script, 0, std::string("cannot read the key script: ") + std::strerror(errno));
  std::uint64_t at = 0;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream line(text);
    std::string command;
    line >> command;
    if (command.empty() || command[0] == '#') continue;
    if (command == "type") {
      std::string typed;
      std::getline(line, typed);
      if (!typed.empty() && typed[0] == ' ') typed.erase(0, 1);
      for (char c : typed) {
        PcKey key = 0;
        bool shift = false;
        if (!KeyForChar(c, key, shift)) {
          ScriptError(script, number, std::string("cannot type \"") + c + "\"");
        }
        if (shift) Schedule(at, Event::Key(kLeftShift, true));
        Schedule(at, Event::Key(key, true));
        Schedule(at + kDefaultHoldMs, Event::Key(key, false));
        if (shift) Schedule(at + kDefaultHoldMs, Event::Key(kLeftShift, false));
        at += kDefaultHoldMs + kTapGapMs;
      }
      continue;
    }
    std::vector<std::string> args;
    for (std::string arg; line >> arg && arg[0] != '#';) args.push_back(arg);
    const auto want = [&](std::size_t least, std::size_t most) {
      if (args.size() < least || args.size() > most) {
        ScriptError(script, number, "wrong number of arguments to \"" + command + "\"");
      }
    };
    const auto key_arg = [&](const std::string& name) {
      PcKey key = 0;
      if (!KeyFromName(name, key)) ScriptError(script, number, "unknown key \"" + name + "\"");
      return key;
    };
    const auto ms_arg = [&](const std::string& value) {
      std::uint64_t ms = 0;
      if (!ParseMs(value, ms)) ScriptError(script, number, "not a time in ms: \"" + value + "\"");
      // The running time, plus the idle limit, must stay on the clock (ns in 64 bits).
      if (at > kLastScriptMs || ms > kLastScriptMs - at) {
        ScriptError(script, number, "the script runs past the clock's range");
      }
      return ms;
    };
    const auto coordinate_arg = [&](const std::string& value) {
      int whole = 0;
      const auto [end, failed] = std::from_chars(value.data(), value.data() + value.size(), whole);
      if (failed != std::errc() || end != value.data() + value.size()) {
        ScriptError(script, number, "not a whole number: \"" + value + "\"");
      }
      return whole;
    };
    const auto button_arg = [&](const std::string& name) {
      if (name == "LEFT") return kMouseLeft;
      if (name == "RIGHT") return kMouseRight;
      if (name == "MIDDLE") return kMouseMiddle;
      ScriptError(script, number, "unknown mouse button \"" + name + "\" (LEFT, RIGHT or MIDDLE)");
    };
    if (command == "wait") {
      want(1, 1);
      at += ms_arg(args[0]);
    } else if (command == "down" || command == "up") {
      want(1, 1);
      Schedule(at, Event::Key(key_arg(args[0]), command == "down"));
    } else if (command == "tap") {
      want(1, 2);
      const PcKey key = key_arg(args[0]);
      const std::uint64_t hold = args.size() == 2 ? ms_arg(args[1]) : kDefaultHoldMs;
      Schedule(at, Event::Key(key, true));
      Schedule(at + hold, Event::Key(key, false));
      at += hold + kTapGapMs;
    } else if (command == "move") {
      want(2, 2);
      const int x = coordinate_arg(args[0]);
      const int y = coordinate_arg(args[1]);
      Schedule(at, Event::Action([x, y] { PostMouseMove(x, y); }));
    } else if (command == "press" || command == "release") {
      want(1, 1);
      const int button = button_arg(args[0]);
      const bool down = command == "press";
      Schedule(at, Event::Action([button, down] { PostMouseButton(button, down); }));
    } else if (command == "wheel") {
      want(1, 1);
      const int steps = coordinate_arg(args[0]);
      Schedule(at, Event::Action([steps] { PostMouseWheel(steps); }));
    } else if (command == "snapshot") {
      want(1, 1);
      Schedule(at, Event::Snapshot(FromStart(start_dir_, args[0])));
    } else if (command == "drop") {
      want(1, 1);
      const std::string file = FromStart(start_dir_, args[0]).string();
      Schedule(at, Event::Action([file] { DropFile(file); }));
    } else if (command == "locks") {
      want(2, 2);
      if (args[0] != "caps" && args[0] != "num" && args[0] != "scroll") {
        ScriptError(script, number, "unknown lock \"" + args[0] + "\" (caps, num or scroll)");
      }
      if (args[1] != "on" && args[1] != "off") {
        ScriptError(script, number, "a lock is \"on\" or \"off\"");
      }
      const bool on = args[1] == "on";
      const std::uint16_t state = bda.shift_state;
      Event event = Event::Locks(args[0] == "caps" ? on : (state & 0x40) != 0,
                                 args[0] == "num" ? on : (state & 0x20) != 0,
                                 args[0] == "scroll" ? on : (state & 0x10) != 0);
      if (at == 0) {
        Run(event);  // before the program starts
      } else {
        Schedule(at, std::move(event));
      }
    } else {
      ScriptError(script, number, "unknown command \"" + command + "\"");
    }
  }
  last_event_ms_ = at;
  deadline_ms_ = at + idle_limit_ms_;
  stuck_message_ = "gawi: the key script ended 10 s (virtual time) ago and the program still "
                   "runs; stopped with exit status 3";
  stuck_status_ = 3;
}

void HeadlessBackend::Schedule(std::uint64_t at_ms, Event event) {
  events_.emplace(at_ms, std::move(event));
  if (at_ms > last_event_ms_) last_event_ms_ = at_ms;
  UpdateDeadline();
}

void HeadlessBackend::SetIdleLimit(std::uint64_t ms) {
  idle_limit_ms_ = ms;
  UpdateDeadline();
  if (ms == 0) DisarmSpinGuard();
}

void HeadlessBackend::SetSpinLimit(std::uint64_t ms) {
  ArmSpinGuard(ms, spin_who_, spin_what_, kSpinStatus);
}

void HeadlessBackend::UpdateDeadline() {
  deadline_ms_ = idle_limit_ms_ == 0 ? 0 : last_event_ms_ + idle_limit_ms_;
}

void HeadlessBackend::Tick(std::uint64_t now_ns) {
  const std::uint64_t now_ms = now_ns / kNsPerMs;
  while (!events_.empty() && events_.begin()->first <= now_ms) {
    Event event = std::move(events_.begin()->second);
    events_.erase(events_.begin());
    Run(event);
  }
  if (deadline_ms_ != 0 && now_ms >= deadline_ms_) {
    std::fprintf(stderr, "%s\n", stuck_message_.c_str());
    RequestQuit(stuck_status_);
  }
}

void HeadlessBackend::Run(Event& event) {
  switch (event.kind) {
    case Event::Kind::kKey:
      PostKey(event.key, event.down);
      break;
    case Event::Kind::kBytes:
      TheMachine().keyboard.PostBytes(event.bytes);
      break;
    case Event::Kind::kAction:
      event.action();
      break;
    case Event::Kind::kSnapshot: {
      Picture picture;
      RenderPicture(picture);
      if (!testing::WritePng(picture, event.path.string())) {
        std::fprintf(stderr, "gawi: cannot write the snapshot %s\n", event.path.c_str());
      }
      break;
    }
    case Event::Kind::kLocks:
      SetLockStates(event.caps, event.num, event.scroll);
      break;
  }
}

void HeadlessBackend::Present(const Picture& /*picture*/) { ++presentations_; }

void HeadlessBackend::Speaker(unsigned hz, std::uint64_t now_ns) {
  if (sounding_) {
    tones_.back().duration_ms = (now_ns - tone_start_ns_) / kNsPerMs;
    sounding_ = false;
  }
  if (hz == 0) return;
  tones_.push_back({now_ns / kNsPerMs, 0, hz});
  tone_start_ns_ = now_ns;
  sounding_ = true;
}

std::vector<testing::Tone> HeadlessBackend::Tones(std::uint64_t now_ns) const {
  std::vector<testing::Tone> tones = tones_;
  if (sounding_) tones.back().duration_ms = (now_ns - tone_start_ns_) / kNsPerMs;
  return tones;
}

void HeadlessBackend::Shutdown() {
  if (tone_log_.empty()) return;
  std::ofstream log(tone_log_);
  for (const testing::Tone& tone : tones_) {
    log << tone.start_ms << ' ' << tone.duration_ms << ' ' << tone.hz << '\n';
  }
  if (!log) std::fprintf(stderr, "gawi: cannot write the tone log %s\n", tone_log_.c_str());
}

HeadlessBackend* Headless() { return dynamic_cast<HeadlessBackend*>(TheMachine().backend.get()); }

std::unique_ptr<Backend> MakeHeadlessBackend() {
  return std::make_unique<HeadlessBackend>(HeadlessOptions{});
}

std::unique_ptr<Backend> MakeHeadlessBackend(const HeadlessOptions& options) {
  return std::make_unique<HeadlessBackend>(options);
}

std::unique_ptr<Backend> MakeFallbackBackend(const std::string& why) {
  return std::make_unique<HeadlessBackend>(HeadlessOptions{}, why);
}

}  // namespace pc::detail
