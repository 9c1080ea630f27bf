// Host keys to PC keys by position, through the table of PC keys.
#include "platform/sdl_keymap.h"

#include <algorithm>

namespace pc::detail {
namespace {

constexpr PcKey kLeftShift = KeyNamed("LSHIFT");
constexpr PcKey kRightShift = KeyNamed("RSHIFT");

}  // namespace

// Walks the table in order and the first entry with the scancode wins. On false, key keeps
// whatever the caller had in it.
bool PcKeyFromScancode(SDL_Scancode scancode, PcKey& key) {
  for (const PcKeyEntry& entry : kPcKeys) {
    if (entry.sdl_scancode == scancode) {
      key = entry.key();
      return true;
    }
  }
  return false;
}

bool IsLockKey(PcKey position) {
  return position == KeyNamed("CAPSLOCK") || position == KeyNamed("NUMLOCK") ||
         position == KeyNamed("SCROLLLOCK");
}

LockStates LocksOfMods(SDL_Keymod mods) {
  return {(mods & KMOD_CAPS) != 0, (mods & KMOD_NUM) != 0, (mods & KMOD_SCROLL) != 0};
}

bool TypesCharacter(PcKey position) {
  // The keys that other countries' keyboards add type characters there.
  if (position == KeyNamed("102ND") || position == KeyNamed("RO") || position == KeyNamed("YEN")) {
    return true;
  }
  // Space is answered before the table is searched, so a plain character in its entry cannot make
  // it follow the layout.
  if (position == KeyNamed("SPACE")) return false;
  for (const PcKeyEntry& entry : kPcKeys) {
    if (entry.key() == position) return entry.plain != 0;
  }
  return false;
}

// Shift keys only update user_shifts_ and reach the PC through ShiftTo; other keys that type
// nothing pass straight through; character keys are looked up by what they type and remembered in
// typed_ until they go up.
std::vector<PcKeyEvent> KeyTranslator::Key(PcKey position, bool down, const LayoutChars& chars) {
  std::vector<PcKeyEvent> out;
  if (position == kLeftShift || position == kRightShift) {
    const auto held = std::find(user_shifts_.begin(), user_shifts_.end(), position);
    if (down && held == user_shifts_.end()) user_shifts_.push_back(position);
    if (!down && held != user_shifts_.end()) user_shifts_.erase(held);
    // While a character key holds Shift its own way, the user's Shift waits.
    if (typed_.empty()) ShiftTo(user_shifts_, out);
    return out;
  }
  if (!TypesCharacter(position)) return {{position, down}};
  const auto typed = std::find_if(typed_.begin(), typed_.end(),
                                  [&](const Typed& t) { return t.position == position; });
  if (!down) {
    if (typed == typed_.end()) return out;  // dropped when it went down
    // The release names the key stored at the press, not a new lookup: Shift or the layout may
    // have changed since, and the PC would otherwise keep the first key held.
    out.push_back({typed->key, false});
    typed_.erase(typed);
    if (typed_.empty()) ShiftTo(user_shifts_, out);
    return out;
  }
  if (typed != typed_.end()) return out;  // a host repeat
  const bool shifted = !user_shifts_.empty();
  char32_t c = shifted ? chars.shifted : chars.plain;
  bool keep_shift = false;
  // Shift adds no character here, so the plain one picks the key and the user's own Shift keys are
  // sent along.
  if (c == 0 && shifted && chars.plain != 0) {
    c = chars.plain;
    keep_shift = true;
  }
  PcKey key = 0;
  bool needs_shift = false;
  // The range test comes before the cast, which would cut a larger code point down to some other
  // character. Returning here, before ShiftTo, leaves the PC's Shift state as it was.
  if (c == 0 || c > 0x7E || !KeyForChar(static_cast<char>(c), key, needs_shift)) return out;
  if (keep_shift) {
    ShiftTo(user_shifts_, out);
  } else if (needs_shift != !pc_shifts_.empty()) {
    // With Left Shift held on a layout that types / on Shift+7, the US slash key needs no Shift:
    // Left Shift goes up, then slash goes down. The user's Shift returns once typed_ is empty.
    ShiftTo(needs_shift ? std::vector<PcKey>{kLeftShift} : std::vector<PcKey>{}, out);
  }
  typed_.push_back({position, key});
  out.push_back({key, true});
  return out;
}

void KeyTranslator::Forget() {
  user_shifts_.clear();
  pc_shifts_.clear();
  typed_.clear();
}

// Sends just the difference between pc_shifts_ and shifts, releases first: from left to right
// Shift gives left up, right down. Equal sets send nothing.
void KeyTranslator::ShiftTo(const std::vector<PcKey>& shifts, std::vector<PcKeyEvent>& out) {
  for (PcKey held : pc_shifts_) {
    if (std::find(shifts.begin(), shifts.end(), held) == shifts.end()) out.push_back({held, false});
  }
  for (PcKey wanted : shifts) {
    if (std::find(pc_shifts_.begin(), pc_shifts_.end(), wanted) == pc_shifts_.end()) {
      out.push_back({wanted, true});
    }
  }
  pc_shifts_ = shifts;
}

}  // namespace pc::detail
