// The interface colours on pictures that lack the colours searched for: the
// read-out's text must differ from its panel and the XOR box must change the
// picture, whatever the palette holds.
#include "platform/testing.h"
#include "app/app.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>

namespace hostile {
namespace {

using Rgb = std::array<int, 3>;

int Distance(const Rgb& a, const Rgb& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

Rgb DacEntry(int index) {
  std::int8_t r, g, b;
  Scr.GetRGB(static_cast<std::uint8_t>(index), &r, &g, &b);
  return {r, g, b};
}

constexpr int kAny = -1;
constexpr int kFarthest = -2;

struct Case {
  const char* what;
  std::function<Rgb(int)> colour;  // of each entry
  // The entries the searches must take; kAny where only the promise holds,
  // kFarthest for a text colour that fell on the panel's and was replaced.
  int panel, text1, text2;
  int box = kAny;  // the XOR box: c2 unless that is entry 0
};


TEST(InterfaceColours, TextDiffersFromItsPanelAndTheBoxShows) {
  const Rgb black{0, 0, 0};
  const Case cases[] = {
      {"all three present",
       [](int i) { return i == 200 ? Rgb{63, 63, 63} : i == 100 ? Rgb{63, 63, 0} : i == 50 ? Rgb{0, 0, 50} : Rgb{30, 0, 0}; },
       50, 100, 200, 200},
      {"near colours, white farthest from the panel",
       [](int i) { return i == 50 ? Rgb{10, 10, 45} : i == 100 ? Rgb{50, 50, 5} : i == 200 ? Rgb{63, 63, 63} : Rgb{30, 0, 0}; },
       50, 100, 200, 200},
      {"a light entry 0",
       [](int i) { return i == 0 ? Rgb{63, 63, 50} : i == 50 ? Rgb{10, 10, 45} : i == 200 ? Rgb{63, 63, 63} : Rgb{30, 0, 0}; },
       50, 0, 200, 200},
      {"red to blue, no white", [](int i) { return Rgb{63 - i / 4, 0, 20 + i / 8}; }, kAny, kAny, kAny},
      {"black with one white", [&](int i) { return i == 255 ? Rgb{63, 63, 63} : black; }, 0, 255, 255},
      {"one grey for white and the panel",
       [](int i) { return i == 7 ? Rgb{30, 30, 60} : Rgb{63, 0, 0}; }, 7, 0, kFarthest},
      {"one grey for yellow and the panel",
       [](int i) { return i == 3 ? Rgb{40, 40, 50} : Rgb{20, 63, 63}; }, 3, kFarthest, kAny},
      {"one grey for everything but red",
       [](int i) { return i == 3 ? Rgb{40, 40, 50} : Rgb{63, 0, 0}; }, 3, kFarthest, kFarthest},
      {"white at entry 0", [](int i) { return i == 0 ? Rgb{63, 63, 63} : Rgb{0, 0, 40}; }, 1, 0, 0},
      // Each wanted colour's only candidate at distance 99, just inside the
      // search's reach.
      {"white only at distance 99",
       [](int i) { return i == 5 ? Rgb{0, 0, 50} : i == 9 ? Rgb{31, 31, 31} : Rgb{0, 0, 0}; }, 5, 9, 9, 9},
      {"yellow only at distance 99",
       [](int i) { return i == 5 ? Rgb{0, 0, 50} : i == 9 ? Rgb{31, 31, 33} : Rgb{0, 0, 0}; }, 5, 9, 9, 9},
      // One step further, at 100, they are out of reach: entry 0 instead.
      {"white only at distance 100",
       [](int i) { return i == 5 ? Rgb{0, 0, 50} : i == 9 ? Rgb{31, 31, 30} : Rgb{0, 0, 0}; }, 5, 9, 0, 9},
      {"yellow only at distance 100",
       [](int i) { return i == 5 ? Rgb{0, 0, 50} : i == 9 ? Rgb{31, 31, 34} : Rgb{0, 0, 0}; }, 5, 0, 9, 9},
      {"dark blue only at distance 99", [](int i) { return i == 5 ? Rgb{0, 49, 0} : Rgb{63, 63, 63}; }, 5, 0, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::testing::Reset();
    Scr.SetMode(0x13);
    for (int i = 0; i < 256; ++i) {
      const Rgb rgb = c.colour(i);
      Scr.SetRGB(static_cast<std::uint8_t>(i), static_cast<std::int8_t>(rgb[0]),
                 static_cast<std::int8_t>(rgb[1]), static_cast<std::int8_t>(rgb[2]), 1);
    }
    app::SearchColors();
    const int panel = static_cast<std::uint8_t>(app::bar1);
    if (c.panel >= 0) {
      EXPECT_EQ(panel, c.panel);
    }
    int farthest = 0;
    for (int i = 0; i < 256; ++i) farthest = std::max(farthest, Distance(DacEntry(i), DacEntry(panel)));
    const int texts[2] = {static_cast<std::uint8_t>(app::c1), static_cast<std::uint8_t>(app::c2)};
    const int wanted[2] = {c.text1, c.text2};
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k == 0 ? "c1" : "c2");
      if (wanted[k] >= 0) {
        EXPECT_EQ(texts[k], wanted[k]);
      } else if (wanted[k] == kFarthest) {
        // Stands out from the panel as far as the palette allows.
        EXPECT_EQ(Distance(DacEntry(texts[k]), DacEntry(panel)), farthest);
      }
      EXPECT_NE(DacEntry(texts[k]), DacEntry(panel)) << "text visible on its panel";
    }
    EXPECT_NE(app::boxColor, 0) << "an XOR box of colour 0 changes nothing";
    if (c.box >= 0) {
      EXPECT_EQ(static_cast<std::uint8_t>(app::boxColor), c.box);
    }
  }
}

// A palette of one colour leaves no text colour to choose, but the box still
// shows: it inverts the index.
TEST(InterfaceColours, OneColourPaletteStillShowsTheBox) {
  pc::testing::Reset();
  Scr.SetMode(0x13);
  Scr.FillRGB(0, 256, 10, 10, 10, 1);
  app::SearchColors();
  EXPECT_NE(app::boxColor, 0);
  std::uint8_t pixel = 0x21;
  pixel ^= static_cast<std::uint8_t>(app::boxColor);
  EXPECT_NE(pixel, 0x21);
}

}  // namespace
}  // namespace hostile
