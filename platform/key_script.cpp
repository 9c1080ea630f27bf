// The key-script parser: text in, timed events or the first mistake out.
#include "platform/key_script.h"
#include "platform/machine.h"

#include <charconv>
#include <sstream>
#include <string>

namespace pc::detail {

namespace {

// Used for every typed character and for a tap without a hold time, so one such key takes 150 ms
// of script time: 120 held and 30 of gap.
constexpr std::uint64_t kDefaultHoldMs = 120;
constexpr std::uint64_t kTapGapMs = 30;
// The running time, the gap after a tap and the idle limit stay on the
// clock (ns in 64 bits).
constexpr std::uint64_t kLastScriptMs = UINT64_MAX / kNsPerMs - kScriptIdleLimitMs - kTapGapMs;

constexpr PcKey kLeftShift = 0x2A;

// Good for one script: the events, the running time and the line number build up across lines and
// are not reset. After a failed Parse the script still holds the events added before the mistake,
// so it must not be used.
class Parser {
 public:
  // The script, or false with the first mistake in line() and mistake().
  bool Parse(std::string_view text) {
    // The number moves on only after a line has been accepted, so on a failure line() is the line
    // at fault. A final newline does not start another line.
    for (std::size_t begin = 0; begin < text.size(); ++line_) {
      std::size_t end = text.find('\n', begin);
      if (end == std::string_view::npos) end = text.size();
      if (!Line(std::string(text.substr(begin, end - begin)))) return false;
      begin = end + 1;
    }
    // The running time, not the time of the last event, so a closing wait counts. A script of one
    // plain tap has its last event at 120 and ends at 150.
    script_.end_ms = at_;
    return true;
  }

  KeyScript& script() { return script_; }
  int line() const { return line_; }
  const std::string& mistake() const { return mistake_; }

 private:
  bool Line(std::string text) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream words(text);
    std::string command;
    words >> command;
    if (command.empty() || command[0] == '#') return true;
    // Handled before the line is split, because the rest is typed as it stands, inner spaces and #
    // included. Just one space after the command is dropped; a second one is typed.
    if (command == "type") {
      std::string typed;
      std::getline(words, typed);
      if (!typed.empty() && typed[0] == ' ') typed.erase(0, 1);
      for (const char c : typed) {
        if (!Type(c)) return false;
      }
      return true;
    }
    std::vector<std::string> args;
    // A word that starts with # ends the arguments, so a file name can neither start with # nor
    // contain a space.
    for (std::string arg; words >> arg && arg[0] != '#';) args.push_back(arg);
    // The branches below index args without checking, relying on the counts enforced here. Unknown
    // commands stop here too, so a command added to the table needs its own branch above the locks
    // code.
    if (!Takes(command, args.size())) return false;
    if (command == "wait") {
      std::uint64_t ms = 0;
      return Ms(args[0], ms) && Advance(ms);
    }
    if (command == "down" || command == "up") {
      PcKey key = 0;
      if (!KeyNamed(args[0], key)) return false;
      // Time does not move here: events on successive lines share one time until a wait, tap or
      // type, and keep their order.
      KeyEvent(key, command == "down");
      return true;
    }
    if (command == "tap") {
      PcKey key = 0;
      std::uint64_t hold = kDefaultHoldMs;
      // Without a second argument the hold stays at its default. The key is looked up first, so it
      // is the mistake reported when both are wrong.
      return KeyNamed(args[0], key) && (args.size() == 1 || Ms(args[1], hold)) && Tap(key, hold, false);
    }
    if (command == "move") {
      int x = 0, y = 0;
      if (!Whole(args[0], x) || !Whole(args[1], y)) return false;
      ScriptEvent& event = Add(ScriptEvent::Kind::kMouseMove);
      event.x = x;
      event.y = y;
      return true;
    }
    if (command == "press" || command == "release") {
      int button = 0;
      if (!Button(args[0], button)) return false;
      ScriptEvent& event = Add(ScriptEvent::Kind::kMouseButton);
      event.button = button;
      event.down = command == "press";
      return true;
    }
    if (command == "wheel") {
      int steps = 0;
      if (!Whole(args[0], steps)) return false;
      Add(ScriptEvent::Kind::kMouseWheel).steps = steps;
      return true;
    }
    if (command == "snapshot" || command == "drop") {
      Add(command == "snapshot" ? ScriptEvent::Kind::kSnapshot : ScriptEvent::Kind::kDrop).file = args[0];
      return true;
    }
    // locks, the one command left
    Lock lock = Lock::kCaps;
    if (!LockNamed(args[0], lock)) return false;
    if (args[1] != "on" && args[1] != "off") return Fail("a lock is \"on\" or \"off\"");
    ScriptEvent& event = Add(ScriptEvent::Kind::kLocks);
    event.lock = lock;
    event.down = args[1] == "on";
    return true;
  }

