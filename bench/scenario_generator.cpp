#include "scenario_generator.h"

#include <string_view>
#include <vector>

#include "tests/support/scenario_builder.h"

namespace quolvex::bench {
namespace {

// splitmix64: tiny, fast and fully specified, unlike the standard
// distributions, so the scenarios do not depend on the library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
  std::uint32_t Between(std::uint32_t low, std::uint32_t high) {
    return low + Below(high - low + 1);
  }
  bool Percent(std::uint32_t p) { return Below(100) < p; }

 private:
  std::uint64_t state_;
};

// Writes instructions with the tests' scenario builder and remembers where
// each one starts, so that jump targets can be chosen among real
// instruction starts once all are written.
class Writer {
 public:
  explicit Writer(std::uint32_t headerWord) : scenario_(headerWord) {}

  void Start() { starts_.push_back(scenario_.Here()); }
  void Byte(std::uint8_t b) { scenario_.Byte(b); }
  void Raw(std::string_view text) { scenario_.Raw(text); }
  void Str(std::string_view text) { scenario_.Str(text); }
  // A value operand in its shortest encoding; `variable` makes it a reference.
  void Value(std::uint32_t n, bool variable = false) {
    const auto value = static_cast<std::int32_t>(n);
    if (variable) {
      scenario_.Var(value);
    } else {
      scenario_.Value(value);
    }
  }
  // A 32-bit jump target, filled in by Int32At.
  void Target() {
    targets_.push_back(scenario_.size());
    scenario_.Int32(0);
  }
  void Int32At(std::size_t at, std::int32_t n) { scenario_.Int32At(at, n); }

  std::size_t size() const { return scenario_.size(); }
  const std::vector<std::int32_t>& starts() const { return starts_; }
  const std::vector<std::size_t>& targets() const { return targets_; }

  GeneratedScenario Finish() {
    GeneratedScenario result;
    result.instructions = starts_.size();
    result.jumps = targets_.size();
    result.bytes = scenario_.bytes();
    return result;
  }

 private:
  quolvex::testing::Scenario scenario_;
  std::vector<std::int32_t> starts_;
  std::vector<std::size_t> targets_;
};

// One Shift_JIS character of message text, of the kinds that the character
// conversion treats differently.
void MessageChar(Writer& w, Random& r) {
  const std::uint32_t kind = r.Below(100);
  if (kind < 50) {  // hiragana, small and voiced ones included
    w.Byte(0x82);
    w.Byte(static_cast<std::uint8_t>(r.Between(0x9F, 0xF1)));
  } else if (kind < 75) {  // kanji
    w.Byte(static_cast<std::uint8_t>(r.Between(0x88, 0x9F)));
    const std::uint32_t trail = r.Between(0x40, 0xFB);
    w.Byte(static_cast<std::uint8_t>(trail >= 0x7F ? trail + 1 : trail));
  } else if (kind < 84) {  // ideographic comma and full stop, brackets
    static constexpr std::uint8_t kPunctuation[] = {0x41, 0x42, 0x75, 0x76, 0x48, 0x49};
    w.Byte(0x81);
    w.Byte(kPunctuation[r.Below(sizeof kPunctuation)]);
  } else if (kind < 92) {  // ASCII or half-width katakana: shifts the grid
    static constexpr std::string_view kSingles = "ABCxyz019 !?.\xB1\xB2\xDD";
    w.Byte(static_cast<std::uint8_t>(kSingles[r.Below(kSingles.size())]));
  } else if (kind < 97) {  // the name placeholders
    w.Raw(r.Percent(50) ? "\x81\x96\x82\x60" : "\x81\x96\x82\x61");
  } else {  // a full-width asterisk that is no placeholder
    w.Raw("\x81\x96\x82\x50");
  }
}

void MessageText(Writer& w, Random& r, std::uint32_t shortest, std::uint32_t longest) {
  if (r.Percent(5)) w.Raw("\x81\x79\x81\x7A");  // the leading bracket pair
  const std::uint32_t count = r.Between(shortest, longest);
  for (std::uint32_t k = 0; k < count; ++k) MessageChar(w, r);
  w.Byte(0);
}

void Name(Writer& w, Random& r, std::string_view prefix) {
  std::string name(prefix);
  name += static_cast<char>('0' + r.Below(10));
  name += static_cast<char>('0' + r.Below(10));
  name += static_cast<char>('0' + r.Below(10));
  w.Str(name);
}

// A variable number that no sequence filter drops (not 0, nor 10 or 11 and
// the numbers they begin).
std::uint32_t PlainVariable(Random& r) { return r.Between(20, 99); }

void Message(Writer& w, Random& r) {
  w.Start();
  w.Byte(0xFE);
  MessageText(w, r, 8, 40);
}

void Instruction(Writer& w, Random& r, bool jumpsLeft) {
  const std::uint32_t kind = r.Below(1000);
  if (kind < 520) return Message(w, r);
  w.Start();
  if (kind < 640) {  // message controls
    w.Byte(r.Percent(70) ? 0x01 : 0x03);
  } else if (kind < 670) {
    w.Byte(0x02);
    w.Byte(0x01);
  } else if (kind < 730) {  // img1, a few with the name that is rewritten
    w.Byte(0x0B);
    w.Byte(0x01);
    if (r.Percent(1)) {
      w.Str("?");
    } else {
      Name(w, r, "BG");
    }
    w.Value(r.Below(40));
  } else if (kind < 745) {  // img2
    w.Byte(0x0B);
    w.Byte(0x10);
    Name(w, r, "CG");
    w.Value(r.Below(4));
  } else if (kind < 765) {  // bgm
    w.Byte(0x0E);
    w.Byte(0x01);
    Name(w, r, "BGM");
  } else if (kind < 795) {  // wav
    w.Byte(0x0E);
    w.Byte(0x30);
    Name(w, r, "SE");
  } else if (kind < 860) {  // waits
    w.Byte(0x19);
    w.Byte(0x01);
    w.Value(r.Between(10, 3000));
  } else if (kind < 950) {  // variables, a few with a variable reference
    static constexpr std::uint8_t kOps[] = {0x3B, 0x3C, 0x3D, 0x40, 0x49, 0x4A};
    w.Byte(kOps[r.Below(sizeof kOps)]);
    w.Value(PlainVariable(r), r.Percent(3));
    w.Value(r.Below(5000));
  } else if (kind < 960) {  // a choice menu of two to four options
    w.Byte(0x58);
    w.Byte(0x01);
    const std::uint32_t options = r.Between(2, 4);
    w.Value(options);
    w.Byte(0x22);
    w.Byte(0x00);
    for (std::uint32_t k = 0; k < options; ++k) {
      w.Byte(0xFE);
      MessageText(w, r, 3, 12);
      w.Byte(0x00);
    }
    w.Byte(0x23);
  } else if (kind < 962 && jumpsLeft) {  // unconditional jump
    w.Byte(0x1C);
    w.Target();
  } else if (kind < 964 && jumpsLeft) {  // conditional jump on a variable
    w.Byte(0x15);
    w.Byte(0x28);
    w.Byte(r.Percent(50) ? 0x3B : 0x44);
    w.Value(PlainVariable(r));
    w.Value(r.Below(100));
    w.Byte(0x29);
    w.Target();
  } else {  // wait, the commonest fill
    w.Byte(0x19);
    w.Byte(0x01);
    w.Value(r.Between(10, 3000));
  }
}

}  // namespace

