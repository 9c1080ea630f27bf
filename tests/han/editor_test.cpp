// Hangul::In driven by key presses on the headless machine's virtual clock:
// the edits, the cursor, the pauses of held keys, and a buffer that is only
// as large as it must be.
#include "han_fixture.h"
#include "key/key.h"
#include "platform/pc_keys.h"

#include <span>
#include <string>
#include <vector>

namespace han_test {
namespace {

using pc::KeyNamed;
using pc::PcKey;

// The editing keys as on the keypad.
constexpr PcKey kEsc = KeyNamed("ESC"), kEnter = KeyNamed("ENTER"), kLeft = KeyNamed("KP4"),
                kRight = KeyNamed("KP6"), kHome = KeyNamed("KP7"), kEnd = KeyNamed("KP1"),
                kDelete = KeyNamed("KPDOT"), kBackspace = KeyNamed("BACKSPACE"),
                kA = KeyNamed("A"), kX = KeyNamed("X"), kZ = KeyNamed("Z");

constexpr std::uint8_t kCharColor = 2;
constexpr std::uint8_t kBackColor = 1;
constexpr int kX0 = 125, kY0 = 99, kCur = 8;
constexpr unsigned char kGuardByte = 0x5A;
constexpr std::size_t kGuardBytes = 64;

class EditorTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    savedCurrent_ = currentScr;
    currentScr = Frame();  // bars and text on the same, guarded frame
    curColor = han.ColorSearch(64, 64, 64);
    ASSERT_NE(curColor, kCharColor);
    ASSERT_NE(curColor, kBackColor);
  }
  void TearDown() override {
    currentScr = savedCurrent_;
    TextTest::TearDown();
  }

  // The buffer: the len + 2 bytes the editor may use, then guard bytes.
  void Propose(const std::string& text, int len) {
    len_ = static_cast<std::int16_t>(len);
    buffer_.assign(static_cast<std::size_t>(len) + 2 + kGuardBytes, static_cast<char>(kGuardByte));
    std::copy(text.begin(), text.end(), buffer_.begin());
    buffer_[text.size()] = 0;
  }
  std::int16_t Run(std::span<const Hangul::EditKey> keys = {}, std::int8_t del = 0) {
    // Should the editor never return, this ends it.
    pc::testing::ScheduleTap(pc::testing::NowMs() + 60000, kEsc, 40);
    const std::int16_t result = han.In(buffer_.data(), len_, kX0, kY0, kCharColor, kBackColor, kCur, del, keys);
    pc::delay(100);  // the key that ended it goes up
    return result;
  }
  char* Buffer() { return buffer_.data(); }
  std::string Text() const { return buffer_.data(); }
  bool GuardIntact() const {
    return std::all_of(buffer_.end() - kGuardBytes, buffer_.end(),
                       [](char c) { return c == static_cast<char>(kGuardByte); });
  }

  // Taps the keys 300 ms apart, starting 50 ms from now; then Enter.
  void Type(const std::vector<PcKey>& keys) {
    std::uint64_t at = pc::testing::NowMs() + 50;
    for (PcKey key : keys) {
      pc::testing::ScheduleTap(at, key, 40);
      at += 300;
    }
    pc::testing::ScheduleTap(at, kEnter, 40);
  }

  // The cell index of the cursor bar, from the screen; -1 when none shows,
  // -2 when more than one bar does.
  int Cursor() {
    std::vector<int> bar;
    for (int x = 0; x < 320; ++x) {
      if (At(x, kY0 + kCur) == curColor) bar.push_back(x);
    }
    if (bar.empty()) return -1;
    if (bar.size() != 8 || bar.back() - bar.front() != 7) return -2;
    return (bar.front() - kX0) / 8;
  }
  // The text pixels on the screen equal those of the text drawn afresh.
  bool Shows(const std::string& text) {
    std::vector<unsigned char> expected(pc::kFrameBytes);
    unsigned char* const screen = hangulScr;
    hangulScr = expected.data();
    int x = kX0;
    for (char c : text) {
      EngPutXy(static_cast<std::uint8_t>(c), static_cast<std::int16_t>(x), kY0, kCharColor, 0);
      x += 8;
    }
    hangulScr = screen;
    for (int y = kY0; y < kY0 + 8; ++y) {
      for (int x1 = 0; x1 < 320; ++x1) {
        if ((At(x1, y) == kCharColor) != (expected[y * 320 + x1] == kCharColor)) return false;
      }
    }
    return true;
  }

