// The key-script parser in-process: the events and times of good scripts,
// and the line and message of every kind of mistake.
#include "platform/key_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace pc::detail {

void PrintTo(const ScriptEvent& e, std::ostream* out) {
  *out << "{" << e.at_ms << " ms, kind " << static_cast<int>(e.kind) << ", key " << std::hex << e.key << std::dec
       << ", down " << e.down << ", lock " << static_cast<int>(e.lock) << ", button " << e.button << ", ("
       << e.x << ", " << e.y << "), steps " << e.steps << ", file \"" << e.file << "\"}";
}

}  // namespace pc::detail

namespace {

using pc::detail::KeyScript;
using pc::detail::KeyScriptError;
using pc::detail::Lock;
using pc::detail::ParseKeyScript;
using pc::detail::ScriptEvent;
using Kind = ScriptEvent::Kind;

// The key a script names, through the same names the script uses.
pc::PcKey Named(const char* name) {
  pc::PcKey key = 0;
  EXPECT_TRUE(pc::detail::KeyFromName(name, key)) << name;
  return key;
}

ScriptEvent Key(std::uint64_t at, const char* name, bool down) {
  ScriptEvent e;
  e.at_ms = at;
  e.key = Named(name);
  e.down = down;
  return e;
}

ScriptEvent Other(std::uint64_t at, Kind kind) {
  ScriptEvent e;
  e.at_ms = at;
  e.kind = kind;
  return e;
}

ScriptEvent Locks(std::uint64_t at, Lock lock, bool on) {
  ScriptEvent e = Other(at, Kind::kLocks);
  e.lock = lock;
  e.down = on;
  return e;
}

ScriptEvent Named(std::uint64_t at, Kind kind, const char* file) {
  ScriptEvent e = Other(at, kind);
  e.file = file;
  return e;
}

ScriptEvent Move(std::uint64_t at, int x, int y) {
  ScriptEvent e = Other(at, Kind::kMouseMove);
  e.x = x;
  e.y = y;
  return e;
}

ScriptEvent Button(std::uint64_t at, int button, bool down) {
  ScriptEvent e = Other(at, Kind::kMouseButton);
  e.button = button;
  e.down = down;
  return e;
}

ScriptEvent Wheel(std::uint64_t at, int steps) {
  ScriptEvent e = Other(at, Kind::kMouseWheel);
  e.steps = steps;
  return e;
}

TEST(KeyScript, GoodScriptsGiveTheirEventsAtTheirTimes) {
  struct Case {
    const char* script;
    std::vector<ScriptEvent> events;
    std::uint64_t end_ms;
  };
  const Case cases[] = {
      {"", {}, 0},
      {"# only a note\n\n   \n", {}, 0},
      // A tap holds 120 ms, then leaves a 30 ms gap; wait moves the time on.
      {"tap ESC\nwait 5\ndown LCTRL\nup LCTRL\n",
       {Key(0, "ESC", true), Key(120, "ESC", false), Key(155, "LCTRL", true), Key(155, "LCTRL", false)}, 155},
      {"wait 10\ntap A 500\ntap B 0\n",
       {Key(10, "A", true), Key(510, "A", false), Key(540, "B", true), Key(540, "B", false)}, 570},
      // A note after a blank ends the line; CR LF line ends are read too.
      {"wait 10 # ten\r\ntap  PGDN\t40   # a page\r\n", {Key(10, "PGDN", true), Key(50, "PGDN", false)}, 80},
      // type taps each character, with left Shift around those that need
      // it; # and blanks are typed, only the blank after "type" is not.
      {"type aB #\n",
       {Key(0, "A", true), Key(120, "A", false), Key(150, "LSHIFT", true), Key(150, "B", true),
        Key(270, "B", false), Key(270, "LSHIFT", false), Key(300, "SPACE", true), Key(420, "SPACE", false),
        Key(450, "LSHIFT", true), Key(450, "3", true), Key(570, "3", false), Key(570, "LSHIFT", false)},
       600},
      {"type\n", {}, 0},
      {"wait 5\ntap A", {Key(5, "A", true), Key(125, "A", false)}, 155},  // no line end after the last
      {"type a\r\n", {Key(0, "A", true), Key(120, "A", false)}, 150},
      {"locks caps on\nlocks num off\nwait 7\nlocks scroll on\n",
       {Locks(0, Lock::kCaps, true), Locks(0, Lock::kNum, false), Locks(7, Lock::kScroll, true)}, 7},
      {"move -3 400\npress LEFT\nwait 1\nrelease RIGHT\npress MIDDLE\nwheel -2\n",
       {Move(0, -3, 400), Button(0, pc::kMouseLeft, true), Button(1, pc::kMouseRight, false),
        Button(1, pc::kMouseMiddle, true), Wheel(1, -2)},
       1},
      // Files as written: the backend takes relative ones from where the
      // run started.
      {"snapshot shots/a.png\nwait 2\ndrop /tmp/b.pcx\n",
       {Named(0, Kind::kSnapshot, "shots/a.png"), Named(2, Kind::kDrop, "/tmp/b.pcx")}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const auto parsed = ParseKeyScript(c.script);
    ASSERT_TRUE(std::holds_alternative<KeyScript>(parsed)) << std::get<KeyScriptError>(parsed).message;
    const KeyScript& script = std::get<KeyScript>(parsed);
    EXPECT_EQ(script.events, c.events);
    EXPECT_EQ(script.end_ms, c.end_ms);
  }
}

// Waits that take the running time to `ms`, one line each.
std::string WaitUntil(std::uint64_t ms) {
  std::string script;
  for (; ms > 999'999'999'999; ms -= 999'999'999'999) script += "wait 999999999999\n";
  return script + "wait " + std::to_string(ms) + "\n";
}

// The latest running time a script may reach: that, the gap after a tap
// and the 10 s a run goes on after its script stay on the nanosecond clock.
constexpr std::uint64_t kLastMs = UINT64_MAX / 1'000'000 - pc::detail::kScriptIdleLimitMs - 30;

TEST(KeyScript, EveryMistakeGivesItsLineAndWhatIsWrong) {
  struct Case {
    std::string script;
    int line;
    const char* message;
  };
  const std::string toTheEdge = WaitUntil(kLastMs);
  const int edgeLines = static_cast<int>(std::count(toTheEdge.begin(), toTheEdge.end(), '\n'));
  const Case cases[] = {
      // The number of arguments, for every command.
      {"wait\n", 1, "wrong number of arguments to \"wait\""},
      {"wait 1 2\n", 1, "wrong number of arguments to \"wait\""},
      {"# note\n\ndown\n", 3, "wrong number of arguments to \"down\""},
      {"up a b\n", 1, "wrong number of arguments to \"up\""},
      {"tap\n", 1, "wrong number of arguments to \"tap\""},
      {"tap a 10 20\n", 1, "wrong number of arguments to \"tap\""},
      {"snapshot\n", 1, "wrong number of arguments to \"snapshot\""},
      {"snapshot a.png b.png\n", 1, "wrong number of arguments to \"snapshot\""},
      {"drop\n", 1, "wrong number of arguments to \"drop\""},
      {"drop a.pcx b.pcx\n", 1, "wrong number of arguments to \"drop\""},
      {"locks caps\n", 1, "wrong number of arguments to \"locks\""},
      {"locks caps on off\n", 1, "wrong number of arguments to \"locks\""},
      {"move 10\n", 1, "wrong number of arguments to \"move\""},
      {"move 1 2 3\n", 1, "wrong number of arguments to \"move\""},
      {"press\n", 1, "wrong number of arguments to \"press\""},
      {"release LEFT RIGHT\n", 1, "wrong number of arguments to \"release\""},
      {"wheel\n", 1, "wrong number of arguments to \"wheel\""},
      {"wheel 1 # 2\nwheel 1 2\n", 2, "wrong number of arguments to \"wheel\""},
      // Names.
      {"push a\n", 1, "unknown command \"push\""},
      {"WAIT 10\n", 1, "unknown command \"WAIT\""},
      {"wait 10\ndown ESCAPE\n", 2, "unknown key \"ESCAPE\""},
      {"tap NOPE x\n", 1, "unknown key \"NOPE\""},
      {"press UP\n", 1, "unknown mouse button \"UP\" (LEFT, RIGHT or MIDDLE)"},
      {"release left\n", 1, "unknown mouse button \"left\" (LEFT, RIGHT or MIDDLE)"},
      {"locks shift on\n", 1, "unknown lock \"shift\" (caps, num or scroll)"},
      {"locks CAPS on\n", 1, "unknown lock \"CAPS\" (caps, num or scroll)"},
      {"locks caps yes\n", 1, "a lock is \"on\" or \"off\""},
      {"type caf\xc3\xa9\n", 1, "cannot type \"\xc3\""},
      {"type a\tb\n", 1, "cannot type \"\t\""},
      {"type\ta\n", 1, "cannot type \"\t\""},
      // Numbers.
      {"wait -1\n", 1, "not a time in ms: \"-1\""},
      {"wait 1.5\n", 1, "not a time in ms: \"1.5\""},
      {"wait 10ms\n", 1, "not a time in ms: \"10ms\""},
      {"tap a x\n", 1, "not a time in ms: \"x\""},
      {"wait 18446744073709551616\n", 1, "not a time in ms: \"18446744073709551616\""},
      {"tap a 9999999999999\n", 1, "not a time in ms: \"9999999999999\""},
      {"move 10 y\n", 1, "not a whole number: \"y\""},
      {"move 1.5 2\n", 1, "not a whole number: \"1.5\""},
      {"wheel +2\n", 1, "not a whole number: \"+2\""},
      {"wheel 9999999999\n", 1, "not a whole number: \"9999999999\""},
      // The clock's range, reached by every command that moves the time on.
      {toTheEdge + "wait 1\n", edgeLines + 1, "the script runs past the clock's range"},
      {toTheEdge + "tap ESC\n", edgeLines + 1, "the script runs past the clock's range"},
      {toTheEdge + "tap ESC 0\ntap ESC 0\n", edgeLines + 2, "the script runs past the clock's range"},
      {toTheEdge + "type a\n", edgeLines + 1, "the script runs past the clock's range"},
      // Line numbers count every line, CR LF ones too.
      {"wait 1\r\n\r\n# note\r\nwait x\r\n", 4, "not a time in ms: \"x\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script.size() < 200 ? c.script : "... " + c.script.substr(c.script.size() - 40));
    const auto parsed = ParseKeyScript(c.script);
    ASSERT_TRUE(std::holds_alternative<KeyScriptError>(parsed));
    EXPECT_EQ(std::get<KeyScriptError>(parsed), (KeyScriptError{c.line, c.message}));
  }
}

// At the edge of the clock's range a script still runs: its end and the
// 10 s after it fit the clock.
TEST(KeyScript, ScriptUpToTheClocksEdgeIsGood) {
  for (const std::string tail : {"", "wait 0\n", "tap ESC 0\n"}) {
    SCOPED_TRACE(tail);
    const auto parsed = ParseKeyScript(WaitUntil(kLastMs) + tail);
    ASSERT_TRUE(std::holds_alternative<KeyScript>(parsed)) << std::get<KeyScriptError>(parsed).message;
    const std::uint64_t end = std::get<KeyScript>(parsed).end_ms;
    EXPECT_GE(end, kLastMs);
    EXPECT_LE(end + pc::detail::kScriptIdleLimitMs, UINT64_MAX / 1'000'000);
  }
}

}  // namespace
