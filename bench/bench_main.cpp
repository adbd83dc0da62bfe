// The converter's benchmark. Linux only, like the rest of bench/.
//
//   quolvex_bench generate DIR             writes mix.scn, jumps.scn, tiny.scn, blowup.scn
//   quolvex_bench inprocess                scenario 1 and the fix-up pass of 2, in-process
//   quolvex_bench process QUOLVEX COPY DIR all four through the binaries
//   quolvex_bench game DIR                 the whole game of 500 files, for bench/batch.sh
//   quolvex_bench kinds                    the cost of each common instruction alone
//   quolvex_bench tables                   the address map against a plain sorted vector
//   quolvex_bench text                     the character conversion alone, each variant
//
// The process mode holds nothing big itself: a child's ru_maxrss starts from
// the spawning process's resident size.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/decoder/decoder.h"
#include "core/output/address_map.h"
#include "core/output/script_writer.h"
#include "core/reader/char_conversion.h"
#include "core/reader/image.h"
#include "quolvex/convert.h"
#include "scenario_generator.h"
#include "tests/support/kana_table.h"
#include "tests/support/scenario_builder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr std::size_t kMixBytes = 64 * 1024 * 1024;
constexpr std::size_t kJumpHeavyInstructions = 5000000;
constexpr std::size_t kJumpHeavyJumps = 9999;
constexpr std::uint64_t kSeed = 20240601;
// About 8 MiB in, 2 GiB out.
constexpr std::size_t kBlowUpLines = 4;
constexpr std::size_t kBlowUpName = 2 * 1024 * 1024;

// A sink that only counts what it is given, standing for the output file.
class CountingSink final : public quolvex::ScriptSink {
 public:
  void Write(std::string_view bytes) override { bytes_ += bytes.size(); }
  bool Rewritable() const override { return true; }
  void Overwrite(std::uint64_t, std::string_view) override {}
  void Truncate(std::uint64_t size) override { bytes_ = size; }
  // It keeps no bytes: what it reads back is blanks, which is all the
  // timing needs.
  void ReadBack(std::uint64_t, char* into, std::size_t size) override {
    std::fill(into, into + size, ' ');
  }
  std::uint64_t bytes() const { return bytes_; }

 private:
  std::uint64_t bytes_ = 0;
};

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A size in KiB from /proc/self/status: "VmHWM:" the peak resident size
// since the last ResetPeakMemory, "VmRSS:" the resident size now.
long StatusKiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, key.size(), key) == 0) return std::atol(line.c_str() + key.size());
  }
  return -1;
}

long PeakMemoryKiB() { return StatusKiB("VmHWM:"); }

void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int Generate(const std::string& dir) {
  const struct {
    const char* name;
    quolvex::bench::GeneratedScenario scenario;
  } files[] = {
      {"mix", quolvex::bench::MakeRealisticMix(kMixBytes, kSeed)},
      {"jumps", quolvex::bench::MakeJumpHeavy(kJumpHeavyInstructions, kJumpHeavyJumps, kSeed)},
      {"tiny", quolvex::bench::MakeTiny()},
      {"blowup", quolvex::bench::MakeImageListBlowUp(kBlowUpLines, kBlowUpName)},
  };
  for (const auto& file : files) {
    WriteFile(dir + "/" + file.name + ".scn", file.scenario.bytes);
    std::ofstream(dir + "/" + file.name + ".instructions") << file.scenario.instructions << "\n";
    std::printf("%-6s %10zu bytes %9zu instructions %5zu jumps\n", file.name,
                file.scenario.bytes.size(), file.scenario.instructions, file.scenario.jumps);
  }
  return 0;
}

// A scenario decoded, its output held by the writer: the fix-up pass and
// the hand-over still to come.
struct Decoded {
  explicit Decoded(const std::string& bytes)
      : image(bytes), sink(false), script(sink, image.size(), quolvex::ConversionSettings()) {
    quolvex::Decoder(image, script).Run();
  }
  quolvex::Image image;
  quolvex::StringSink sink;
  quolvex::ScriptWriter script;
};

