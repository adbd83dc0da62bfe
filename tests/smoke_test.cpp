/*
 * Converts 100 zero bytes and expects one end line, status 0.
 */
#include <gtest/gtest.h>
#include "quolvex.h"
TEST(Smoke, End) {
  std::string img(99, '\0');
  img.push_back('\0');
  auto r = quolvex::ConvertScenario(img, "x.txt");
  EXPECT_EQ(r.script, "end\n");
  EXPECT_EQ(r.status, 0);
}
