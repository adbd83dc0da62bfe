// Reading a listing row's text back: the escaping undone, character by
// character as it was made.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quolvex::testing {

// Turns escaped text back into bytes in one left-to-right pass. Two-byte characters are matched
// before backslashes, so in 83 5C the 5C stays text and starts no escape.
inline bool IsListingLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
}
inline bool IsListingSecondByte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7e) || (b >= 0x80 && b <= 0xfc);
}

inline std::string UnescapeListingText(std::string_view text) {
  std::string bytes;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto b = static_cast<unsigned char>(text[k]);
    if (IsListingLeadByte(b) && k + 1 < text.size() &&
        IsListingSecondByte(static_cast<unsigned char>(text[k + 1]))) {
      bytes.append(text.substr(k, 2));
      ++k;
    } else if (b == '\\' && k + 1 < text.size() && text[k + 1] == 'x' && k + 3 < text.size()) {
      // `\x41` gives the byte 41; the 3 and the loop's own step pass all four characters.
      bytes.push_back(
          static_cast<char>(std::stoi(std::string(text.substr(k + 2, 2)), nullptr, 16)));
      k += 3;
    } else if (b == '\\' && k + 1 < text.size()) {
      // Any escaped character but `n` stands for itself, so a doubled backslash gives one.
      bytes.push_back(text[++k] == 'n' ? '\n' : text[k]);
    } else {
      bytes.push_back(text[k]);
    }
  }
  return bytes;
}

}  // namespace quolvex::testing