  Hangul han;
  Key key;
  std::uint8_t curColor = 0;

 private:
  unsigned char* savedCurrent_ = nullptr;
  std::vector<char> buffer_;
  std::int16_t len_ = 0;
};

TEST_F(EditorTest, EditsFromTheProposedText) {
  const struct {
    const char* what;
    const char* proposed;
    int len;
    std::vector<PcKey> keys;
    const char* text;
    int cursor;
  } cases[] = {
      {"Enter at once", "NAME.PCX", 12, {}, "NAME.PCX", 8},
      {"a typed character replaces the proposal", "NAME.PCX", 12, {kZ}, "Z", 1},
      {"Left, then a character is inserted", "NAME.PCX", 12, {kLeft, kZ}, "NAME.PCZX", 8},
      {"Home and Delete", "NAME.PCX", 12, {kHome, kDelete}, "AME.PCX", 0},
      {"Delete shortens the text: End stops after its last", "NAME.PCX", 12, {kHome, kDelete, kEnd}, "AME.PCX", 7},
      {"Backspace at the start is ignored", "NAME.PCX", 12, {kHome, kDelete, kBackspace}, "AME.PCX", 0},
      {"Backspace twice, then a character", "NAME.PCX", 12, {kBackspace, kBackspace, kX}, "NAME.PX", 7},
      {"Backspace at position 1 removes the first", "NAME.PCX", 12, {kHome, kRight, kBackspace}, "AME.PCX", 0},
      {"Home, Right twice, a character", "NAME.PCX", 12, {kHome, kRight, kRight, kZ}, "NAZME.PCX", 3},
      {"Right at the end is no edit", "NAME.PCX", 12, {kRight, kZ}, "Z", 1},
      {"End is an edit", "NAME.PCX", 12, {kEnd, kZ}, "NAME.PCXZ", 9},
      {"Delete at the end is an edit", "NAME.PCX", 12, {kDelete, kZ}, "NAME.PCXZ", 9},
      {"full text: inserting pushes the last off", "ABCDEFGH.PCX", 12, {kHome, kA}, "AABCDEFGH.PC", 1},
      {"full text: nothing goes at its end", "ABCDEFGH.PCX", 12, {kEnd, kA}, "ABCDEFGH.PCX", 12},
      {"a short field in a buffer of len + 2", "AB", 4, {kX, kZ, kA, kX, kZ}, "XZAX", 4},
      {"Delete at the end of a full short field is an edit", "ABCD", 4, {kDelete, kZ}, "ABCD", 4},
      {"Left twice leaves one cursor bar", "NAME.PCX", 12, {kLeft, kLeft}, "NAME.PCX", 6},
      {"End after Home", "NAME.PCX", 12, {kHome, kEnd}, "NAME.PCX", 8},
      {"Delete at position 12 is no edit", "ABCDEFGH.PCX", 12, {kDelete, kZ}, "Z", 1},
      {"Delete past position 12 of a long field", "ABCDEFGHIJKLMNOP", 20,
       {kEnd, kLeft, kLeft, kDelete}, "ABCDEFGHIJKLMNP", 14},
  };
  for (const auto& k : cases) {
    ClearFrame();
    Propose(k.proposed, k.len);
    Type(k.keys);
    EXPECT_EQ(Run(), 0) << k.what;
    EXPECT_EQ(Text(), k.text) << k.what;
    EXPECT_EQ(Cursor(), k.cursor) << k.what;
    EXPECT_TRUE(Shows(k.text)) << k.what << ": the screen shows the text";
    EXPECT_TRUE(GuardIntact()) << k.what;
  }
  EXPECT_TRUE(GuardsIntact());
}

