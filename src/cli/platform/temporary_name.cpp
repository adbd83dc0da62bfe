/*
 * Builds hidden temporary names and tries them one after another until the system's maker creates
 * a file. MakeTemporary draws a fresh name for each attempt, registers it through the maker before
 * the file is made, and takes the registration back when the name is taken or the making fails.
 * The random part comes from the system, or from a seeded generator when the system gives none.
 */
#include "cli/platform/temporary_name.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include "cli/platform/system_random.h"

namespace quolvex {

namespace {

constexpr std::size_t kLongestKept = 100;
constexpr std::size_t kRandom = 6;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// When the system gives no random bytes: a generator seeded with the
// clock and a counter of the process, so that threads and attempts differ.
void SeededBytes(unsigned char* into, std::size_t size) {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t state =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (counter.fetch_add(1) * 0x9e3779b97f4a7c15ULL) ^ reinterpret_cast<std::uintptr_t>(into);
  for (std::size_t k = 0; k < size; ++k) {  // splitmix64
    state += 0x9e3779b97f4a7c15ULL;
    std::uint64_t mixed = state;
    mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ULL;
    mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebULL;
    into[k] = static_cast<unsigned char>(mixed ^ (mixed >> 31));
  }
}

}  // namespace

std::string TemporaryName(const std::string& name, std::size_t longestName) {
  // The two dots and the random letters take 8 bytes: a longestName of 255 leaves room for 247, so
  // the cap of 100 decides.
  const std::size_t room = longestName > kRandom + 2 ? longestName - kRandom - 2 : 0;
  std::size_t kept = std::min({name.size(), kLongestKept, room});
  // name[kept] is the first byte dropped; with a three-byte character at bytes 99 to 101, kept
  // goes from 100 back to 99.
  while (kept > 0 && kept < name.size() &&
         (static_cast<unsigned char>(name[kept]) & 0xc0) == 0x80) {
    --kept;  // not inside a character
  }
  unsigned char random[kRandom] = {};
  if (!SystemRandom(random, sizeof random)) SeededBytes(random, sizeof random);
  std::string temporary;
  temporary.reserve(kept + kRandom + 2);
  temporary.append(".").append(name, 0, kept).append(".");
  for (const unsigned char byte : random) temporary += kLetters[byte % (sizeof kLetters - 1)];
  return temporary;
}

void MakeTemporary(const std::string& name, std::size_t longestName, TemporaryMaker& maker) {
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!maker.Register(TemporaryName(name, longestName))) {
      throw SystemFileError(FileAction::kCreate, EMFILE);
    }
    FileError failure;
    switch (maker.Make(failure)) {
      case TemporaryMaker::Made::kMade:
        // The registration stays in force, since the file now exists.
        return;
      case TemporaryMaker::Made::kTaken:
        maker.Unregister();
        continue;
      case TemporaryMaker::Made::kFailed:
        maker.Unregister();
        throw failure;
    }
  }
  throw SystemFileError(FileAction::kCreate, EEXIST);
}

}  // namespace quolvex
