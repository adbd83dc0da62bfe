// The decode loop: from the code start, every instruction in file order,
// each judged by the sequence filters, to the end instruction.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/decoder/sequence_filters.h"
#include "core/instructions/decoding.h"
#include "core/output/script_writer.h"
#include "core/reader/image.h"

namespace quolvex {

// Told of every instruction whose opcode has been read: the listing.
class InstructionObserver {
 public:
  virtual void InstructionRead(std::int32_t imageOffset, std::uint8_t opcode) = 0;

 protected:
  ~InstructionObserver() = default;
};

class Decoder {
 public:
  Decoder(Image& image, ScriptWriter& script) : decoding_(image, script) {}

  // When set, the offset decoded up to is stored in `progress` every few
  // thousand instructions.
  void ReportProgressTo(std::atomic<std::int64_t>* progress) { progress_ = progress; }
  void TellOf(InstructionObserver* observer) { observer_ = observer; }

  // Reads the code start from the header, then decodes up to the filter
  // step that follows the end instruction; a sequence under way then
  // finishes first.
  void Run();

  // The start offset of the instruction being decoded, or of the last one.
  std::int32_t instructionStart() const { return instructionStart_; }

 private:
  // Decodes exactly one instruction at the cursor: records its address-map
  // entry, reads its opcode and runs its handler. Returns the opcode.
  inline std::uint8_t DecodeInstruction();

  Decoding decoding_;
  SequenceFilters filters_;
  std::int32_t instructionStart_ = 0;
  std::atomic<std::int64_t>* progress_ = nullptr;
  InstructionObserver* observer_ = nullptr;
};

}  // namespace quolvex
