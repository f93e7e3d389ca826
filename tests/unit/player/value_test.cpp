/*
 * Pins how script values turn into text, numbers, integers and booleans, and how they compare,
 * without a player or a movie. The tests call free functions on values built in place, so they
 * share no state and can run in any order. Special numbers get the closest look, since NaN,
 * infinity and negative zero are where these rules part from plain C++ conversions.
 */
#include "stage/player/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmora::player {
namespace {

// The sum 0.1 + 0.2 isn't exactly 0.3 in binary, so printing it as "0.3" relies on rounding to 15
// digits. Negative zero loses its sign.
TEST(NumberToString, PrintsAsThePlayerDoes) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {3, "3"},
      {-0.0, "0"},
      {0.1 + 0.2, "0.3"},
      {99.9, "99.9"},
      {1e21, "1e+21"},
      {1e-7, "1e-7"},
      {123456789012345.0, "123456789012345"},
      {2.5e-3, "0.0025"},
      {-42.75, "-42.75"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberToString(c.value), c.text) << c.text;
}

TEST(ToNumber, FollowsVersion7Rules) {
  const struct {
    Value value;
    double number;  // NaN where NaN is expected
  } cases[] = {
      {Value(), NAN},      {Value(Null{}), NAN},   {Value(true), 1},      {Value(false), 0},
      {Value("12"), 12},   {Value(" 12 "), 12},    {Value("12abc"), NAN}, {Value(""), NAN},
      {Value("0x1A"), 26}, {Value("-2.5e1"), -25}, {Value("inf"), NAN},   {Value("1e3"), 1000},
  };
  for (const auto& c : cases) {
    const double n = ToNumber(c.value);
    // NaN is equal to nothing, itself included, so EXPECT_EQ could not check these rows.
    if (std::isnan(c.number)) {
      EXPECT_TRUE(std::isnan(n)) << ToString(c.value);
    } else {
      EXPECT_EQ(n, c.number) << ToString(c.value);
    }
  }
}

TEST(ToInteger, TruncatesTowardZero) {
  EXPECT_EQ(ToInteger(99.9), 99);
  EXPECT_EQ(ToInteger(-99.9), -99);
  EXPECT_EQ(ToInteger(NAN), 0);
  EXPECT_EQ(ToInteger(std::numeric_limits<double>::infinity()), 0);
  // The number wraps modulo 2^32: 4294967297 is 2^32 + 1, which leaves 1.
  EXPECT_EQ(ToInt32(4294967297.0), 1);
  EXPECT_EQ(ToInt32(-1.0), -1);
}

TEST(Equality, LooseAndStrict) {
  EXPECT_TRUE(LooseEquals(Value(), Value(Null{})));
  EXPECT_FALSE(StrictEquals(Value(), Value(Null{})));
  EXPECT_TRUE(LooseEquals(Value("1"), Value(1)));
  EXPECT_FALSE(StrictEquals(Value("1"), Value(1)));
  EXPECT_TRUE(LooseEquals(Value(true), Value(1)));
  // Undefined equals null loosely, but it isn't converted to 0 for a comparison with a number.
  EXPECT_FALSE(LooseEquals(Value(0), Value()));
  EXPECT_FALSE(LooseEquals(Value(NAN), Value(NAN)));
  EXPECT_FALSE(StrictEquals(Value(NAN), Value(NAN)));
  EXPECT_TRUE(StrictEquals(Value("a"), Value("a")));
}

TEST(ToBoolean, StringsAreTrueWhenNotEmpty) {
  // A string's content isn't read as a number here, so "0" is true.
  EXPECT_TRUE(ToBoolean(Value("0")));
  EXPECT_FALSE(ToBoolean(Value("")));
  EXPECT_FALSE(ToBoolean(Value(NAN)));
  EXPECT_FALSE(ToBoolean(Value()));
  EXPECT_TRUE(ToBoolean(Value(-1)));
}

}  // namespace
}  // namespace velmora::player