TEST_F(EditorTest, EscRestoresTheProposedText) {
  Propose("NAME.PCX", 12);
  Type({kBackspace, kHome, kZ, kDelete, kEsc});
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(Text(), "NAME.PCX");

  // A text grown past the proposal: its terminator comes back too.
  Propose("AB", 12);
  Type({kEnd, kX, kZ, kA, kEsc});
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(Text(), "AB");
}

// A held key acts once a pause: its steps lie its pause apart. Home and End
// have nothing to repeat; a character typed during their pause waits it out.
TEST_F(EditorTest, EachKeyPausesAfterActing) {
  const struct {
    const char* what;
    std::vector<PcKey> before;
    PcKey key;
    bool held;  // else tapped, and Z typed during the pause
    std::uint64_t pause;
  } cases[] = {
      {"Left", {}, kLeft, true, 150},
      {"Right", {kHome}, kRight, true, 150},
      {"Backspace", {}, kBackspace, true, 120},
      {"Delete", {kHome}, kDelete, true, 120},
      {"Home", {}, kHome, false, 200},
      {"End", {kHome}, kEnd, false, 200},
  };
  for (const auto& k : cases) {
    ClearFrame();
    Propose("ABCDEFGHIJ", 12);
    std::uint64_t t = pc::testing::NowMs() + 10;
    for (PcKey key : k.before) {
      pc::testing::ScheduleTap(t, key, 40);
      t += 300;
    }
    if (k.held) {
      pc::testing::ScheduleKey(t, k.key, true);
      pc::testing::ScheduleKey(t + 700, k.key, false);
    } else {
      pc::testing::ScheduleTap(t, k.key, 40);
      pc::testing::ScheduleTap(t + 50, kZ, 30);
    }
    // The text and cursor every millisecond, and when they changed.
    std::string last;
    std::vector<std::uint64_t> steps;
    for (std::uint64_t ms = t - 1; ms < t + 800; ++ms) {
      pc::testing::ScheduleAction(ms, [&, ms] {
        const std::string now = Text() + "|" + std::to_string(Cursor());
        if (ms >= t && now != last) steps.push_back(pc::testing::NowMs());
        last = now;
      });
    }
    pc::testing::ScheduleTap(t + 1000, kEnter, 40);
    EXPECT_EQ(Run(), 0) << k.what;
    ASSERT_EQ(steps.size(), k.held ? 700 / k.pause + 1 : 2) << k.what;
    // The pause, and the millisecond of the poll that follows it.
    for (std::size_t i = 1; i < steps.size(); ++i) {
      EXPECT_GE(steps[i] - steps[i - 1], k.pause) << k.what;
      EXPECT_LE(steps[i] - steps[i - 1], k.pause + 1) << k.what;
    }
  }
}