// Decodes once outside the clock to check that the scenario converts as the
// generator meant: no stop, every instruction decoded, every jump kept.
bool Check(const char* name, const quolvex::bench::GeneratedScenario& s) {
  const quolvex::ConvertedScript r = quolvex::ConvertScenario(s.bytes);
  const Decoded d(s.bytes);
  const auto instructions = static_cast<std::size_t>(d.script.addresses().instructionCount());
  const std::size_t jumps = d.script.jumps().size();
  if (!r.outcome.converted() || instructions != s.instructions || jumps != s.jumps) {
    std::fprintf(stderr, "%s: ending %d, %zu of %zu instructions, %zu of %zu jumps\n%s\n", name,
                 static_cast<int>(r.outcome.ending), instructions, s.instructions, jumps, s.jumps,
                 r.outcome.reason.c_str());
    return false;
  }
  return true;
}

// Times `convert` on the image `prepare` makes afresh before every run,
// outside the timing, and prints the best of five.
template <class Prepare, class Convert>
void TimeConversions(const char* title, const quolvex::bench::GeneratedScenario& mix,
                     Prepare prepare, Convert convert) {
  std::vector<double> times;
  std::size_t outSize = 0;
  long peak = 0;
  long before = 0;
  for (int run = 0; run < 5; ++run) {
    auto image = prepare();
    ResetPeakMemory();
    before = StatusKiB("VmRSS:");
    const auto t0 = Clock::now();
    const quolvex::ConvertedScript r = convert(std::move(image));
    times.push_back(Seconds(t0, Clock::now()));
    outSize = r.script.size();
    peak = std::max(peak, PeakMemoryKiB());
  }
  const double best = *std::min_element(times.begin(), times.end());
  const double inMiB = static_cast<double>(mix.bytes.size()) / kMiB;
  const double outMiB = static_cast<double>(outSize) / kMiB;
  std::printf("scenario 1, in-process, %s, best of %zu (median %.1f ms)\n", title, times.size(),
              Median(times) * 1e3);
  std::printf("  time %.1f ms  input %.1f MiB/s  %.2f M instructions/s  output %.1f MiB/s\n",
              best * 1e3, inMiB / best, static_cast<double>(mix.instructions) / best / 1e6,
              outMiB / best);
  std::printf(
      "  input %.1f MiB  output %.1f MiB  peak %.1f MiB, of which %.1f resident before the run"
      " (the image and the bench)\n",
      inMiB, outMiB, static_cast<double>(peak) / 1024.0, static_cast<double>(before) / 1024.0);
}

int InProcess() {
  const auto mix = quolvex::bench::MakeRealisticMix(kMixBytes, kSeed);
  if (!Check("mix", mix)) return 1;
  TimeConversions(
      "ConvertScenario (output in fresh memory)", mix, [&] { return std::string_view(mix.bytes); },
      [](std::string_view image) { return quolvex::ConvertScenario(image); });
  // As the program does it: the output handed on in chunks.
  TimeConversions(
      "ConvertScenario into a sink (in chunks, as the program does)", mix,
      [&] { return std::string_view(mix.bytes); },
      [](std::string_view image) {
        CountingSink sink;
        quolvex::ConvertedScript r;
        r.outcome = quolvex::ConvertScenario(image, sink);
        r.script.resize(static_cast<std::size_t>(sink.bytes()));  // for the figures only
        return r;
      });

  const auto jumps = quolvex::bench::MakeJumpHeavy(kJumpHeavyInstructions, kJumpHeavyJumps, kSeed);
  if (!Check("jumps", jumps)) return 1;
  std::vector<double> decodes;
  std::vector<double> fixups;
  std::size_t instructions = 0;
  for (int run = 0; run < 20; ++run) {
    const auto d0 = Clock::now();
    Decoded d(jumps.bytes);
    decodes.push_back(Seconds(d0, Clock::now()));
    instructions = static_cast<std::size_t>(d.script.addresses().instructionCount());
    // The output is all in memory: the pass only looks up and writes digits.
    const auto t0 = Clock::now();
    d.script.Finish();
    fixups.push_back(Seconds(t0, Clock::now()));
  }
  const double decode = Median(decodes);
  std::printf("scenario 2, %zu instructions, %zu jumps: decode %.1f ms (%.2f M instructions/s)\n",
              instructions, jumps.jumps, decode * 1e3,
              static_cast<double>(instructions) / decode / 1e6);
  std::printf("  fix-up pass: first %.3f ms, best %.3f ms, median %.3f ms of %zu\n",
              fixups[0] * 1e3, *std::min_element(fixups.begin(), fixups.end()) * 1e3,
              Median(fixups) * 1e3, fixups.size());
  return 0;
}

