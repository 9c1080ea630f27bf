// The headless backend: no window, no sound, no sleeping. Time is the
// machine's virtual clock only, so a run with the same key script gives the
// same snapshots and the same tone log every time.
//
// Environment
//   GAWI_SCRIPT=<host path>    key script (format below)
//   GAWI_TONE_LOG=<host path>  written at shutdown: one line per tone,
//                              "start_ms duration_ms hz"
//
// Key script: see key_script.h. Relative host paths in it are taken from
// the directory the process started in.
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

#include "platform/png_writer.h"
#include "platform/spin_guard.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>

namespace pc::detail {

namespace {

// In-process tests get longer: the bound only catches code that hangs.
constexpr std::uint64_t kTestingIdleLimitMs = 60'000;
// Processor time between two ticks; far more than the longest work the
// program does between service points (reading a large photo).
constexpr std::uint64_t kSpinLimitMs = 30'000;
constexpr int kSpinStatus = 4;
constexpr std::uintmax_t kMaxScriptBytes = 1 << 20;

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
    in_process_ = true;
    UpdateDeadline();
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
  std::ifstream in(script, std::ios::binary);
  if (!in) ScriptError(script, 0, std::string("cannot read the key script: ") + std::strerror(errno));
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto parsed = ParseKeyScript(text);
  if (const auto* mistake = std::get_if<KeyScriptError>(&parsed)) {
    ScriptError(script, mistake->line, mistake->message);
  }
  const KeyScript& keys = std::get<KeyScript>(parsed);
  for (const ScriptEvent& event : keys.events) {
    if (event.at_ms == 0 && event.kind == ScriptEvent::Kind::kLocks) {
      Run(event);  // before the program starts
    } else {
      Schedule(event.at_ms, Event::Script(event));
    }
  }
  last_event_ms_ = keys.end_ms;
  deadline_ms_ = keys.end_ms + idle_limit_ms_;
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
  if (!in_process_) return;
  // The limit as the test set it, in seconds where it is whole ones.
  const bool seconds = idle_limit_ms_ % 1000 == 0;
  stuck_message_ = "pc::testing: " + std::to_string(seconds ? idle_limit_ms_ / 1000 : idle_limit_ms_) +
                   (seconds ? " s" : " ms") +
                   " of virtual time passed after the last scheduled event; the code under test"
                   " seems stuck (exit status 3)";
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
    case Event::Kind::kScript:
      Run(event.script);
      break;
    case Event::Kind::kBytes:
      TheMachine().keyboard.PostBytes(event.bytes);
      break;
    case Event::Kind::kAction:
      event.action();
      break;
  }
}

void HeadlessBackend::Run(const ScriptEvent& event) {
  switch (event.kind) {
    case ScriptEvent::Kind::kKey:
      PostKey(event.key, event.down);
      break;
    case ScriptEvent::Kind::kSnapshot: {
      const std::filesystem::path path = FromStart(start_dir_, event.file);
      Picture picture;
      RenderPicture(picture);
      if (!WritePng(picture, path.string())) {
        std::fprintf(stderr, "gawi: cannot write the snapshot %s\n", path.c_str());
      }
      break;
    }
    case ScriptEvent::Kind::kLocks: {
      // One lock changes; the others stay as they are now.
      const std::uint16_t state = bda.shift_state;
      const auto lock = [&](Lock which, std::uint16_t bit) {
        return event.lock == which ? event.down : (state & bit) != 0;
      };
      SetLockStates(lock(Lock::kCaps, 0x40), lock(Lock::kNum, 0x20), lock(Lock::kScroll, 0x10));
      break;
    }
    case ScriptEvent::Kind::kDrop:
      DropFile(FromStart(start_dir_, event.file).string());
      break;
    case ScriptEvent::Kind::kMouseMove:
      PostMouseMove(event.x, event.y);
      break;
    case ScriptEvent::Kind::kMouseButton:
      PostMouseButton(event.button, event.down);
      break;
    case ScriptEvent::Kind::kMouseWheel:
      PostMouseWheel(event.steps);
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

std::vector<Tone> HeadlessBackend::Tones(std::uint64_t now_ns) const {
  std::vector<Tone> tones = tones_;
  if (sounding_) tones.back().duration_ms = (now_ns - tone_start_ns_) / kNsPerMs;
  return tones;
}

void HeadlessBackend::Shutdown() {
  if (tone_log_.empty()) return;
  std::ofstream log(tone_log_);
  for (const Tone& tone : tones_) {
    log << tone.start_ms << ' ' << tone.duration_ms << ' ' << tone.hz << '\n';
  }
  if (!log) std::fprintf(stderr, "gawi: cannot write the tone log %s\n", tone_log_.c_str());
}

HeadlessBackend* Headless() { return dynamic_cast<HeadlessBackend*>(TheMachine().backend.get()); }

std::unique_ptr<Backend> MakeHeadlessBackend(const HeadlessOptions& options) {
  return std::make_unique<HeadlessBackend>(options);
}

std::unique_ptr<Backend> MakeFallbackBackend(const std::string& why) {
  return std::make_unique<HeadlessBackend>(HeadlessOptions{}, why);
}

}  // namespace pc::detail
