// The part of the background frame that Tab steps over: the picture just
// read, cut to the frame, or the whole cleared frame where nothing was read.
#include <gtest/gtest.h>

#include "app/app.h"

namespace {

TEST(NotePicture, TakesThePicturesSizeCutToTheFrame) {
  const struct {
    int width, height;  // as read
    int noted[2];
  } cases[] = {
      {320, 200, {320, 200}}, {1, 1, {1, 1}},        {128, 64, {128, 64}},   {321, 201, {320, 200}},
      {400, 50, {320, 50}},   {50, 999, {50, 200}},  {0, 0, {320, 200}},     {0, 50, {320, 200}},
      {50, 0, {320, 200}},    {-3, 40, {320, 200}},  {40, -3, {320, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    app::NotePicture(7, 7);
    app::NotePicture(c.width, c.height);
    EXPECT_EQ(app::pictureWidth, c.noted[0]);
    EXPECT_EQ(app::pictureHeight, c.noted[1]);
  }
}

}  // namespace