// Keys the caller handles: each press lets the caller's function rewrite the
// text, which the editor then shows and edits on like a typed text.
TEST_F(EditorTest, CallersKeysRewriteTheTextAsIfTyped) {
  const PcKey kUp = KeyNamed("UP"), kDown = KeyNamed("DOWN");
  // Up cuts the text to its first two characters; Down adds a 9 while it fits.
  const Hangul::EditKey keys[] = {
      {static_cast<std::uint8_t>(kUp & 0x7F), [](char* text, std::int16_t) { text[std::min<std::size_t>(std::strlen(text), 2)] = 0; }},
      {static_cast<std::uint8_t>(kDown & 0x7F),
       [](char* text, std::int16_t len) {
         const std::size_t n = std::strlen(text);
         if (n < static_cast<std::size_t>(len)) text[n] = '9', text[n + 1] = 0;
       }},
  };
  const struct {
    const char* what;
    const char* proposed;
    std::vector<PcKey> keys;
    const char* text;
    int cursor;
  } cases[] = {
      {"the shorter text, and a character after it", "NAME.PCX", {kUp, kZ}, "NAZ", 3},
      {"the cursor goes to the end of the new text", "NAME.PCX", {kHome, kUp, kZ}, "NAZ", 3},
      {"the text's new length", "NAME.PCX", {kUp, kBackspace}, "N", 1},
      {"one edit a press", "AB", {kDown}, "AB9", 3},
      {"once a press, within len", "ABCDEFGHIJ", {kDown, kDown, kDown, kLeft}, "ABCDEFGHIJ99", 11},
      {"a key nobody asked for is none", "NAME.PCX", {KeyNamed("PGUP"), kZ}, "Z", 1},
  };
  for (const auto& k : cases) {
    ClearFrame();
    Propose(k.proposed, 12);
    Type(k.keys);
    EXPECT_EQ(Run(keys), 0) << k.what;
    EXPECT_EQ(Text(), k.text) << k.what;
    EXPECT_EQ(Cursor(), k.cursor) << k.what;
    EXPECT_TRUE(Shows(k.text)) << k.what << ": the screen shows the text";
    EXPECT_TRUE(GuardIntact()) << k.what;
  }

  // Esc still brings the proposal back.
  Propose("NAME.PCX", 12);
  Type({kUp, kEsc});
  EXPECT_EQ(Run(keys), -1);
  EXPECT_EQ(Text(), "NAME.PCX");
}

// The area cleared before the text is drawn again: from (x, y + del), as wide
// as the text before the edit plus one cell, yEsize + 3 rows high; cells and
// the cursor bar are xEsize wide. A blank font leaves only the cleared area
// and the cursor bar on the picture.
TEST_F(EditorTest, ClearedFieldIsAsWideAsTheTextBeforeTheEdit) {
  constexpr unsigned char kPicture = 44;
  const struct {
    const char* what;
    std::int16_t cellWidth, cellHeight;  // xEsize, yEsize
    const char* proposed;
    std::vector<PcKey> keys;
    int right, bottom;  // last column and row cleared
    int barLeft;        // first column of the cursor bar
  } cases[] = {
      {"two characters typed into an empty field", 8, 8, "", {kZ, kA}, 141, 111, 141},
      {"Backspace at the end of two", 8, 8, "AB", {kBackspace}, 149, 111, 133},
      {"Delete at the start of three", 8, 8, "ABC", {kHome, kDelete}, 157, 111, 125},
      {"6 x 12 cells: two characters typed", 6, 12, "", {kZ, kA}, 137, 115, 137},
      {"6 x 12 cells: Backspace at the end of two", 6, 12, "AB", {kBackspace}, 143, 115, 131},
      {"6 x 12 cells: Home, Right, Delete in three", 6, 12, "ABC", {kHome, kRight, kDelete}, 149, 115, 131},
  };
  std::memset(english, 0, sizeof english);
  for (const auto& k : cases) {
    xEsize = k.cellWidth;
    yEsize = k.cellHeight;
    std::fill_n(Frame(), pc::kFrameBytes, kPicture);
    Propose(k.proposed, 12);
    Type(k.keys);
    EXPECT_EQ(Run({}, 2), 0) << k.what;
    for (int y = 90; y < 120; ++y) {
      for (int x = 115; x < 175; ++x) {
        const bool bar = x >= k.barLeft && x < k.barLeft + k.cellWidth && (y == 107 || y == 108);
        const bool cleared = x >= kX0 && x <= k.right && y >= 101 && y <= k.bottom;
        ASSERT_EQ(At(x, y), bar ? curColor : cleared ? kBackColor : kPicture) << k.what << ": " << x << "," << y;
      }
    }
  }
}

