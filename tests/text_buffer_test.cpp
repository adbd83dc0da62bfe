// The growable text buffer behind the output script and the text operands.
#include "core/output/text_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quolvex::testing {
namespace {

// Every way of adding bytes, mixed, through many growths, against a string
// built alongside.
TEST(TextBuffer, KeepsEveryByteThroughGrowth) {
  TextBuffer buffer;
  std::string expected;
  for (int round = 0; round < 3000; ++round) {
    const std::string piece(static_cast<std::size_t>(round % 97),
                            static_cast<char>('a' + round % 26));
    switch (round % 4) {
      case 0:
        buffer.append(piece);
        break;
      case 1: {
        char* room = buffer.Room(piece.size() + 5);
        piece.copy(room, piece.size());
        buffer.Extend(piece.size());
        break;
      }
      case 2: {
        char* room = buffer.Room(piece.size());
        buffer.End(room + piece.copy(room, piece.size()));
        break;
      }
      default:
        for (char ch : piece) buffer.push_back(ch);
    }
    expected += piece;
    if (round % 500 == 499) {  // cut back now and then
      buffer.Truncate(expected.size() / 2);
      expected.resize(expected.size() / 2);
    }
    ASSERT_EQ(buffer.size(), expected.size());
  }
  EXPECT_EQ(buffer.view(), expected);
  buffer.assign("new");
  EXPECT_EQ(buffer.view(), "new");
}

// Reserved capacity is used to the last byte without the text moving, so an
// output of about the reserved size never costs a copy and twice the memory.
TEST(TextBuffer, FillsWhatIsReservedWithoutMoving) {
  constexpr std::size_t kReserved = (std::size_t{3} << 20) + 7;
  TextBuffer buffer;
  buffer.Reserve(kReserved);
  buffer.push_back('x');
  const char* const start = buffer.view().data();
  const std::string chunk(1000, 'y');
  while (buffer.size() + chunk.size() <= kReserved) buffer.append(chunk);
  buffer.append(std::string(kReserved - buffer.size(), 'z'));
  EXPECT_EQ(buffer.size(), kReserved);
  EXPECT_EQ(buffer.view().data(), start);
  buffer.push_back('!');  // past the reservation it moves, keeping the text
  EXPECT_EQ(buffer.size(), kReserved + 1);
  EXPECT_EQ(buffer.view().substr(0, 2), "xy");
  EXPECT_EQ(buffer.view().substr(kReserved - 1), "z!");
}

}  // namespace
}  // namespace quolvex::testing
