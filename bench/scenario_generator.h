// Deterministic generators of large well-formed scenarios for the benchmark.
// The same seed gives the same bytes on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quolvex::bench {

struct GeneratedScenario {
  std::string bytes;
  std::size_t instructions = 0;  // instructions the decode loop decodes, the end included
  std::size_t jumps = 0;         // jump lines that reach the output
};

// A realistic mix of about `targetBytes`: mostly message text, with images,
// sound, waits, variables, choice menus and jumps to instruction starts.
GeneratedScenario MakeRealisticMix(std::size_t targetBytes, std::uint64_t seed);

// `instructions` one-byte message controls among which `jumps` unconditional
// jumps are spread evenly, all to targets among the last thousand starts.
GeneratedScenario MakeJumpHeavy(std::size_t instructions, std::size_t jumps, std::uint64_t seed);

// `count` message texts as the mix writes them, without their 0x00.
std::vector<std::string> MakeMessageTexts(std::size_t count, std::uint64_t seed);

// A few hundred bytes: one of each common instruction.
GeneratedScenario MakeTiny();

// The largest output for its size: `lines` image lists of 255 items, each
// list repeating one name of `nameBytes` bytes, about 255 output bytes for
// every byte read.
GeneratedScenario MakeImageListBlowUp(std::size_t lines, std::size_t nameBytes);

}  // namespace quolvex::bench
