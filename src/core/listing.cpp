#include "core/listing.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace quolvex {

std::vector<ListedEntry> ListInstructions(const std::vector<AddressEntry>& entries,
                                          std::string_view image, std::size_t scriptSize) {
  constexpr std::uint32_t kSaturated = std::numeric_limits<std::uint32_t>::max();
  std::vector<ListedEntry> listed;
  listed.reserve(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const AddressEntry& entry = entries[k];
    // The entry recorded before an opcode fetch that found the end of the file.
    if (entry.imageOffset < 0 || static_cast<std::size_t>(entry.imageOffset) >= image.size()) {
      continue;
    }
    std::size_t textSize = 0;
    if (entry.outputOffset != kSaturated) {
      const std::size_t end = std::min<std::size_t>(
          k + 1 < entries.size() ? entries[k + 1].outputOffset : scriptSize, scriptSize);
      textSize = end > entry.outputOffset ? end - entry.outputOffset : 0;
    }
    listed.push_back({entry.imageOffset, entry.outputOffset,
                      static_cast<std::uint8_t>(image[static_cast<std::size_t>(entry.imageOffset)]),
                      textSize});
  }
  return listed;
}

}  // namespace quolvex
