// ASCII upper case: only a to z change, whatever stands next to them in the byte order.
#include "platform/ascii.h"

#include <gtest/gtest.h>

namespace frq {
namespace {

TEST(AsciiTest, OnlyTheLettersAToZAreRaised) {
  struct Case {
    std::string text, upper;
  } cases[] = {
      {"files.zip", "FILES.ZIP"},
      {"ALREADY UP", "ALREADY UP"},
      // The bytes on either side of each letter range.
      {"@AZ[`az{", "@AZ[`AZ{"},
      {"0123456789 -_.*?", "0123456789 -_.*?"},
      // Code-page and UTF-8 bytes stay as they are (0xE1 is a lower-case letter in Latin-1).
      {"\xE1\xA0\xFE\x82z", "\xE1\xA0\xFE\x82Z"},
      {std::string("a\0b", 3), std::string("A\0B", 3)},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UpperCase(c.text), c.upper);
    std::string in_place = c.text;
    UpperCaseInPlace(in_place);
    EXPECT_EQ(in_place, c.upper);
  }
}

}  // namespace
}  // namespace frq
