// Reading a listing off a finished conversion's address map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/output/address_map.h"

namespace quolvex {

struct ListedEntry {
  std::int32_t imageOffset;
  std::uint32_t outputOffset;
  std::uint8_t opcode;
  std::size_t textSize;
};

std::vector<ListedEntry> ListInstructions(const std::vector<AddressEntry>& entries,
                                          std::string_view image, std::size_t scriptSize);

}  // namespace quolvex
