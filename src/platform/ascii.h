// ASCII letter case, the one rule the program compares names by: a to z become A to Z and every
// other byte stays as it is, so that the bytes of a DOS code page (and of UTF-8) compare as they
// stand whatever the locale.
#ifndef FRQTALLY_PLATFORM_ASCII_H_
#define FRQTALLY_PLATFORM_ASCII_H_

#include <string>
#include <string_view>

namespace frq {

// `c` upper-cased: a to z become A to Z; every other byte is returned as it is.
inline char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Upper-cases `text` in place, keeping its buffer.
inline void UpperCaseInPlace(std::string& text) {
  for (char& c : text) c = AsciiUpper(c);
}

// `text` upper-cased.
inline std::string UpperCase(std::string_view text) {
  std::string upper(text);
  UpperCaseInPlace(upper);
  return upper;
}

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_ASCII_H_
