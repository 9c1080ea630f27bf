// The SDL backend's pure parts: host keys to PC keys, where the frame lands
// in the window, how the host follows the machine clock, and the speaker's
// samples.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc_keys.h"
#include "platform/sdl_backend.h"
#include "platform/sdl_clock.h"
#include "platform/sdl_keymap.h"
#include "platform/sdl_layout.h"
#include "platform/sdl_speaker.h"
#include "platform/sdl_x11.h"

namespace pc::detail {
namespace {

// ---- Keys ------------------------------------------------------------------

TEST(SdlKeymap, EnhancedKeysSendE0AndSpecialKeysTheirOwnCodes) {
  const struct {
    SDL_Scancode scancode;
    PcKey key;
  } cases[] = {
      {SDL_SCANCODE_INSERT, 0xE052},   {SDL_SCANCODE_DELETE, 0xE053},
      {SDL_SCANCODE_HOME, 0xE047},     {SDL_SCANCODE_END, 0xE04F},
      {SDL_SCANCODE_PAGEUP, 0xE049},   {SDL_SCANCODE_PAGEDOWN, 0xE051},
      {SDL_SCANCODE_UP, 0xE048},       {SDL_SCANCODE_DOWN, 0xE050},
      {SDL_SCANCODE_LEFT, 0xE04B},     {SDL_SCANCODE_RIGHT, 0xE04D},
      {SDL_SCANCODE_RCTRL, 0xE01D},    {SDL_SCANCODE_RALT, 0xE038},
      {SDL_SCANCODE_KP_ENTER, 0xE01C}, {SDL_SCANCODE_KP_DIVIDE, 0xE035},
      {SDL_SCANCODE_LGUI, 0xE05B},     {SDL_SCANCODE_RGUI, 0xE05C},
      {SDL_SCANCODE_APPLICATION, 0xE05D},
      {SDL_SCANCODE_PRINTSCREEN, kPrintScreen},
      {SDL_SCANCODE_PAUSE, kPause},
      // Their older twins on the keypad and the left side stay single bytes.
      {SDL_SCANCODE_KP_0, 0x52},       {SDL_SCANCODE_KP_PERIOD, 0x53},
      {SDL_SCANCODE_KP_7, 0x47},       {SDL_SCANCODE_KP_MULTIPLY, 0x37},
      {SDL_SCANCODE_LCTRL, 0x1D},      {SDL_SCANCODE_LALT, 0x38},
      {SDL_SCANCODE_RETURN, 0x1C},     {SDL_SCANCODE_SLASH, 0x35},
      {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
      {SDL_SCANCODE_BACKSLASH, 0x2B},  {SDL_SCANCODE_NONUSHASH, 0x2B},
      {SDL_SCANCODE_F10, 0x44},        {SDL_SCANCODE_F11, 0x57},
      {SDL_SCANCODE_F12, 0x58},        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
      {SDL_SCANCODE_INTERNATIONAL1, 0x73}, {SDL_SCANCODE_INTERNATIONAL2, 0x70},
      {SDL_SCANCODE_INTERNATIONAL3, 0x7D}, {SDL_SCANCODE_INTERNATIONAL4, 0x79},
      {SDL_SCANCODE_INTERNATIONAL5, 0x7B}, {SDL_SCANCODE_KP_COMMA, 0x7E},
  };
  for (const auto& c : cases) {
    PcKey key = 0;
    ASSERT_TRUE(PcKeyFromScancode(c.scancode, key)) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(key, c.key) << SDL_GetScancodeName(c.scancode);
  }
}

TEST(SdlKeymap, KeysAPcKeyboardLacksAreNotPassedOn) {
  for (SDL_Scancode scancode : {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_LANG1, SDL_SCANCODE_LANG2,
                                SDL_SCANCODE_MUTE, SDL_SCANCODE_KP_EQUALS, SDL_SCANCODE_F13,
                                SDL_SCANCODE_AUDIONEXT}) {
    PcKey key = 0;
    EXPECT_FALSE(PcKeyFromScancode(scancode, key)) << SDL_GetScancodeName(scancode);
  }
}

TEST(SdlKeymap, EveryCodeIsWellFormedAndBelongsToOnePosition) {
  std::map<PcKey, std::vector<SDL_Scancode>> positions;
  for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
    PcKey key = 0;
    if (!PcKeyFromScancode(static_cast<SDL_Scancode>(i), key)) continue;
    positions[key].push_back(static_cast<SDL_Scancode>(i));
    const unsigned code = key & 0xFF;
    const unsigned prefix = key >> 8;
    EXPECT_TRUE(key == kPause || ((prefix == 0 || prefix == 0xE0) && code >= 1 && code < 0x80))
        << std::hex << key;
  }
  for (const auto& [key, scancodes] : positions) {
    if (key == 0x2B) continue;  // backslash: the US and the ISO position
    EXPECT_EQ(scancodes.size(), 1u) << std::hex << key;
  }
  EXPECT_EQ(positions[0x2B].size(), 2u);
}

// The letters, digits, function keys and others that SDL calls by the
// script's name sit at SDL's key of that name.
TEST(SdlKeymap, KeysSdlNamesLikeTheScriptsSitAtSdlsKeyOfThatName) {
  int checked = 0;
  for (const PcKeyEntry& entry : kPcKeys) {
    // SDL's Menu is another USB key; the PC's menu key is SDL's Application.
    if (entry.name == "MENU") continue;
    const SDL_Scancode named = SDL_GetScancodeFromName(std::string(entry.name).c_str());
    if (named == SDL_SCANCODE_UNKNOWN) continue;
    EXPECT_EQ(entry.sdl_scancode, named) << entry.name;
    ++checked;
  }
  EXPECT_GE(checked, 26 + 10 + 12) << "the letters, the digits and F1-F12 at least";
}

// What a few keys type in four layouts, as the X server's keymap tells it:
// position (the US key there) -> plain and shifted character.
using Layout = std::map<PcKey, LayoutChars>;
const Layout kUs = {{0x1E, {'a', 'A'}}, {0x02, {'1', '!'}}, {0x35, {'/', '?'}}};
const Layout kFrench = {
    {0x10, {'a', 'A'}},  {0x1E, {'q', 'Q'}}, {0x11, {'z', 'Z'}},
    {0x02, {'&', '1'}},  {0x03, {0xE9, '2'}},  // e acute
    {0x1A, {0, 0}},                             // dead circumflex and diaeresis
    {0x34, {':', '/'}},
};
const Layout kGerman = {{0x15, {'z', 'Z'}}, {0x2C, {'y', 'Y'}}, {0x0C, {0xDF, '?'}},
                        {0x35, {'-', '_'}}};
const Layout kDvorak = {{0x10, {'\'', '"'}}, {0x30, {'x', 'X'}}, {0x2C, {';', ':'}},
                        {0x1A, {'/', '?'}}};
// The keys other countries add, and a letter beyond Latin-1.
const Layout kGermanIso = {{0x56, {'<', '>'}}};
const Layout kJapanese = {{0x73, {'\\', '_'}}, {0x7D, {'\\', '|'}}};
const Layout kCzech = {{0x04, {0x161, '3'}}};  // s caron

constexpr PcKey kLShift = KeyNamed("LSHIFT");
constexpr PcKey kRShift = KeyNamed("RSHIFT");

// Taps the key at `position` with `shift` held by the user; the events the
// PC gets between the user's Shift going down and up.
std::vector<PcKeyEvent> Tap(const Layout& layout, PcKey position, PcKey shift = 0) {
  KeyTranslator keys;
  const LayoutChars chars = layout.count(position) ? layout.at(position) : LayoutChars{'x', 'X'};
  if (shift != 0) {
    EXPECT_EQ(keys.Key(shift, true, {}), (std::vector<PcKeyEvent>{{shift, true}}));
  }
  std::vector<PcKeyEvent> out = keys.Key(position, true, chars);
  for (const PcKeyEvent& event : keys.Key(position, false, chars)) out.push_back(event);
  return out;
}

TEST(SdlKeymap, CharacterKeysSendTheUsKeyOfWhatTheLayoutTypes) {
  using Events = std::vector<PcKeyEvent>;
  const auto tap = [](PcKey key) { return Events{{key, true}, {key, false}}; };
  const auto shifted = [](PcKey key) {  // Shift pressed around a key
    return Events{{kLShift, true}, {key, true}, {key, false}, {kLShift, false}};
  };
  const auto unshifted = [](PcKey key, PcKey shift = kLShift) {  // the user's Shift let go
    return Events{{shift, false}, {key, true}, {key, false}, {shift, true}};
  };
  const struct {
    const char* what;
    const Layout& layout;
    PcKey position;
    PcKey shift;
    Events expected;
  } cases[] = {
      {"us a", kUs, 0x1E, 0, tap(0x1E)},
      {"us !", kUs, 0x02, kLShift, tap(0x02)},
      {"us ?", kUs, 0x35, kRShift, tap(0x35)},
      {"fr a", kFrench, 0x10, 0, tap(0x1E)},
      {"fr A", kFrench, 0x10, kLShift, tap(0x1E)},
      {"fr q", kFrench, 0x1E, 0, tap(0x10)},
      {"fr z", kFrench, 0x11, 0, tap(0x2C)},
      {"fr &", kFrench, 0x02, 0, shifted(0x08)},
      {"fr 1", kFrench, 0x02, kLShift, unshifted(0x02)},
      {"fr 1 with right Shift", kFrench, 0x02, kRShift, unshifted(0x02, kRShift)},
      {"fr e acute: the PC has no key for it", kFrench, 0x03, 0, {}},
      {"fr 2", kFrench, 0x03, kLShift, unshifted(0x03)},
      {"fr dead key", kFrench, 0x1A, 0, {}},
      {"fr :", kFrench, 0x34, 0, shifted(0x27)},
      {"fr /", kFrench, 0x34, kLShift, unshifted(0x35)},
      {"de z", kGerman, 0x15, 0, tap(0x2C)},
      {"de y", kGerman, 0x2C, 0, tap(0x15)},
      {"de sharp s", kGerman, 0x0C, 0, {}},
      {"de ?", kGerman, 0x0C, kLShift, tap(0x35)},
      {"de -", kGerman, 0x35, 0, tap(0x0C)},
      {"de _", kGerman, 0x35, kLShift, tap(0x0C)},
      {"dvorak '", kDvorak, 0x10, 0, tap(0x28)},
      {"dvorak x", kDvorak, 0x30, 0, tap(0x2D)},
      {"dvorak :", kDvorak, 0x2C, kLShift, tap(0x27)},
      {"dvorak /", kDvorak, 0x1A, 0, tap(0x35)},
      {"de <, the key beside left Shift", kGermanIso, 0x56, 0, shifted(0x33)},
      {"de >", kGermanIso, 0x56, kLShift, tap(0x34)},
      {"jp backslash beside right Shift", kJapanese, 0x73, 0, tap(0x2B)},
      {"jp _", kJapanese, 0x73, kRShift, tap(0x0C)},
      {"jp backslash at the yen key", kJapanese, 0x7D, 0, tap(0x2B)},
      {"jp |", kJapanese, 0x7D, kLShift, tap(0x2B)},
      {"cz s caron: the PC has no key for it", kCzech, 0x04, 0, {}},
      {"cz 3", kCzech, 0x04, kLShift, unshifted(0x04)},
      // Keys that keep their positions, whatever the layout says of them.
      {"left arrow", kFrench, 0xE04B, 0, tap(0xE04B)},
      {"keypad 7", kFrench, 0x47, 0, tap(0x47)},
      {"F1", kGerman, 0x3B, kLShift, tap(0x3B)},
      {"left Ctrl", kDvorak, 0x1D, 0, tap(0x1D)},
      {"space", kDvorak, 0x39, 0, tap(0x39)},
      {"Enter", kFrench, 0x1C, 0, tap(0x1C)},
      {"Tab", kFrench, 0x0F, 0, tap(0x0F)},
      {"Backspace", kFrench, 0x0E, 0, tap(0x0E)},
      {"Esc", kFrench, 0x01, 0, tap(0x01)},
      {"keypad *", kGerman, 0x37, 0, tap(0x37)},
      {"keypad /", kGerman, 0xE035, 0, tap(0xE035)},
      {"keypad comma", kGerman, 0x7E, 0, tap(0x7E)},
      {"Caps Lock", kGerman, 0x3A, 0, tap(0x3A)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Tap(c.layout, c.position, c.shift), c.expected) << c.what;
  }
}

TEST(SdlKeymap, ShiftUnknownForALayoutStaysTheUsers) {
  // Without the X server's keymap only the plain character is known.
  EXPECT_EQ(Tap({{0x10, {'a', 0}}}, 0x10, kLShift),
            (std::vector<PcKeyEvent>{{0x1E, true}, {0x1E, false}}));
}

TEST(SdlKeymap, TheUsersShiftComesBackOnlyWhileStillHeld) {
  const LayoutChars one = kFrench.at(0x02);
  KeyTranslator keys;
  keys.Key(kLShift, true, {});
  EXPECT_EQ(keys.Key(0x02, true, one),
            (std::vector<PcKeyEvent>{{kLShift, false}, {0x02, true}}));
  EXPECT_EQ(keys.Key(kLShift, false, {}), std::vector<PcKeyEvent>{}) << "the PC's Shift is up";
  EXPECT_EQ(keys.Key(0x02, false, one), (std::vector<PcKeyEvent>{{0x02, false}}));
  // A dropped key's release is dropped too; Forget lets everything go.
  EXPECT_EQ(keys.Key(0x03, true, kFrench.at(0x03)), std::vector<PcKeyEvent>{});
  EXPECT_EQ(keys.Key(0x03, false, kFrench.at(0x03)), std::vector<PcKeyEvent>{});
  keys.Key(kLShift, true, {});
  keys.Forget();
  EXPECT_EQ(keys.Key(0x02, true, one), (std::vector<PcKeyEvent>{{kLShift, true}, {0x08, true}}));
  // A key held when everything was let go is a new press when it comes again.
  keys.Forget();
  EXPECT_EQ(keys.Key(0x02, true, one), (std::vector<PcKeyEvent>{{kLShift, true}, {0x08, true}}));
}

// Keys held together: a held key's host repeats add nothing, both of the
// user's Shift keys come back after a key typed without them, and a key that
// needs Shift while another holds it down for the PC presses nothing more.
TEST(SdlKeymap, KeysHeldTogetherShareTheShiftTheyNeed) {
  using Events = std::vector<PcKeyEvent>;
  KeyTranslator keys;
  EXPECT_EQ(keys.Key(0x1E, true, kUs.at(0x1E)), (Events{{0x1E, true}}));
  EXPECT_EQ(keys.Key(0x1E, true, kUs.at(0x1E)), Events{}) << "a host repeat";
  EXPECT_EQ(keys.Key(0x1E, false, kUs.at(0x1E)), (Events{{0x1E, false}}));
  EXPECT_EQ(keys.Key(0x1E, false, kUs.at(0x1E)), Events{});

  EXPECT_EQ(keys.Key(kLShift, true, {}), (Events{{kLShift, true}}));
  EXPECT_EQ(keys.Key(kRShift, true, {}), (Events{{kRShift, true}}));
  EXPECT_EQ(keys.Key(kLShift, true, {}), Events{}) << "a host repeat of Shift";
  EXPECT_EQ(keys.Key(0x02, true, kFrench.at(0x02)),
            (Events{{kLShift, false}, {kRShift, false}, {0x02, true}}));
  EXPECT_EQ(keys.Key(0x02, false, kFrench.at(0x02)),
            (Events{{0x02, false}, {kLShift, true}, {kRShift, true}}));
  // Keys that keep their places leave Shift as the user holds it.
  EXPECT_EQ(keys.Key(0xE04B, true, {}), (Events{{0xE04B, true}}));
  EXPECT_EQ(keys.Key(0xE04B, false, {}), (Events{{0xE04B, false}}));
  EXPECT_EQ(keys.Key(kRShift, false, {}), (Events{{kRShift, false}}));
  EXPECT_EQ(keys.Key(kLShift, false, {}), (Events{{kLShift, false}}));

  // French & (Shift 7), then : (Shift ;) while it is held, then a (no Shift).
  EXPECT_EQ(keys.Key(0x02, true, kFrench.at(0x02)), (Events{{kLShift, true}, {0x08, true}}));
  EXPECT_EQ(keys.Key(0x34, true, kFrench.at(0x34)), (Events{{0x27, true}}));
  EXPECT_EQ(keys.Key(0x10, true, kFrench.at(0x10)), (Events{{kLShift, false}, {0x1E, true}}));
  // The user's Shift pressed now waits until the character keys are up.
  EXPECT_EQ(keys.Key(kRShift, true, {}), Events{});
  EXPECT_EQ(keys.Key(0x10, false, kFrench.at(0x10)), (Events{{0x1E, false}}));
  EXPECT_EQ(keys.Key(0x02, false, kFrench.at(0x02)), (Events{{0x08, false}}));
  EXPECT_EQ(keys.Key(0x34, false, kFrench.at(0x34)), (Events{{0x27, false}, {kRShift, true}}));
}

TEST(SdlKeymap, OnlyCapsNumAndScrollLockAreLocks) {
  for (PcKey key : std::initializer_list<PcKey>{0x3A, 0x45, 0x46}) {
    EXPECT_TRUE(IsLockKey(key)) << std::hex << key;
  }
  for (PcKey key :
       std::initializer_list<PcKey>{0x2A, 0x36, 0x1D, 0x38, 0xE052, 0x1E, 0x0F, kPause, 0xE046}) {
    EXPECT_FALSE(IsLockKey(key)) << std::hex << key;
  }
}

TEST(SdlKeymap, LockStatesAreTheDesktopsLockModifiers) {
  const struct {
    int mods;
    LockStates locks;
  } cases[] = {
      {KMOD_NONE, {}},
      {KMOD_CAPS, {true, false, false}},
      {KMOD_NUM, {false, true, false}},
      {KMOD_SCROLL, {false, false, true}},
      {KMOD_CAPS | KMOD_NUM | KMOD_SCROLL, {true, true, true}},
      {KMOD_NUM | KMOD_SCROLL | KMOD_LSHIFT, {false, true, true}},
      {KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_GUI | KMOD_MODE, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LocksOfMods(static_cast<SDL_Keymod>(c.mods)), c.locks) << std::hex << c.mods;
  }
}

// Keysyms by the X protocol's own numbers: Latin-1 as itself, Unicode as
// 0x01000000 + its code point, everything else no character.
TEST(SdlKeymap, KeysymsTypeTheirCharacters) {
  const struct {
    unsigned long keysym;
    char32_t typed;
  } cases[] = {
      {0x20, ' '},          {0x41, 'A'},        {0x7A, 'z'},    {0x7E, '~'},
      {0xA0, 0xA0},         {0xE9, 0xE9},       {0xFF, 0xFF},   {0x1000161, 0x161},
      {0x10020AC, 0x20AC},  {0x1F, 0},          {0x7F, 0},      {0x9F, 0},
      {0x100, 0},           {0x1B9, 0},         {0xFE52, 0},    {0xFF0D, 0},
      {0xFFE1, 0},          {0x2000041, 0},     {0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharOfKeysym(c.keysym), c.typed) << std::hex << c.keysym;
  }
}

// ---- Mouse -----------------------------------------------------------------

TEST(SdlMouse, ButtonsAndWheelAsTheDriverCountsThem) {
  EXPECT_EQ(PcMouseButton(SDL_BUTTON_LEFT), pc::kMouseLeft);
  EXPECT_EQ(PcMouseButton(SDL_BUTTON_RIGHT), pc::kMouseRight);
  EXPECT_EQ(PcMouseButton(SDL_BUTTON_MIDDLE), pc::kMouseMiddle);
  EXPECT_EQ(PcMouseButton(SDL_BUTTON_X1), std::nullopt);
  EXPECT_EQ(PcMouseButton(SDL_BUTTON_X2), std::nullopt);
  EXPECT_EQ(PcMouseButton(0), std::nullopt);
  const struct {
    int y;
    Uint32 direction;
    int towards_user;
  } wheels[] = {
      {1, SDL_MOUSEWHEEL_NORMAL, -1},  {-3, SDL_MOUSEWHEEL_NORMAL, 3},
      {2, SDL_MOUSEWHEEL_FLIPPED, 2},  {-1, SDL_MOUSEWHEEL_FLIPPED, -1},
      {0, SDL_MOUSEWHEEL_NORMAL, 0},
  };
  for (const auto& w : wheels) {
    SDL_MouseWheelEvent wheel{};
    wheel.y = w.y;
    wheel.direction = w.direction;
    EXPECT_EQ(WheelStepsTowardsUser(wheel), w.towards_user) << w.y << " " << w.direction;
  }
}

// ---- Frame layout ----------------------------------------------------------

TEST(SdlLayout, FitsTheFourToThreeShapeCentredWithWholeNumberScales) {
  const struct {
    int width, height;
    FrameLayout expected;
  } cases[] = {
      {960, 720, {0, 0, 960, 720, 3, 3}},          // the default window
      {1600, 1200, {0, 0, 1600, 1200, 5, 6}},      // exact in both axes
      {1920, 1080, {240, 0, 1440, 1080, 4, 5}},    // bars left and right
      {1280, 1024, {0, 32, 1280, 960, 4, 4}},      // bars above and below
      {3840, 2160, {480, 0, 2880, 2160, 9, 10}},
      {640, 480, {0, 0, 640, 480, 2, 2}},
      {700, 1000, {0, 237, 700, 525, 2, 2}},
      {1001, 2000, {0, 624, 1001, 751, 3, 3}},    // 750.75 rows round up
      {1000, 751, {0, 0, 1000, 750, 3, 3}},       // nearly 4:3: the width limits
      {1010, 752, {3, 0, 1003, 752, 3, 3}},       // 1002.67 columns round up
      {320, 240, {0, 0, 320, 240, 1, 1}},
      {320, 200, {26, 0, 267, 200, 1, 1}},         // smaller than the frame: no zero scale
      {1, 1, {0, 0, 1, 1, 1, 1}},
      {0, 0, {0, 0, 0, 0, 1, 1}},                  // minimised
      {500, 0, {0, 0, 0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    const FrameLayout got = FitFrame(c.width, c.height);
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.w, c.expected.w);
    EXPECT_EQ(got.h, c.expected.h);
    EXPECT_EQ(got.scale_x, c.expected.scale_x);
    EXPECT_EQ(got.scale_y, c.expected.scale_y);
  }
}

TEST(SdlLayout, WindowScaleTakesOnlyAWholeNumberInRange) {
  const struct {
    const char* text;
    std::optional<int> scale;
  } cases[] = {
      {nullptr, std::nullopt}, {"1", 1},           {"5", 5},           {"64", 64},
      {"", std::nullopt}, {"65", std::nullopt}, {"0", std::nullopt}, {"-2", std::nullopt},
      {"3x", std::nullopt}, {" 4", std::nullopt}, {"1.5", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowScaleFromText(c.text), c.scale) << (c.text ? c.text : "(none)");
  }
}

TEST(SdlLayout, WindowScaleFitsTheDesktopWithItsFrame) {
  constexpr Borders kFrame{32, 4, 4, 4};  // a title bar and a thin frame
  constexpr Borders kUneven{30, 10, 6, 20};  // top, left, bottom, right
  const struct {
    const char* what;
    Desktop desktop;
    std::optional<int> asked;
    int scale;
  } cases[] = {
      // The default: the framed window within 80 % of the usable height.
      {"1280x720 less a panel", {1280, 688, kFrame}, std::nullopt, 2},
      {"1366x768 less a panel", {1366, 736, kFrame}, std::nullopt, 2},
      {"1920x1080 less a panel", {1920, 1048, kFrame}, std::nullopt, 3},
      {"2560x1440 less a panel", {2560, 1408, kFrame}, std::nullopt, 4},
      {"3840x2160", {3840, 2160, kFrame}, std::nullopt, 7},
      {"1920x1280 without a window manager", {1920, 1280, {}}, std::nullopt, 4},
      {"portrait 1080x1920: the width limits", {1080, 1920, kFrame}, std::nullopt, 3},
      // Asked for: kept while the framed window fits the usable area.
      {"asked 2 on 3840x2160", {3840, 2160, kFrame}, 2, 2},
      {"asked 9 on 3840x2160: the title bar would reach past the bottom",
       {3840, 2160, kFrame}, 9, 8},
      {"asked 9 on 3840x2160 without a frame", {3840, 2160, {}}, 9, 9},
      {"asked 3 on 1280x720 less a panel", {1280, 688, kFrame}, 3, 2},
      {"asked 64 on 1920x1080", {1920, 1080, {}}, 64, 4},
      // Smaller than one window: the smallest there is.
      {"300x200", {300, 200, kFrame}, std::nullopt, 1},
      {"300x200 asked 4", {300, 200, kFrame}, 4, 1},
      {"no desktop size", {0, 0, {}}, std::nullopt, 1},
      // At the edges: each side of the frame counts once.
      {"80 % exactly", {1920, 1200, {}}, std::nullopt, 4},
      {"just below 80 %", {1920, 1199, {}}, std::nullopt, 3},
      {"framed 80 % exactly", {1920, 1245, kUneven}, std::nullopt, 4},
      {"framed just below 80 %", {1920, 1244, kUneven}, std::nullopt, 3},
      {"asked 4, the width exactly", {1310, 996, kUneven}, 4, 4},
      {"asked 4, a column short", {1309, 996, kUneven}, 4, 3},
      {"asked 4, a row short", {1310, 995, kUneven}, 4, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseWindowScale(c.desktop, c.asked), c.scale) << c.what;
  }
}

// Points of a window, in its points, to screen pixels: the corners of the
// frame and its middle, on a plain and a high-density display and with bars
// beside the frame, where points lie off the screen.
TEST(SdlLayout, WindowPointsLandOnTheScreenPixelUnderThem) {
  const struct {
    const char* what;
    int x, y, window_w, window_h, output_w, output_h;
    std::optional<ScreenPoint> expected;
  } cases[] = {
      {"top left", 0, 0, 960, 720, 960, 720, ScreenPoint{0, 0}},
      {"a pixel's last point", 2, 3, 960, 720, 960, 720, ScreenPoint{0, 0}},
      {"the next pixel", 3, 4, 960, 720, 960, 720, ScreenPoint{1, 1}},
      {"bottom right", 959, 719, 960, 720, 960, 720, ScreenPoint{319, 199}},
      {"the middle", 480, 360, 960, 720, 960, 720, ScreenPoint{160, 100}},
      {"high density: points are two pixels", 480, 359, 960, 720, 1920, 1440, ScreenPoint{160, 99}},
      {"high density, bottom right", 959, 719, 960, 720, 1920, 1440, ScreenPoint{319, 199}},
      {"bars left and right: the frame's left edge", 240, 0, 1920, 1080, 1920, 1080,
       ScreenPoint{0, 0}},
      {"bars left and right: on the left bar", 120, 1079, 1920, 1080, 1920, 1080,
       ScreenPoint{-26, 199}},
      {"bars left and right: on the right bar", 1800, 540, 1920, 1080, 1920, 1080,
       ScreenPoint{346, 100}},
      {"bars above and below", 1279, 40, 1280, 1024, 1280, 1024, ScreenPoint{319, 1}},
      {"on the bar above", 0, 16, 1280, 1024, 1280, 1024, ScreenPoint{0, -3}},
      {"minimised", 0, 0, 960, 720, 0, 0, std::nullopt},
      {"no window size", 0, 0, 0, 720, 960, 720, std::nullopt},
      {"no window height", 0, 0, 960, 0, 960, 720, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<ScreenPoint> got =
        ScreenPointOf(c.x, c.y, c.window_w, c.window_h, c.output_w, c.output_h);
    EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.what;
    if (got && c.expected) {
      EXPECT_EQ(got->x, c.expected->x) << c.what;
      EXPECT_EQ(got->y, c.expected->y) << c.what;
    }
  }
}

TEST(SdlLayout, WindowsOpenCentredWithTheirFrame) {
  constexpr Borders kUneven{30, 10, 6, 20};  // top, left, bottom, right
  const struct {
    const char* what;
    Area usable;
    Borders frame;
    int width, height;
    ScreenPoint place;
  } cases[] = {
      {"a whole screen", {0, 0, 1920, 1280}, kUneven, 1280, 960, {315, 172}},
      {"less panels on the left and top", {100, 40, 1820, 1240}, kUneven, 1280, 960, {365, 192}},
      {"no frame", {0, 0, 1920, 1080}, {}, 1280, 960, {320, 60}},
      {"a pixel to spare", {0, 0, 1311, 997}, kUneven, 1280, 960, {10, 30}},
      {"larger than the desktop", {50, 20, 1000, 700}, kUneven, 1280, 960, {60, 50}},
  };
  for (const auto& c : cases) {
    const ScreenPoint got = CentredWindow(c.usable, c.frame, c.width, c.height);
    EXPECT_EQ(got.x, c.place.x) << c.what;
    EXPECT_EQ(got.y, c.place.y) << c.what;
  }
}

// F11 goes to full screen at the desktop's size, and back to the window
// from there or from a full screen the window manager chose.
TEST(SdlLayout, F11SwitchesBetweenTheWindowAndTheWholeDesktop) {
  EXPECT_EQ(FullScreenAfterF11(SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE),
            Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP});
  EXPECT_EQ(FullScreenAfterF11(SDL_WINDOW_SHOWN | SDL_WINDOW_FULLSCREEN_DESKTOP), 0u);
  EXPECT_EQ(FullScreenAfterF11(SDL_WINDOW_SHOWN | SDL_WINDOW_FULLSCREEN), 0u);
}

// The picture reaches the texture opaque, red in bits 16 to 23, each row at
// its pitch; the padding after a row is the texture's own.
TEST(SdlLayout, PicturesFillTheTextureRowsAtTheirPitch) {
  constexpr int kPitch = kScreenWidth * 4 + 12;
  std::vector<std::uint8_t> rgb(kScreenWidth * kScreenHeight * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 + i / 768);
  std::vector<std::uint32_t> texture(kPitch / 4 * kScreenHeight, 0x12345678u);
  PackArgbRows(rgb.data(), texture.data(), kPitch);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint8_t* c = &rgb[(y * kScreenWidth + x) * 3];
      const std::uint32_t want = 0xFF000000u + c[0] * 0x10000u + c[1] * 0x100u + c[2];
      ASSERT_EQ(texture[y * kPitch / 4 + x], want) << x << "," << y;
    }
    for (int x = kScreenWidth; x < kPitch / 4; ++x) ASSERT_EQ(texture[y * kPitch / 4 + x], 0x12345678u);
  }
}

// ---- Clock -----------------------------------------------------------------

TEST(SdlClock, NeverRunsAheadAndForgetsALargeLag) {
  constexpr std::int64_t kBase = 1'000'000'000;
  constexpr std::int64_t kMachine = 5'000'000;
  constexpr std::int64_t kDue = kBase + kMachine;
  const struct {
    std::int64_t host_ns;
    ClockStep expected;
  } cases[] = {
      {kDue - 700'000, {kBase, kDue}},                                // ahead: wait until due
      {kDue, {kBase, 0}},                                             // on time
      {kDue + kMaxLagNs, {kBase, 0}},                                 // a little behind: catch up
      {kDue + kMaxLagNs + 1, {kDue + kMaxLagNs + 1 - kMachine, 0}},  // far behind: go on from now
  };
  for (const auto& c : cases) {
    const ClockStep step = FollowMachineClock(c.host_ns, kMachine, kBase);
    EXPECT_EQ(step.base_ns, c.expected.base_ns) << c.host_ns - kDue;
    EXPECT_EQ(step.due_ns, c.expected.due_ns) << c.host_ns - kDue;
  }
}

// Pictures reach the screen at most 70 times a second; a machine a frame or
// more behind real time shows one every 100 ms. A host lingers 2 ms for
// events while the picture changed in the last 250 ms, else 30 ms.
TEST(SdlClock, PicturesAreDrawnAtMostSeventyTimesASecond) {
  constexpr std::int64_t kFrame = 14'285'714;  // 1/70 s
  const struct {
    std::int64_t since_draw_ns, behind_ns;
    bool draws;
  } cases[] = {
      {kFrame - 1, 0, false},           {kFrame, 0, true},
      {kFrame, kFrame - 1, true},       {kFrame, kFrame, false},
      {99'999'999, 50'000'000, false},  {100'000'000, 50'000'000, true},
      {5'000'000'000, 0, true},         {kFrame - 1, 200'000'000, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DrawsNow(c.since_draw_ns, c.behind_ns), c.draws) << c.since_draw_ns << " " << c.behind_ns;
  }
  EXPECT_EQ(LingerNs(0), 2'000'000);
  EXPECT_EQ(LingerNs(249'999'999), 2'000'000);
  EXPECT_EQ(LingerNs(250'000'000), 30'000'000);
  EXPECT_EQ(LingerNs(60'000'000'000), 30'000'000);
}

// The sound device's clock is followed by a 64th of the gap at each call;
// from the first call, or across a gap of more than 100 ms, it is taken at
// once.
TEST(SdlClock, TheSoundClockFollowsTheDeviceSlowly) {
  constexpr std::int64_t kAt = 7'000'000'000;
  const struct {
    std::int64_t cursor_ns, host_ns, next_ns;
  } cases[] = {
      {0, kAt, kAt},
      {kAt, kAt, kAt},
      {kAt, kAt + 6400, kAt + 100},
      {kAt, kAt - 6400, kAt - 100},
      {kAt, kAt + 100'000'000, kAt + 1'562'500},
      {kAt, kAt - 100'000'000, kAt - 1'562'500},
      {kAt, kAt + 100'000'001, kAt + 100'000'001},
      {kAt, kAt - 100'000'001, kAt - 100'000'001},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FollowAudioClock(c.cursor_ns, c.host_ns), c.next_ns) << c.host_ns - c.cursor_ns;
  }
  // Tones sound 32 ms (the machine's largest trail) and two buffers late.
  EXPECT_EQ(AudioLatencyNs(1024, 48000), 32'000'000 + 42'666'666);
  EXPECT_EQ(AudioLatencyNs(512, 44100), 32'000'000 + 23'219'954);
}

// Each device call moves the sound clock on by the samples it rendered, and
// a sample plays the machine time that lies the latency before it.
TEST(SdlClock, SamplesPlayTheMachineTimeTheLatencyBefore) {
  constexpr std::int64_t kBase = 7'000'000'000;
  EXPECT_EQ(AudioCursorAfter(kBase, 1024, 48000), kBase + 21'333'333);
  EXPECT_EQ(AudioCursorAfter(kBase, 441, 44100), kBase + 10'000'000);
  EXPECT_EQ(AudioCursorAfter(kBase, 0, 48000), kBase);
  // Host time 7.5 s on a machine started at 7 s: what it played at 500 ms,
  // heard 74 ms later.
  EXPECT_EQ(MachineNsSounding(kBase + 500'000'000, kBase, 74'000'000), 426'000'000);
  EXPECT_EQ(MachineNsSounding(kBase, kBase, 0), 0);
  // Early on the device plays what comes before machine time 0: silence.
  EXPECT_EQ(MachineNsSounding(kBase + 10'000'000, kBase, 74'000'000), -64'000'000);
}

// ---- Speaker ---------------------------------------------------------------

constexpr int kRate = 48000;
constexpr std::int64_t kMs = 1'000'000;
constexpr int kRampSamples = static_cast<int>(SpeakerSynth::kRampNs * kRate / 1'000'000'000);

std::vector<float> Render(SpeakerSynth& synth, int count, std::int64_t start_ns = 0) {
  std::vector<float> out(count, 1.0f);
  synth.Render(out.data(), count, start_ns);
  return out;
}

TEST(SdlSpeaker, SilentUntilATone) {
  SpeakerSynth synth(kRate);
  synth.Change(1 * kMs, 0);
  for (float sample : Render(synth, 4800)) ASSERT_EQ(sample, 0.0f);
}

TEST(SdlSpeaker, ToneStartsAndEndsOnTimeWithRampsAndNoOffset) {
  SpeakerSynth synth(kRate);
  synth.Change(10 * kMs, 1000);
  synth.Change(20 * kMs, 0);
  const std::vector<float> out = Render(synth, 30 * kRate / 1000);
  const int on = 10 * kRate / 1000;
  const int off = 20 * kRate / 1000;
  const float first_step = SpeakerSynth::kVolume / kRampSamples * 1.01f;

  for (int i = 0; i < on; ++i) ASSERT_EQ(out[i], 0.0f) << i;
  EXPECT_GT(std::fabs(out[on]), 0.0f);
  EXPECT_LE(std::fabs(out[on]), first_step);  // fades in: no click
  float loudest = 0.0f;
  for (int i = on + kRampSamples; i < off; ++i) loudest = std::max(loudest, std::fabs(out[i]));
  EXPECT_FLOAT_EQ(loudest, SpeakerSynth::kVolume);
  int last = 0;
  for (int i = off; i < static_cast<int>(out.size()); ++i) {
    if (out[i] != 0.0f) last = i;
  }
  EXPECT_LT(last, off + kRampSamples);  // fades out within the ramp ...
  EXPECT_LE(std::fabs(out[last]), first_step);  // ... down to nearly nothing

  double sum = 0.0;
  for (float sample : out) sum += sample;
  EXPECT_LT(std::fabs(sum / (off - on)), 0.01 * SpeakerSynth::kVolume);  // centred on zero
}

TEST(SdlSpeaker, FrequencyChangeKeepsThePhase) {
  // 1000 Hz is high for 24 samples; a quarter period in, the tone changes to
  // 2000 Hz, which has a quarter of its period left to stay high: 6 samples.
  SpeakerSynth synth(kRate);
  synth.Change(0, 1000);
  synth.Change(250'000, 2000);
  const std::vector<float> out = Render(synth, 96);
  int high = 0;
  while (out[high] > 0.0f) ++high;
  EXPECT_EQ(high, 18);
  int low = high;
  while (out[low] < 0.0f) ++low;
  EXPECT_EQ(low - high, 12);  // then half periods of 2000 Hz
}

TEST(SdlSpeaker, CallbackSizesDoNotChangeTheSound) {
  const auto script = [](SpeakerSynth& synth) {
    synth.Change(1'234'567, 3000);
    synth.Change(11'234'567, 4000);
    synth.Change(21'234'567, 0);
    synth.Change(33'340'000, 1000);
    synth.Change(83'340'000, 0);
  };
  constexpr int kCount = 100 * kRate / 1000;
  SpeakerSynth whole(kRate);
  script(whole);
  const std::vector<float> expected = Render(whole, kCount);

  SpeakerSynth pieces(kRate);
  script(pieces);
  std::vector<float> got;
  const int sizes[] = {1, 7, 100, 513, 2048};
  for (int done = 0, i = 0; done < kCount; ++i) {
    const int size = std::min(sizes[i % 5], kCount - done);
    const std::vector<float> part =
        Render(pieces, size, static_cast<std::int64_t>(done * 1e9 / kRate));
    got.insert(got.end(), part.begin(), part.end());
    done += size;
  }
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace pc::detail
