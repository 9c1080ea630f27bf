// The headless backend: deterministic virtual time, a key script, snapshots
// and a tone log. Internal to platform/ (pc::testing drives it in-process).
#pragma once

#include "platform/machine.h"
#include "platform/key_script.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pc::detail {

// A tone the speaker sounded, as the tone log writes it.
struct Tone {
  std::uint64_t start_ms;
  std::uint64_t duration_ms;  // up to now for a tone still sounding
  unsigned hz;
};

class HeadlessBackend final : public Backend {
 public:
  // A script's event, or what an in-process test schedules.
  struct Event {
    enum class Kind { kScript, kBytes, kAction };
    Kind kind = Kind::kScript;
    ScriptEvent script;  // its at_ms is not used: the schedule holds the time
    std::vector<std::uint8_t> bytes;
    std::function<void()> action;

    static Event Script(ScriptEvent script) {
      Event event;
      event.script = std::move(script);
      return event;
    }
    static Event Key(PcKey key, bool down) {
      ScriptEvent script;
      script.key = key;
      script.down = down;
      return Script(std::move(script));
    }
    static Event Bytes(std::vector<std::uint8_t> bytes) {
      Event event;
      event.kind = Kind::kBytes;
      event.bytes = std::move(bytes);
      return event;
    }
    static Event Action(std::function<void()> action) {
      Event event;
      event.kind = Kind::kAction;
      event.action = std::move(action);
      return event;
    }
  };

  // `no_window`: why the run is headless when nobody asked for it (see
  // MakeFallbackBackend); empty when it was asked for.
  explicit HeadlessBackend(const HeadlessOptions& options, const std::string& no_window = {});

  void Tick(std::uint64_t now_ns) override;
  void Present(const Picture& picture) override;
  void Speaker(unsigned hz, std::uint64_t now_ns) override;
  void Shutdown() override;
  void Title(const std::string& name) override { title_ = name; }

  void Schedule(std::uint64_t at_ms, Event event);
  // 0: no limit, and no spin guard either.
  void SetIdleLimit(std::uint64_t ms);
  // Processor time the program may spend while the virtual clock stands
  // still (see spin_guard.h); 0: no limit.
  void SetSpinLimit(std::uint64_t ms);
  std::vector<Tone> Tones(std::uint64_t now_ns) const;
  std::uint64_t presentations() const { return presentations_; }
  const std::string& title() const { return title_; }

 private:
  void LoadScript(const std::filesystem::path& script);
  void Run(Event& event);
  void Run(const ScriptEvent& event);
  void UpdateDeadline();

  std::multimap<std::uint64_t, Event> events_;  // by time, then in scheduling order
  std::uint64_t idle_limit_ms_;   // how long a run may go on after its last event
  std::uint64_t last_event_ms_ = 0;
  std::uint64_t deadline_ms_;     // 0: none
  bool in_process_ = false;      // driven by pc::testing, not by the environment
  std::string stuck_message_;
  int stuck_status_ = 3;          // the exit status when the deadline stops the run
  const char* spin_who_;          // how the spin guard's message names the run
  const char* spin_what_;
  std::filesystem::path start_dir_;
  std::filesystem::path tone_log_;
  std::vector<Tone> tones_;
  std::uint64_t presentations_ = 0;
  std::string title_;  // what a window would be called
  bool sounding_ = false;
  std::uint64_t tone_start_ns_ = 0;
};

// The machine's backend when it is the headless one, else null.
HeadlessBackend* Headless();

}  // namespace pc::detail