// Keys held in the same pass: the first of Esc, Enter, Left, Right, End,
// Home, Delete, Backspace whose condition holds acts, and a waiting character
// waits while such a key acts, but not behind one that has nothing to do.
// The key-down table is set for one pass.
TEST_F(EditorTest, OfKeysHeldTogetherTheFirstActs) {
  const struct {
    const char* what;
    std::vector<PcKey> before;  // tapped first
    PcKey first, second;        // held together for one pass
    std::int16_t result;
    const char* pass;  // the text right after that pass
    const char* text;
    int cursor;
  } cases[] = {
      {"Esc before Enter", {kLeft}, kEnter, kEsc, -1, "NAME.PCX", "NAME.PCX", 7},
      {"Enter before Left", {}, kLeft, kEnter, 0, "NAME.PCX", "NAME.PCX", 8},
      {"Left before Right", {kLeft}, kRight, kLeft, 0, "NAME.PCX", "NAME.PCX", 6},
      {"Right before End", {kHome}, kEnd, kRight, 0, "NAME.PCX", "NAME.PCX", 1},
      {"End before Home", {kLeft}, kHome, kEnd, 0, "NAME.PCX", "NAME.PCX", 8},
      {"Home before Delete", {}, kDelete, kHome, 0, "NAME.PCX", "NAME.PCX", 0},
      {"Delete before Backspace", {kLeft}, kBackspace, kDelete, 0, "NAME.PC", "NAME.PC", 7},
      {"Left at the start gives way to Right", {kHome}, kLeft, kRight, 0, "NAME.PCX", "NAME.PCX", 1},
      {"Enter drops a waiting character", {}, kZ, kEnter, 0, "NAME.PCX", "NAME.PCX", 8},
      {"Backspace before a waiting character", {}, kZ, kBackspace, 0, "NAME.PC", "NAME.PCZ", 8},
      {"Backspace at the start gives way to a waiting character", {kHome}, kZ, kBackspace, 0, "ZNAME.PCX", "ZNAME.PCX", 1},
  };
  for (const auto& k : cases) {
    ClearFrame();
    Propose("NAME.PCX", 12);
    std::uint64_t t = pc::testing::NowMs() + 10;
    for (PcKey key : k.before) {
      pc::testing::ScheduleTap(t, key, 40);
      t += 300;
    }
    const auto index = [](PcKey key) { return key & 0x7F; };
    pc::testing::ScheduleAction(t, [&] {
      // A character key is pressed in the same pass: it waits as typed.
      if (k.first == kZ) keyValue = static_cast<std::uint8_t>(index(kZ));
      else scan[index(k.first)] = 1;
      scan[index(k.second)] = 1;
    });
    std::string pass;
    pc::testing::ScheduleAction(t + 1, [&] {
      pass = Text();
      scan[index(k.first)] = 0;
      scan[index(k.second)] = 0;
    });
    pc::testing::ScheduleTap(t + 400, kEnter, 40);
    EXPECT_EQ(Run(), k.result) << k.what;
    EXPECT_EQ(pass, k.pass) << k.what;
    EXPECT_EQ(Text(), k.text) << k.what;
    EXPECT_EQ(Cursor(), k.cursor) << k.what;
    pc::delay(500);  // the Enter not needed goes by
  }
}

TEST_F(EditorTest, HeldLeftStepsEvery150Milliseconds) {
  Propose("ABCDE", 12);
  const std::uint64_t t0 = pc::testing::NowMs() + 10;
  pc::testing::ScheduleKey(t0, kLeft, true);
  pc::testing::ScheduleKey(t0 + 1500, kLeft, false);
  std::vector<int> seen;
  for (int step = 0; step < 8; ++step) {
    pc::testing::ScheduleAction(t0 + 75 + 150 * static_cast<std::uint64_t>(step),
                                [&] { seen.push_back(Cursor()); });
  }
  pc::testing::ScheduleTap(t0 + 1700, kEnter, 40);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(seen, (std::vector<int>{4, 3, 2, 1, 0, 0, 0, 0}));
  EXPECT_EQ(Text(), "ABCDE");
}