// Scenarios of one instruction repeated a million times, converted as the
// program does it: what each kind costs on its own, framework included.
int Kinds() {
  using quolvex::testing::Scenario;
  const struct {
    const char* name;
    Scenario instruction;
  } kinds[] = {
      {"message control 0x01", Scenario().Byte(0x01)},
      {"wait", Scenario().Bytes({0x19, 0x01}).Value(90)},
      {"variable +=", Scenario().Byte(0x3C).Value(21).Value(26)},
      {"bgm", Scenario().Bytes({0x0E, 0x01}).Str("BGM12")},
      {"img1", Scenario().Bytes({0x0B, 0x01}).Str("BG123").Value(7)},
      {"message, 24 characters",
       Scenario().Byte(0xFE).Str(
           "\x82\xA0\x82\xA2\x88\x9F\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB"
           "\x82\xAD\x82\xAF\x82\xB1\x82\xB3\x82\xB5\x82\xB7\x82\xB9\x82\xBB"
           "\x82\xBD\x82\xBF\x82\xC2\x82\xC4\x82\xC6\x82\xC8\x82\xC9\x82\xCA")},
  };
  constexpr int kCopies = 1000000;
  for (const auto& kind : kinds) {
    const std::string code = kind.instruction.code();
    Scenario scenario;
    for (int k = 0; k < kCopies; ++k) scenario.Raw(code);
    const std::string& image = scenario.Byte(0x00).bytes();
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
      CountingSink sink;
      const auto t0 = Clock::now();
      const quolvex::Outcome end = quolvex::ConvertScenario(image, sink);
      times.push_back(Seconds(t0, Clock::now()));
      if (!end.converted()) {
        std::fprintf(stderr, "%s: %s\n", kind.name, end.reason.c_str());
        return 1;
      }
    }
    std::printf("%-24s %6.1f ns an instruction (best of %zu)\n", kind.name,
                *std::min_element(times.begin(), times.end()) * 1e9 / kCopies, times.size());
  }
  return 0;
}

// The address map against the plain alternative, a sorted vector of
// {image offset, output offset} searched by binary search: the entries of a
// real decode are replayed into each, and each looks up the decode's jump
// targets. Prints the best of five and the table's size.
void CompareTables(const char* name, const quolvex::bench::GeneratedScenario& s) {
  const Decoded d(s.bytes);
  const std::vector<quolvex::AddressEntry> entries = d.script.addresses().entries();
  const std::vector<quolvex::JumpFixup>& jumps = d.script.jumps();
  const auto imageSize = static_cast<std::int64_t>(s.bytes.size());

  std::vector<double> compact;
  std::vector<double> plain;
  std::size_t compactBytes = 0;
  std::size_t plainBytes = 0;
  std::uint64_t compactSum = 0;
  std::uint64_t plainSum = 0;
  for (int run = 0; run < 5; ++run) {
    compactSum = 0;
    plainSum = 0;
    auto t0 = Clock::now();
    {
      quolvex::AddressMap map(imageSize);
      for (const quolvex::AddressEntry& e : entries) {
        map.RecordInstruction(e.imageOffset, e.outputOffset);
      }
      for (const quolvex::JumpFixup& jump : jumps) {
        std::uint32_t offset = 0;
        if (map.Find(jump.target, offset)) compactSum += offset;
      }
      compact.push_back(Seconds(t0, Clock::now()));
      compactBytes = map.memoryBytes();
    }
    t0 = Clock::now();
    {
      std::vector<quolvex::AddressEntry> map;
      map.reserve(
          static_cast<std::size_t>(std::min<std::int64_t>(imageSize, quolvex::kMaxInstructions)));
      for (const quolvex::AddressEntry& e : entries) map.push_back(e);
      for (const quolvex::JumpFixup& jump : jumps) {
        const auto at = std::lower_bound(
            map.begin(), map.end(), jump.target,
            [](const quolvex::AddressEntry& e, std::int32_t t) { return e.imageOffset < t; });
        if (at != map.end() && at->imageOffset == jump.target) plainSum += at->outputOffset;
      }
      plain.push_back(Seconds(t0, Clock::now()));
      plainBytes = map.size() * sizeof(quolvex::AddressEntry);
    }
  }
  std::printf("%s: %zu entries, %zu jumps%s\n", name, entries.size(), jumps.size(),
              compactSum == plainSum ? "" : "  LOOKUPS DIFFER");
  std::printf("  compact blocks  best %7.2f ms  %7.1f MiB\n",
              *std::min_element(compact.begin(), compact.end()) * 1e3,
              static_cast<double>(compactBytes) / kMiB);
  std::printf("  sorted vector   best %7.2f ms  %7.1f MiB\n",
              *std::min_element(plain.begin(), plain.end()) * 1e3,
              static_cast<double>(plainBytes) / kMiB);
}

