// Assembles scenario bytes: a header, then instructions made of opcodes,
// value operands of any length field, 32-bit operands and strings. Shared by
// the tests, the fuzzer and the benchmark's generator, so it depends on
// nothing but the standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quolvex::testing {

class Scenario {
 public:
  // A header whose word is `headerWord`: the code starts at 4 * word + 99.
  explicit Scenario(std::uint32_t headerWord = 0)
      : bytes_(4 * static_cast<std::size_t>(headerWord) + 99, '\0') {
    Int32At(24, static_cast<std::int32_t>(headerWord));
    codeStart_ = bytes_.size();
  }

  Scenario& Byte(std::uint8_t b) {
    bytes_.push_back(static_cast<char>(b));
    return *this;
  }
  Scenario& Bytes(std::initializer_list<std::uint8_t> bs) {
    for (std::uint8_t b : bs) Byte(b);
    return *this;
  }
  // Raw bytes given as text, for Shift_JIS strings written with escapes.
  Scenario& Raw(std::string_view text) {
    bytes_.append(text);
    return *this;
  }
  // A zero-terminated string (a literal text operand).
  Scenario& Str(std::string_view text) {
    bytes_.append(text);
    return Byte(0);
  }
  // A value operand in its shortest encoding (negative numbers take five bytes).
  Scenario& Value(std::int32_t n) {
    return Packed(static_cast<std::uint32_t>(n), ShortestLength(n), false);
  }
  // A variable reference to variable `n`.
  Scenario& Var(std::int32_t n) {
    return Packed(static_cast<std::uint32_t>(n), ShortestLength(n), true);
  }
  // A value operand with an explicit length field 0 to 7.
  Scenario& ValueWithLength(std::uint32_t n, int length, bool variable = false) {
    return Packed(n, length, variable);
  }
  Scenario& Int32(std::int32_t n) {
    bytes_.append(4, '\0');
    Int32At(bytes_.size() - 4, n);
    return *this;
  }
  // Overwrites the four bytes at `at` (an offset from the image's start)
  // with `n`: a jump target known only once the code behind it is written.
  Scenario& Int32At(std::size_t at, std::int32_t n) {
    const auto u = static_cast<std::uint32_t>(n);
    for (std::size_t k = 0; k < 4; ++k) bytes_[at + k] = static_cast<char>((u >> (8 * k)) & 0xFF);
    return *this;
  }

  // The offset of the next byte relative to the code start: a jump target.
  std::int32_t Here() const { return static_cast<std::int32_t>(bytes_.size() - codeStart_); }
  std::size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }
  // The bytes behind the header: the instructions, to be spliced into
  // another scenario.
  std::string code() const { return bytes_.substr(codeStart_); }

 private:
  static int ShortestLength(std::int32_t n) {
    std::uint32_t rest = static_cast<std::uint32_t>(n) >> 4;
    int length = 1;
    while (rest != 0) {
      rest >>= 8;
      ++length;
    }
    return length;
  }
  Scenario& Packed(std::uint32_t n, int length, bool variable) {
    Byte(static_cast<std::uint8_t>((variable ? 0x80 : 0) | (length << 4) | (n & 0x0F)));
    std::uint32_t rest = n >> 4;
    for (int k = 1; k < length; ++k) {
      Byte(static_cast<std::uint8_t>(rest & 0xFF));
      rest >>= 8;
    }
    return *this;
  }

  std::string bytes_;
  std::size_t codeStart_;
};

// The bytes given, as a string: expected texts and raw images.
inline std::string Bytes(std::initializer_list<int> bs) {
  std::string s;
  for (int b : bs) s.push_back(static_cast<char>(b));
  return s;
}

// The jump that the block rule's first skip expects,
// "jump1 ( != v 2 n 0 and != b 1998 n 0 ) ", to offset 0.
inline Scenario& BlockRuleCheck(Scenario& s) {
  return s.Bytes({0x15, '(', 0x3a})
      .Value(2)
      .Value(0)
      .Byte('&')
      .Byte(0x36)
      .Value(1998)
      .Value(0)
      .Byte(')')
      .Int32(0);
}

// A short dialogue for the end-to-end tests: one hiragana, a jump back to
// it, the end. It converts to "\xb1\njump3 00000000\nend\n".
inline std::string Dialogue() {
  Scenario s;
  s.Byte(0xfe).Str("\x82\xa0");  // one hiragana
  s.Byte(0x1c).Int32(0);
  s.Byte(0x00);
  return s.bytes();
}

// One message line, "line", and the end: the smallest scenario that
// converts to a line of text ("line\nend\n").
inline std::string OneLine() {
  Scenario s;
  s.Byte(0xfe).Str("line").Byte(0x00);
  return s.bytes();
}

}  // namespace quolvex::testing