// Held Backspace removes a character every 120 ms; after Home or End the
// editor pauses 200 ms, so a key tapped and released within that is not seen.
TEST_F(EditorTest, EraseAndJumpPauses) {
  Propose("ABCDEFGHIJ", 12);
  std::uint64_t t0 = pc::testing::NowMs() + 10;
  pc::testing::ScheduleKey(t0, kBackspace, true);
  pc::testing::ScheduleKey(t0 + 500, kBackspace, false);  // at 0, 120, 240, 360, 480
  pc::testing::ScheduleTap(t0 + 700, kEnter, 40);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Text(), "ABCDE");

  t0 = pc::testing::NowMs() + 10;
  pc::testing::ScheduleTap(t0, kHome, 40);
  pc::testing::ScheduleTap(t0 + 160, kRight, 30);  // up again before the pause ends
  pc::testing::ScheduleTap(t0 + 400, kEnter, 40);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Cursor(), 0);

  // End, then a Left within the pause and one after it: one step back.
  Propose("ABCDE", 12);
  t0 = pc::testing::NowMs() + 10;
  pc::testing::ScheduleTap(t0, kHome, 40);
  pc::testing::ScheduleTap(t0 + 300, kEnd, 40);
  pc::testing::ScheduleTap(t0 + 300 + 160, kLeft, 30);
  pc::testing::ScheduleTap(t0 + 300 + 220, kLeft, 30);
  pc::testing::ScheduleTap(t0 + 800, kEnter, 40);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Cursor(), 4);
}

TEST_F(EditorTest, CharacterTypedWhileLeftIsHeldAtTheStartGoesInAtOnce) {
  Propose("NAME", 12);
  const std::uint64_t t0 = pc::testing::NowMs() + 10;
  pc::testing::ScheduleTap(t0, kHome, 40);
  pc::testing::ScheduleKey(t0 + 300, kLeft, true);
  pc::testing::ScheduleTap(t0 + 500, kZ, 40);
  std::string during;
  pc::testing::ScheduleAction(t0 + 520, [&] { during = Text(); });
  pc::testing::ScheduleKey(t0 + 1000, kLeft, false);
  pc::testing::ScheduleTap(t0 + 1200, kEnter, 40);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(during, "ZNAME");
  EXPECT_EQ(Text(), "ZNAME");
}

// No idle pause: the editor polls at every service point, so Enter ends it
// within the millisecond it goes down.
TEST_F(EditorTest, EnterEndsItAtOnce) {
  Propose("NAME", 12);
  for (const std::uint64_t after : {200, 201, 202, 203, 204}) {
    const std::uint64_t at = pc::testing::NowMs() + after;
    pc::testing::ScheduleTap(at, kEnter, 40);
    EXPECT_EQ(han.In(Buffer(), 12, kX0, kY0, kCharColor, kBackColor, kCur, 0), 0);
    EXPECT_LE(pc::testing::NowMs(), at + 1) << after;
    pc::delay(100);  // Enter goes up
  }
}

TEST_F(EditorTest, CursorBarLiesUnderItsCell) {
  Propose("ABC", 12);
  Type({});
  EXPECT_EQ(Run(), 0);
  for (int y = 105; y <= 110; ++y) {
    for (int x = 140; x <= 165; ++x) {
      const bool bar = x >= 149 && x <= 156 && (y == 107 || y == 108);
      EXPECT_EQ(At(x, y) == curColor, bar) << x << "," << y;
    }
  }
}

TEST_F(EditorTest, WithoutMemoryForItsCopyItCancelsAtOnce) {
  Propose("NAME.PCX", 12);
  pc::testing::FailAllocations(0);
  const std::uint64_t start = pc::testing::NowMs();
  EXPECT_EQ(han.In(Buffer(), 12, kX0, kY0, kCharColor, kBackColor, kCur, 0), -1);
  pc::testing::FailAllocations(-1);
  EXPECT_EQ(Text(), "NAME.PCX");
  EXPECT_EQ(pc::testing::NowMs(), start);
  EXPECT_EQ(std::count(Frame(), Frame() + pc::kFrameBytes, 0), pc::kFrameBytes) << "nothing drawn";
}

}  // namespace
}  // namespace han_test