GeneratedScenario MakeRealisticMix(std::size_t targetBytes, std::uint64_t seed) {
  constexpr std::size_t kMostJumps = 9000;  // the fix-up list holds 10,000
  Random r(seed);
  Writer w(10);
  while (w.size() < targetBytes) Instruction(w, r, w.targets().size() < kMostJumps);
  w.Start();
  w.Byte(0x00);
  const auto count = static_cast<std::uint32_t>(w.starts().size());
  for (std::size_t at : w.targets()) w.Int32At(at, w.starts()[r.Below(count)]);
  return w.Finish();
}

GeneratedScenario MakeJumpHeavy(std::size_t instructions, std::size_t jumps, std::uint64_t seed) {
  constexpr std::uint32_t kTargetWindow = 1000;
  Random r(seed);
  Writer w(10);
  const std::size_t every = instructions / (jumps + 1);
  std::size_t written = 0;
  for (std::size_t k = 1; k < instructions; ++k) {  // the end instruction is the last
    w.Start();
    if (written < jumps && k % every == 0) {
      w.Byte(0x1C);
      w.Target();
      ++written;
    } else {
      w.Byte(0x01);
    }
  }
  w.Start();
  w.Byte(0x00);
  const auto count = static_cast<std::uint32_t>(w.starts().size());
  for (std::size_t at : w.targets()) w.Int32At(at, w.starts()[count - 1 - r.Below(kTargetWindow)]);
  return w.Finish();
}

std::vector<std::string> MakeMessageTexts(std::size_t count, std::uint64_t seed) {
  Random r(seed);
  std::vector<std::string> texts;
  for (std::size_t k = 0; k < count; ++k) {
    Writer w(0);
    const std::size_t from = w.size();
    MessageText(w, r, 8, 40);
    GeneratedScenario s = w.Finish();
    texts.push_back(s.bytes.substr(from, s.bytes.size() - from - 1));
  }
  return texts;
}

GeneratedScenario MakeTiny() {
  Random r(3);
  Writer w(0);
  for (int k = 0; k < 4; ++k) {
    Message(w, r);
    w.Start();
    w.Byte(0x01);
  }
  w.Start();
  w.Raw("\x0B\x01");
  w.Str("BG001");
  w.Value(1);
  w.Start();
  w.Raw("\x0E\x01");
  w.Str("BGM01");
  w.Start();
  w.Raw("\x19\x01");
  w.Value(500);
  w.Start();
  w.Byte(0x1C);
  w.Target();
  w.Start();
  w.Byte(0x00);
  w.Int32At(w.targets()[0], w.starts()[0]);
  return w.Finish();
}

GeneratedScenario MakeImageListBlowUp(std::size_t lines, std::size_t nameBytes) {
  constexpr std::uint8_t kItems = 255;
  Writer w(0);
  for (std::size_t line = 0; line < lines; ++line) {
    w.Start();
    w.Raw("\x0B\x22");
    w.Byte(kItems);
    w.Str("HD");
    w.Value(0);
    // The first item names the image; the others, with no name of their
    // own, repeat it.
    w.Byte(1);
    w.Str(std::string(nameBytes, static_cast<char>('A' + line % 26)));
    for (int k = 1; k < kItems; ++k) {
      w.Byte(1);
      w.Byte(0);
    }
  }
  w.Start();
  w.Byte(0x00);
  return w.Finish();
}

}  // namespace quolvex::bench
