// The listing of a conversion: every decoded instruction, where it starts in
// the scenario, where its text begins in the output script, and that text.
// It is read off the conversion's own address map and output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert.h"
#include "core/output/address_map.h"

namespace quolvex {

struct ListedInstruction {
  std::int32_t imageOffset;    // start offset of the instruction in the scenario
  std::uint32_t outputOffset;  // output offset at which its text begins
  std::uint8_t opcode;
  std::size_t textSize;  // the bytes of the output script from `outputOffset` on that it left
};

struct Listing {
  ConversionResult result;
  std::vector<ListedInstruction> instructions;
};

// Converts `image` in memory as ConvertScenario does and lists, in decode
// order, every instruction whose opcode byte lies in the image. The texts of
// the listed instructions, joined, are `result.script`.
Listing ConvertAndList(std::string_view image, std::string_view inputName);

// The listing of the address map `entries` of a conversion of `image` whose
// committed output is `scriptSize` bytes long. The text of an entry runs
// from its output offset to the next entry's, the last one's to the end of
// the output. An entry of an opcode beyond the image is not listed, and an
// output offset saturated at 4 GiB has no text.
std::vector<ListedInstruction> ListInstructions(const std::vector<AddressEntry>& entries,
                                                std::string_view image, std::size_t scriptSize);

// Appends the row of `instruction`: "%08x %08u %02x" (start offset, output
// offset, opcode), then, if it has text, a tab and the text with each '\'
// written as "\\" and each line feed as "\n", then a line feed.
void AppendListingRow(std::string& out, const ListedInstruction& instruction,
                      std::string_view script);

}  // namespace quolvex