int Tables() {
  CompareTables("mix", quolvex::bench::MakeRealisticMix(kMixBytes, kSeed));
  CompareTables("jumps",
                quolvex::bench::MakeJumpHeavy(kJumpHeavyInstructions, kJumpHeavyJumps, kSeed));
  return 0;
}

// The character conversion alone, over the mix's kind of message texts,
// written one after another into one buffer.
void TimeTextConversion(const char* title, const std::vector<std::string>& texts, std::size_t bytes,
                        char* (*convert)(std::string_view, char*)) {
  std::vector<char> out(quolvex::MostConvertedBytes(bytes) + quolvex::kConversionSlack);
  char* end = out.data();
  std::vector<double> times;
  for (int run = 0; run < 7; ++run) {
    const auto t0 = Clock::now();
    end = out.data();
    for (const std::string& text : texts) end = convert(text, end);
    times.push_back(Seconds(t0, Clock::now()));
  }
  static std::string first;  // the first variant's output, which the others must match
  const std::string_view written(out.data(), static_cast<std::size_t>(end - out.data()));
  if (first.empty()) first = std::string(written);
  const double best = *std::min_element(times.begin(), times.end());
  std::printf("  %-30s best %7.2f ms  %6.1f ns a text  %7.1f MiB/s in%s\n", title, best * 1e3,
              best * 1e9 / static_cast<double>(texts.size()),
              static_cast<double>(bytes) / kMiB / best, written == first ? "" : "  OUTPUT DIFFERS");
}

int Text() {
  const std::vector<std::string> texts = quolvex::bench::MakeMessageTexts(1000000, kSeed);
  std::size_t bytes = 0;
  for (const std::string& text : texts) bytes += text.size();
  std::printf("%zu message texts, %.1f MiB\n", texts.size(), static_cast<double>(bytes) / kMiB);
  TimeTextConversion("ConvertText", texts, bytes, quolvex::ConvertText);
  if (quolvex::HasSsse3()) {
    TimeTextConversion("sixteen-byte blocks (SSSE3)", texts, bytes, quolvex::ConvertTextSsse3);
  }
  TimeTextConversion("one character at a time", texts, bytes, quolvex::ConvertTextPlain);
  // As the decoder reads a literal: the search for its 0x00, then the
  // conversion, against the one pass that does both.
  std::string image;
  for (const std::string& text : texts) image.append(text).push_back('\0');
  const auto timeLiterals = [&](const char* title, auto convert) {
    std::vector<char> out(quolvex::MostConvertedBytes(image.size()) + quolvex::kConversionSlack);
    std::vector<double> times;
    for (int run = 0; run < 7; ++run) {
      const auto t0 = Clock::now();
      char* end = out.data();
      for (std::size_t at = 0; at < image.size();) {
        const quolvex::ConvertedCString converted =
            convert(std::string_view(image).substr(at), end);
        end = converted.end;
        at += converted.length + 1;
      }
      times.push_back(Seconds(t0, Clock::now()));
    }
    const double best = *std::min_element(times.begin(), times.end());
    std::printf("  %-30s best %7.2f ms  %6.1f ns a text\n", title, best * 1e3,
                best * 1e9 / static_cast<double>(texts.size()));
  };
  timeLiterals("memchr, then the conversion", [](std::string_view rest, char* out) {
    const std::size_t length = rest.find('\0');
    return quolvex::ConvertedCString{length, quolvex::ConvertText(rest.substr(0, length), out)};
  });
  timeLiterals("one pass", quolvex::ConvertCString);
  return 0;
}

struct RunResult {
  double seconds;
  long maxrssKiB;
  int status;
};