  // Whether the command exists and takes that many arguments.
  bool Takes(const std::string& command, std::size_t count) {
    struct Arguments {
      std::string_view command;
      std::size_t least, most;
    };
    static constexpr Arguments kArguments[] = {
        {"wait", 1, 1},  {"down", 1, 1},    {"up", 1, 1},     {"tap", 1, 2},
        {"move", 2, 2},  {"press", 1, 1},   {"release", 1, 1}, {"wheel", 1, 1},
        {"snapshot", 1, 1}, {"drop", 1, 1}, {"locks", 2, 2},
    };
    for (const Arguments& a : kArguments) {
      if (a.command != command) continue;
      if (count >= a.least && count <= a.most) return true;
      return Fail("wrong number of arguments to \"" + command + "\"");
    }
    return Fail("unknown command \"" + command + "\"");
  }

  bool Fail(std::string message) {
    mistake_ = std::move(message);
    return false;
  }

  // The reference points into the vector and is good only until the next Add, which may move the
  // events.
  ScriptEvent& Add(ScriptEvent::Kind kind) {
    ScriptEvent& event = script_.events.emplace_back();
    event.at_ms = at_;
    event.kind = kind;
    return event;
  }

  void KeyEvent(PcKey key, bool down) {
    ScriptEvent& event = Add(ScriptEvent::Kind::kKey);
    event.key = key;
    event.down = down;
  }

  // Down now (with left Shift first), up `hold` later, then the gap.
  bool Tap(PcKey key, std::uint64_t hold, bool shift) {
    // Checked before the first event is added. The gap needs no check, as kLastScriptMs leaves
    // room for it.
    if (!OnClock(hold)) return false;
    if (shift) KeyEvent(kLeftShift, true);
    KeyEvent(key, true);
    at_ += hold;
    KeyEvent(key, false);
    if (shift) KeyEvent(kLeftShift, false);
    at_ += kTapGapMs;
    return true;
  }

  bool Type(char c) {
    PcKey key = 0;
    bool shift = false;
    if (!KeyForChar(c, key, shift)) return Fail(std::string("cannot type \"") + c + "\"");
    return Tap(key, kDefaultHoldMs, shift);
  }

  // Whether the running time can move on ms.
  bool OnClock(std::uint64_t ms) {
    // A tap's gap can carry at_ up to 30 ms past kLastScriptMs, so the first test keeps the
    // subtraction from wrapping. Comparing with the remainder avoids a sum that could overflow.
    if (at_ <= kLastScriptMs && ms <= kLastScriptMs - at_) return true;
    return Fail("the script runs past the clock's range");
  }

  bool Advance(std::uint64_t ms) {
    if (!OnClock(ms)) return false;
    at_ += ms;
    return true;
  }

  bool Ms(const std::string& text, std::uint64_t& ms) {
    // Twelve digits are over 30 years; more would not fit the clock anyway.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) {
      return Fail("not a time in ms: \"" + text + "\"");
    }
    // The result needs no check: at most twelve digits, and nothing else, always fit in 64 bits.
    std::from_chars(text.data(), text.data() + text.size(), ms);
    return true;
  }

  // Takes a minus sign but not a plus. Trailing characters, as in "12x", and values outside int
  // are refused.
  bool Whole(const std::string& text, int& whole) {
    const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), whole);
    if (failed != std::errc() || end != text.data() + text.size()) {
      return Fail("not a whole number: \"" + text + "\"");
    }
    return true;
  }

  bool KeyNamed(const std::string& name, PcKey& key) {
    return KeyFromName(name, key) || Fail("unknown key \"" + name + "\"");
  }

  // Matched in exact case, as lock names are, while key names are accepted in either case.
  bool Button(const std::string& name, int& button) {
    if (name == "LEFT") button = kMouseLeft;
    else if (name == "RIGHT") button = kMouseRight;
    else if (name == "MIDDLE") button = kMouseMiddle;
    else return Fail("unknown mouse button \"" + name + "\" (LEFT, RIGHT or MIDDLE)");
    return true;
  }

  bool LockNamed(const std::string& name, Lock& lock) {
    if (name == "caps") lock = Lock::kCaps;
    else if (name == "num") lock = Lock::kNum;
    else if (name == "scroll") lock = Lock::kScroll;
    else return Fail("unknown lock \"" + name + "\" (caps, num or scroll)");
    return true;
  }

  KeyScript script_;
  std::uint64_t at_ = 0;
  int line_ = 1;
  std::string mistake_;
};

}  // namespace

std::variant<KeyScript, KeyScriptError> ParseKeyScript(std::string_view text) {
  Parser parser;
  if (!parser.Parse(text)) return KeyScriptError{parser.line(), parser.mistake()};
  return std::move(parser.script());
}

}  // namespace pc::detail
