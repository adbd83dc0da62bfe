// Assembles scenario bytes for tests: a header, then instructions made of
// opcodes, value operands of any length field, 32-bit operands and strings.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "quolvex/convert.h"
#include "tests/support/conversion_run.h"

namespace quolvex::testing {

class Scenario {
 public:
  // A header whose word is `headerWord`: the code starts at 4 * word + 99.
  explicit Scenario(std::uint32_t headerWord = 0)
      : bytes_(4 * static_cast<std::size_t>(headerWord) + 99, '\0') {
    for (int k = 0; k < 4; ++k) bytes_[24 + k] = static_cast<char>((headerWord >> (8 * k)) & 0xFF);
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
    const auto u = static_cast<std::uint32_t>(n);
    for (int k = 0; k < 4; ++k) Byte(static_cast<std::uint8_t>(u >> (8 * k)));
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

// Converts `image` in-process under the name "scene.txt", and checks that
// streaming the output gives the very same script: in chunks of one byte,
// so that placeholders are patched both in text already handed on and in
// text still held and every image list line past its kept head is handed on
// before it is committed, and with a sink that cannot be rewritten, which
// gets the whole script at the end.
inline ConversionResult ConvertBothWays(std::string_view image) {
  ConversionResult result = RunConversion(image);
  for (const bool rewritable : {true, false}) {
    StringSink sink(rewritable);
    const ConversionResult streamed = RunConversion(image, "scene.txt", sink, 1);
    const char* const how = rewritable ? "in one-byte chunks" : "to a sink not rewritable";
    EXPECT_EQ(sink.script(), result.script) << how;
    EXPECT_EQ(streamed.stdoutText, result.stdoutText) << how;
    EXPECT_EQ(streamed.stderrText, result.stderrText) << how;
    EXPECT_EQ(streamed.status, result.status) << how;
  }
  return result;
}

inline ConversionResult Convert(const Scenario& scenario) {
  return ConvertBothWays(scenario.bytes());
}

}  // namespace quolvex::testing