RunResult Spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto t0 = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    std::perror(args[0]);
    std::exit(1);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  const double seconds = Seconds(t0, Clock::now());
  posix_spawn_file_actions_destroy(&actions);
  return {seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

long FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

struct Timing {
  double best;
  double median;
  double mean;
  long maxrssKiB;
};

Timing Summarise(const std::vector<RunResult>& runs) {
  std::vector<double> t;
  double sum = 0;
  long rss = 0;
  for (const RunResult& r : runs) {
    t.push_back(r.seconds);
    sum += r.seconds;
    rss = std::max(rss, r.maxrssKiB);
  }
  return {*std::min_element(t.begin(), t.end()), Median(t), sum / static_cast<double>(t.size()),
          rss};
}

// Runs the converter and the copy program on `name` in alternating batches
// and prints both and their ratio.
bool Compare(const std::string& quolvexBin, const std::string& copyBin, const std::string& dir,
             const std::string& name, int batches, int perBatch) {
  const std::string input = dir + "/" + name + ".scn";
  const std::string output = dir + "/" + name + ".dat";
  const std::string copyOut = dir + "/" + name + ".copy";
  std::vector<RunResult> conv;
  std::vector<RunResult> copy;
  Spawn({quolvexBin, input});  // warm the page cache and the files
  Spawn({copyBin, input, copyOut});
  for (int b = 0; b < batches; ++b) {
    for (int k = 0; k < perBatch; ++k) conv.push_back(Spawn({quolvexBin, input}));
    for (int k = 0; k < perBatch; ++k) copy.push_back(Spawn({copyBin, input, copyOut}));
  }
  for (const RunResult& r : conv) {
    if (r.status != 0) {
      std::fprintf(stderr, "%s: quolvex exited with %d\n", name.c_str(), r.status);
      return false;
    }
  }
  long instructions = 0;
  std::ifstream(dir + "/" + name + ".instructions") >> instructions;
  const double inMiB = static_cast<double>(FileSize(input)) / kMiB;
  const double outMiB = static_cast<double>(FileSize(output)) / kMiB;
  const Timing q = Summarise(conv);
  const Timing y = Summarise(copy);
  std::printf("%s: %.3f MiB in, %.3f MiB out, %ld instructions, %zu runs each\n", name.c_str(),
              inMiB, outMiB, instructions, conv.size());
  std::printf("  quolvex  best %9.3f ms  median %9.3f ms  mean %9.3f ms  peak %7.1f MiB\n",
              q.best * 1e3, q.median * 1e3, q.mean * 1e3, static_cast<double>(q.maxrssKiB) / 1024);
  std::printf("           input %.1f MiB/s  %.2f M instructions/s  output %.1f MiB/s (median)\n",
              inMiB / q.median, static_cast<double>(instructions) / q.median / 1e6,
              outMiB / q.median);
  std::printf("  copy     best %9.3f ms  median %9.3f ms  mean %9.3f ms  peak %7.1f MiB\n",
              y.best * 1e3, y.median * 1e3, y.mean * 1e3, static_cast<double>(y.maxrssKiB) / 1024);
  std::printf("  ratio quolvex/copy: median %.2f  mean %.2f  best %.2f\n", q.median / y.median,
              q.mean / y.mean, q.best / y.best);
  if (name == "mix") {
    std::printf("  memory budget input+output+16 MiB = %.1f MiB\n", inMiB + outMiB + 16);
  }
  return true;
}

// The folder of a program's path, with its '/'.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The mix against the streaming copy (1 MiB pieces), which pays none of the
// first-touch page faults of the copy that loads the whole file: paired runs,
// converter then copy, and the median of their ratios.
bool CompareStreamingCopy(const std::string& quolvexBin, const std::string& streamBin,
                          const std::string& dir, const std::string& name, int pairs) {
  const std::string input = dir + "/" + name + ".scn";
  const std::string copyOut = dir + "/" + name + ".stream";
  Spawn({quolvexBin, input});
  Spawn({streamBin, input, copyOut});
  std::vector<double> conv;
  std::vector<double> stream;
  std::vector<double> ratios;
  for (int k = 0; k < pairs; ++k) {
    const RunResult q = Spawn({quolvexBin, input});
    const RunResult y = Spawn({streamBin, input, copyOut});
    if (q.status != 0 || y.status != 0) {
      std::fprintf(stderr, "%s: exit statuses %d and %d\n", name.c_str(), q.status, y.status);
      return false;
    }
    conv.push_back(q.seconds);
    stream.push_back(y.seconds);
    ratios.push_back(q.seconds / y.seconds);
  }
  std::printf("%s against the streaming copy, %d pairs:\n", name.c_str(), pairs);
  std::printf("  quolvex median %9.3f ms  streaming copy median %9.3f ms  ratio median %.2f\n",
              Median(conv) * 1e3, Median(stream) * 1e3, Median(ratios));
  return true;
}

// A whole game: 500 scenario files of 20 to 300 KB, made deterministically,
// converted one process each, against copying them one process each with
// the copy program. Rounds alternate; prints the median round of each.
// Writes the game's files into `game`: their paths, and their size in all.
std::vector<std::string> MakeGame(const std::string& game, std::size_t& bytes) {
  constexpr int kFiles = 500;
  mkdir(game.c_str(), 0777);
  std::vector<std::string> inputs;
  bytes = 0;
  std::uint64_t sizes = kSeed;
  for (int k = 0; k < kFiles; ++k) {
    sizes = sizes * 6364136223846793005ull + 1442695040888963407ull;
    const std::size_t size = 20 * 1024 + (sizes >> 33) % (280 * 1024);
    char name[32];
    std::snprintf(name, sizeof name, "/SEEN%04d.TXT", k);
    inputs.push_back(game + name);
    const quolvex::bench::GeneratedScenario s = quolvex::bench::MakeRealisticMix(size, kSeed + k);
    WriteFile(inputs.back(), s.bytes);
    bytes += s.bytes.size();
  }
  return inputs;
}

bool WholeGame(const std::string& quolvexBin, const std::string& copyBin, const std::string& dir) {
  constexpr int kRounds = 5;
  std::size_t bytes = 0;
  const std::vector<std::string> inputs = MakeGame(dir + "/game", bytes);
  const int kFiles = static_cast<int>(inputs.size());
  const auto all = [&](bool convert) {
    const auto t0 = Clock::now();
    for (const std::string& input : inputs) {
      const RunResult r = convert
                              ? Spawn({quolvexBin, input})
                              : Spawn({copyBin, input, input.substr(0, input.size() - 4) + ".cpy"});
      if (r.status != 0) return -1.0;
    }
    return Seconds(t0, Clock::now());
  };
  all(true);  // the page cache and the output files
  all(false);
  std::vector<double> conv;
  std::vector<double> copy;
  for (int round = 0; round < kRounds; ++round) {
    conv.push_back(all(true));
    copy.push_back(all(false));
    if (conv.back() < 0 || copy.back() < 0) {
      std::fprintf(stderr, "whole game: a process failed\n");
      return false;
    }
  }
  std::printf("whole game: %d files, %.1f MiB, %d rounds\n", kFiles,
              static_cast<double>(bytes) / kMiB, kRounds);
  std::printf("  quolvex median %8.1f ms  copy median %8.1f ms  ratio %.2f\n", Median(conv) * 1e3,
              Median(copy) * 1e3, Median(conv) / Median(copy));
  return true;
}

int Process(const std::string& quolvexBin, const std::string& copyBin, const std::string& dir) {
  const bool ok =
      Compare(quolvexBin, copyBin, dir, "mix", 3, 3) &&
      Compare(quolvexBin, copyBin, dir, "jumps", 3, 3) &&
      Compare(quolvexBin, copyBin, dir, "tiny", 20, 100) &&
      Compare(quolvexBin, copyBin, dir, "blowup", 1, 2) &&
      CompareStreamingCopy(quolvexBin, FolderOf(copyBin) + "stream_copy", dir, "mix", 15) &&
      WholeGame(quolvexBin, copyBin, dir);
  std::remove((dir + "/blowup.dat").c_str());  // 2 GiB
  std::printf("runner's own peak before spawning: %.1f MiB (floor of every child peak)\n",
              static_cast<double>(PeakMemoryKiB()) / 1024);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "generate" && argc == 3) return Generate(argv[2]);
  if (mode == "game" && argc == 3) {
    std::size_t bytes = 0;
    const std::size_t files = MakeGame(argv[2], bytes).size();
    std::printf("game: %zu files, %.1f MiB\n", files, static_cast<double>(bytes) / kMiB);
    return 0;
  }
  if (mode == "inprocess" && argc == 2) return InProcess();
  if (mode == "process" && argc == 5) return Process(argv[2], argv[3], argv[4]);
  if (mode == "kinds" && argc == 2) return Kinds();
  if (mode == "tables" && argc == 2) return Tables();
  if (mode == "text" && argc == 2) return Text();
  std::fprintf(stderr,
               "usage: quolvex_bench generate DIR | game DIR | inprocess | process QUOLVEX COPY "
               "DIR | kinds | "
               "tables\n");
  return 2;
}
