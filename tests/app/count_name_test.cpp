// Counting the save dialog's name on (Up) and back (Down).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app.h"

namespace {

struct Count {
  const char* name;
  const char* on;    // after one count on, null when refused
  const char* back;  // after one count back, null when refused
};

TEST(CountName, CountsTheNumberAtTheEndOfTheBaseName) {
  const Count counts[] = {
      {"A", "A1", nullptr},
      {"A9", "A10", "A8"},
      {"TILE99", "TILE100", "TILE98"},
      {"TILE07", "TILE08", "TILE06"},
      {"TILE10", "TILE11", "TILE9"},  // no leading zero: written plainly
      {"TILE010", "TILE011", "TILE009"},
      {"TILE09", "TILE10", "TILE08"},
      {"TILE1", "TILE2", "TILE0"},
      {"TILE0", "TILE1", nullptr},  // nothing below 0
      {"TILE00", "TILE01", nullptr},
      {"ABCDEFG9", nullptr, "ABCDEFG8"},  // ABCDEFG10 would outgrow 8 characters
      {"ABCDEFGH", nullptr, nullptr},
      {"12345678", "12345679", "12345677"},
      {"9", "10", "8"},  // a name that is all number
      {"0", "1", nullptr},
      {"99999999", nullptr, "99999998"},
      {"TILE07.PCX", "TILE08.PCX", "TILE06.PCX"},
      {"TILE99.PCX", "TILE100.PCX", "TILE98.PCX"},
      {"A.B.C", "A1.B.C", nullptr},  // the base name ends at the first dot
      {"V2.0", "V3.0", "V1.0"},
      {"ABCDEFG.PCX", "ABCDEFG1.PCX", nullptr},
      {"ABCDEFG9.PCX", nullptr, "ABCDEFG8.PCX"},
      {"ABCDEF9.PCXX", nullptr, "ABCDEF8.PCXX"},  // 13 bytes would not fit the field of 12
      {"", "1", nullptr},
      {".PCX", "1.PCX", nullptr},
  };
  for (const Count& c : counts) {
    for (const int by : {1, -1}) {
      SCOPED_TRACE(std::string(c.name) + (by > 0 ? " on" : " back"));
      char name[14] = {};
      std::strcpy(name, c.name);
      const char* want = by > 0 ? c.on : c.back;
      EXPECT_EQ(app::CountName(name, by, 12), want != nullptr);
      EXPECT_STREQ(name, want != nullptr ? want : c.name);
    }
  }
}

}  // namespace
