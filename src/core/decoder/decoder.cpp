#include "core/decoder/decoder.h"

#include <array>
#include <cstdint>

#include "core/base/stops.h"
#include "core/instructions/handlers.h"

namespace quolvex {
namespace {

constexpr std::int32_t kHeaderWordOffset = 24;
constexpr std::uint32_t kHeaderBytesBeforeCode = 99;
constexpr std::uint8_t kEndOpcode = 0x00;
// Progress is told this often, in instructions: rarely enough to cost
// nothing, often enough for a line that changes several times a second.
constexpr unsigned kProgressInterval = 4096;

// Writes the line and nothing more: Run recognizes the end by the opcode, not by a signal from
// here.
void DecodeEnd(Decoding& d) {
  static constexpr Format kEnd = "end\n";
  d.script.Append(kEnd);
}

// The opcodes from `first` to `last` and the handler that decodes them.
struct OpcodeRow {
  std::uint8_t first;
  std::uint8_t last;
  Handler handler;
};

constexpr OpcodeRow kOpcodeRows[] = {
    {0x00, 0x00, DecodeEnd},
    {0x01, 0x01, DecodeMessageBreak},
    {0x02, 0x02, DecodeMessageClear},
    {0x03, 0x03, DecodeMessageBreak},
    {0x04, 0x04, DecodeMessageHide},
    {0x0b, 0x0b, DecodeImage},
    {0x0c, 0x0c, DecodeAnimation},
    {0x0e, 0x0e, DecodeSound},
    {0x13, 0x13, DecodeFade},
    {0x15, 0x15, DecodeConditionalJump},
    {0x16, 0x16, DecodeJumpByNumber},
    {0x17, 0x17, DecodeShake},
    {0x19, 0x19, DecodeWait},
    {0x1b, 0x1b, DecodeCall},
    {0x1c, 0x1c, DecodeJump},
    {0x20, 0x20, DecodeReturn},
    {0x31, 0x31, DecodeSkipped},
    {0x37, 0x37, DecodeAssignment},
    {0x39, 0x39, DecodeAssignment},
    {0x3b, 0x43, DecodeAssignment},
    {0x49, 0x51, DecodeAssignment},
    // Read as assignments, then rejected: no assignment has these opcodes.
    {0x56, 0x57, DecodeAssignment},
    {0x58, 0x58, DecodeChoice},
    {0x59, 0x59, DecodeStringVariable},
    {0x5b, 0x5b, DecodeVariableList},
    {0x5c, 0x5c, DecodeSetting},
    {0x60, 0x60, DecodeSystem},
    {0x63, 0x63, DecodeSkipped},
    {0x64, 0x64, DecodeSkippedCopy},
    {0x65, 0x65, DecodeEmptyInstruction},
    {0x67, 0x67, DecodeImageCopy},
    {0x68, 0x68, DecodeFlash},
    {0x6d, 0x6d, DecodeSkipped},
    {0x73, 0x73, DecodeSkipped},
    {0xfe, 0xff, DecodeMessageText},
};

constexpr bool RowsAreOrderedAndApart() {
  // Starts below every opcode, so that a first row at 0x00 passes. A row starting at 0x43 after
  // one that ends at 0x43 is refused.
  int previousLast = -1;
  for (const OpcodeRow& row : kOpcodeRows) {
    if (row.first > row.last || row.first <= previousLast) return false;
    previousLast = row.last;
  }
  return true;
}
static_assert(RowsAreOrderedAndApart(), "opcode rows overlap or are out of order");
static_assert(kOpcodeRows[0].first == kEndOpcode && kOpcodeRows[0].handler == DecodeEnd,
              "the decode loop ends after the end instruction's opcode");

// One entry per opcode byte; an empty entry is the error stop.
constexpr std::array<Handler, 256> kOpcodeTable = [] {
  std::array<Handler, 256> table{};
  for (const OpcodeRow& row : kOpcodeRows) {
    // The counter is an int because a byte would wrap from 0xff to 0x00, and the loop for the last
    // row would never end.
    for (int op = row.first; op <= row.last; ++op) {
      table[static_cast<std::size_t>(op)] = row.handler;
    }
  }
  return table;
}();

// The code start: 4 times the header word plus 99, modulo 2^32. It must
// name a byte of the image.
std::int32_t CodeStart(Image& image) {
  if (image.size() < kHeaderWordOffset + 4) StopWithError("the header is shorter than 28 bytes");
  image.cursor = kHeaderWordOffset;
  const auto word = static_cast<std::uint32_t>(image.ReadInt32());
  const auto start = static_cast<std::int32_t>(word * 4u + kHeaderBytesBeforeCode);
  if (start < 0 || start >= image.size()) {
    StopWithError("the code start %d lies outside the scenario", start);
  }
  return start;
}

}  // namespace

inline std::uint8_t Decoder::DecodeInstruction() {
  Image& image = decoding_.image;
  // Set first, so that a full address map reports this instruction.
  const std::int32_t start = image.cursor;
  instructionStart_ = start;
  decoding_.script.RecordInstruction(start);
  const std::uint8_t opcode = image.ReadByte();
  decoding_.opcode = opcode;
  if (observer_ != nullptr) observer_->InstructionRead(start, opcode);
  const Handler handler = kOpcodeTable[opcode];
  if (handler == nullptr) StopWithError("no instruction has opcode 0x%02x", opcode);
  handler(decoding_);
  return opcode;
}

void Decoder::Run() {
  Image& image = decoding_.image;
  ScriptWriter& script = decoding_.script;
  image.codeStart = CodeStart(image);
  image.cursor = image.codeStart;
  bool ended = false;
  unsigned untilProgress = kProgressInterval;
  do {
    ended = DecodeInstruction() == kEndOpcode || ended;
    if (filters_.Judge(script.lineHead()) == Verdict::kCommit) {
      script.Commit();
    } else {
      script.Discard();
    }
    if (--untilProgress == 0) {
      untilProgress = kProgressInterval;
      if (progress_ != nullptr) progress_->store(image.cursor, std::memory_order_relaxed);
    }
  } while (!ended || filters_.inSequence());
}

}  // namespace quolvex
