// The texts of a file and of a run, from results made by hand: -q's held
// banner, --no-partial's words, the summary by reason and its replaced
// outputs, and names escaped for a terminal.
#include "cli/command/run_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/batch/replacements.h"
#include "cli/command/file_texts.h"
#include "cli/command/shown_names.h"

namespace quolvex {
namespace {

// A file's texts as they would go out, standard output's marked "out:"; an
// empty text prints nothing.
class Recorded final : public FileTexts {
 public:
  void Out(std::string_view text) override {
    // The mark goes on once per call, not once per line, so an expected string also fixes how the
    // texts are split into calls.
    if (!text.empty()) all += "out:" + std::string(text);
  }
  void Err(std::string_view text) override {
    if (!text.empty()) all += "err:" + std::string(text);
  }
  // Both streams append here, so a comparison also checks the order between standard output and
  // standard error.
  std::string all;
};

// Without an output the name is cut at its first dot: SEEN0001.TXT gives SEEN0001.dat. A dot in a
// folder name would cut there instead, so jobs with such folders must pass their output.
FileJob Job(const std::string& input, const std::string& output = "") {
  FileJob job;
  job.input = input;
  job.outputName = output.empty() ? input.substr(0, input.find('.')) + ".dat" : output;
  return job;
}

// A default Outcome stands for a conversion that ran to its end. It has to be set, because a
// result without one is how Failed describes a refused file.
FileResult Converted() {
  FileResult result;
  result.outcome = Outcome();
  result.left = FileResult::Left::kWhole;
  return result;
}

// Leaves a partial output unless the test changes left afterwards, and that alone adds a
// "partial:" line to a summary. The offset is expected as eight hex digits, 0x12 as 0x00000012.
FileResult ErrorStop(std::int32_t offset, const std::string& reason) {
  FileResult result;
  Outcome outcome;
  outcome.ending = Outcome::Ending::kErrorStop;
  outcome.offset = offset;
  outcome.reason = reason;
  result.outcome = outcome;
  result.left = FileResult::Left::kPartial;
  result.status = kRejected;
  return result;
}

// Differs from an error stop in its ending and status, and carries an expression in place of a
// reason. The fixed offset is what the summary shows as 0x00000040.
FileResult AssertionStop(const char* expression) {
  FileResult result;
  Outcome outcome;
  outcome.ending = Outcome::Ending::kAssertionStop;
  outcome.offset = 0x40;
  outcome.expression = expression;
  outcome.line = 76;
  result.outcome = outcome;
  result.left = FileResult::Left::kPartial;
  result.status = kAssertionFailed;
  return result;
}

// Builds two kinds of failure. A refused file never began, so it has a refusal and no outcome;
// otherwise the conversion itself ended well and only the file action failed. Neither leaves an
// output. For a refused file, kRead blames the input and any other action the output.
FileResult Failed(FileAction action, const std::string& path, const std::string& reason,
                  bool refused) {
  FileResult result = refused ? FileResult() : Converted();
  result.left = FileResult::Left::kNothing;
  if (refused) {
    result.outcome.reset();
    result.refusal =
        action == FileAction::kRead ? Refusal::kUnreadableInput : Refusal::kOutputRefused;
  }
  FileError error = OwnFileError(action, reason);
  error.path = path;
  result.error = error;
  result.status = kRejected;
  return result;
}

// Plays one file through a new report, so no held banner passes from one call to the next. A
// refused file skips Started and goes straight to Ended, which then has to give all of its texts.
std::string TextsOf(const FileJob& job, const FileResult& result, const TextStyle& style) {
  Recorded texts;
  FileReport report(texts, style);
  if (result.refusal == Refusal::kNone) report.Started(job);
  report.Ended(job, result);
  return texts.all;
}

// With -q a file that converts prints nothing; one that fails prints what
// it prints without -q, its banner first.
TEST(FileTexts, QuietHoldsTheBannerUntilTheFileFails) {
  TextStyle quiet;
  quiet.quiet = true;
  const FileJob job = Job("SEEN0001.TXT");
  EXPECT_EQ(TextsOf(job, Converted(), quiet), "");
  EXPECT_EQ(TextsOf(job, Converted(), TextStyle()), "out:quolvex ... SEEN0001.TXT\n");
  // One result for each way to fail: two stops inside the conversion, an output that failed after
  // it, and an input refused before Started.
  const FileResult failures[] = {
      ErrorStop(0x12, "no instruction has opcode 0x05"),
      AssertionStop("j < adrCnt"),
      Failed(FileAction::kWrite, "SEEN0001.dat", "No space left on device", false),
      Failed(FileAction::kRead, "SEEN0001.TXT", "No such file or directory", true),
  };
  for (const FileResult& result : failures) {
    EXPECT_EQ(TextsOf(job, result, quiet), TextsOf(job, result, TextStyle()));
  }
  // The loop would also pass if both styles printed nothing, so one failure is compared with its
  // full text. The banner comes first, although quiet held it back until Ended.
  EXPECT_EQ(
      TextsOf(job, failures[0], quiet),
      "out:quolvex ... SEEN0001.TXT\n"
      "err:quolvex: SEEN0001.TXT: error at offset 0x00000012: no instruction has opcode 0x05\n"
      "out:Error\n");
}

TEST(FileTexts, NoPartialSaysWhetherAPreviousOutputIsKept) {
  const FileJob job = Job("a.TXT");
  FileResult result = ErrorStop(0, "bad");
  // ErrorStop says a partial output stayed; here nothing may be left for the words about the
  // previous output to apply.
  result.left = FileResult::Left::kNothing;
  result.previousKept = true;
  result.previousExisted = true;
  EXPECT_NE(
      TextsOf(job, result, TextStyle()).find("err:quolvex: a.dat: the previous output is kept\n"),
      std::string::npos);
  // previousKept stays true, so this shows that it is not enough by itself: with no earlier file
  // there is nothing to call kept.
  result.previousExisted = false;
  const std::string none = TextsOf(job, result, TextStyle());
  EXPECT_NE(none.find("err:quolvex: a.dat: no output is left\n"), std::string::npos) << none;
  EXPECT_EQ(none.find("kept"), std::string::npos) << none;
}

// An empty replacedBy means that no output was replaced. It is taken by value so that it can be
// filled with one kNotReplaced for each job, matching the jobs by index.
std::string SummaryOf(const std::vector<FileJob>& jobs, const std::vector<FileResult>& results,
                      std::vector<std::size_t> replacedBy = {}) {
  if (replacedBy.empty()) replacedBy.assign(jobs.size(), kNotReplaced);
  return RunSummary(jobs, results, replacedBy);
}

// The damaged files' reasons come first, then the input's and the
// output's, each in the order of its first file; a reason of one file
// names it with where it happened, one of several counts them.
TEST(RunSummary, FailuresByReason) {
  std::vector<FileJob> jobs;
  std::vector<FileResult> results;
  // Adds to both vectors together, since a job and its result are matched by index.
  const auto add = [&](const std::string& input, const FileResult& result) {
    jobs.push_back(Job(input));
    results.push_back(result);
  };
  // Four inputs share this result, so its path stays empty; the summary is expected to group them
  // by action and reason.
  const FileResult full = Failed(FileAction::kWrite, "", "No space left on device", false);
  add("A.TXT", full);
  add("B.TXT", Converted());
  add("C.TXT", ErrorStop(0x12, "no instruction has opcode 0x05"));
  add("D.TXT", full);
  add("E.TXT", Failed(FileAction::kRead, "E.TXT", "No such file or directory", true));
  add("F.TXT", full);
  add("G.TXT", AssertionStop("j < adrCnt"));
  add("H.TXT", full);
  add("I.TXT", ErrorStop(0x30, "the header is shorter than 28 bytes"));
  add("J.TXT", ErrorStop(0x00, "the header is shorter than 28 bytes"));
  add("K.TXT", Failed(FileAction::kCreate, "K.dat", "Permission denied", true));
  // The stops would otherwise keep kPartial and add "partial:" lines. B.TXT is changed too and
  // still counts as converted, hence 10 failures among 11 files.
  for (FileResult& result : results) result.left = FileResult::Left::kNothing;
  // A.TXT failed first, yet its line comes after those of the damaged files. I.TXT and J.TXT
  // stopped at different offsets but share a reason, so their line gives no offset. Two names are
  // listed in full; of four, three are listed and "..." stands for the rest.
  EXPECT_EQ(SummaryOf(jobs, results),
            "quolvex: failed: C.TXT: error at offset 0x00000012: no instruction has opcode 0x05\n"
            "quolvex: failed: G.TXT: assertion failed at offset 0x00000040: j < adrCnt\n"
            "quolvex: 2 files: error: the header is shorter than 28 bytes (I.TXT, J.TXT)\n"
            "quolvex: failed: E.TXT: cannot read: No such file or directory\n"
            "quolvex: 4 files: cannot write: No space left on device (first: A.TXT, D.TXT, F.TXT, "
            "...)\n"
            "quolvex: failed: K.TXT: cannot create: Permission denied\n"
            "quolvex: 11 files, 10 failures\n");
}

// One line for each output replaced, each file named once: one file given
// many times, and three that share one output.
TEST(RunSummary, ReplacedOutputsOnceEach) {
  std::vector<FileJob> jobs;
  std::vector<FileResult> results;
  for (int k = 0; k < 200; ++k) {
    jobs.push_back(Job("same.TXT"));
    results.push_back(Converted());
  }
  jobs.push_back(Job("a/x.TXT", "out/x.dat"));
  jobs.push_back(Job("b/x.TXT", "out/x.dat"));
  jobs.push_back(Job("a/x.TXT", "out/x.dat"));
  jobs.push_back(Job("c/x.TXT", "out/x.dat"));
  results.insert(results.end(), 4, Converted());
  std::vector<std::size_t> replacedBy(jobs.size(), kNotReplaced);
  // Each earlier entry points straight at the last writer, not at the next one: 0 to 198 at 199,
  // and 200 to 202 at 203.
  for (std::size_t k = 0; k < 199; ++k) replacedBy[k] = 199;
  for (std::size_t k = 200; k < 203; ++k) replacedBy[k] = 203;
  // The 199 replaced entries of same.TXT make one line, worded differently because the replacing
  // file has the same name. In the second group a/x.TXT stands at 200 and 202 but is named once.
  EXPECT_EQ(SummaryOf(jobs, results, replacedBy),
            "quolvex: replaced: same.dat, the output of same.TXT, by that of its last conversion\n"
            "quolvex: replaced: out/x.dat, the output of a/x.TXT, b/x.TXT, by that of c/x.TXT\n"
            "quolvex: 204 files, 0 failures\n");
}

TEST(RunSummary, PartialOutputsThatStay) {
  const std::vector<FileJob> jobs = {Job("a.TXT"), Job("b.TXT")};
  // The error stop keeps its kPartial here, so a.TXT gets both a failure line and a partial line;
  // the whole output of b.TXT gets neither.
  const std::vector<FileResult> results = {ErrorStop(0, "bad"), Converted()};
  EXPECT_EQ(SummaryOf(jobs, results),
            "quolvex: failed: a.TXT: error at offset 0x00000000: bad\n"
            "quolvex: partial: a.dat holds what was converted of a.TXT before the stop\n"
            "quolvex: 2 files, 1 failure\n");
}

TEST(ShownNames, ControlsEscapedOnATerminalOnly) {
  NameStyle plain;
  NameStyle terminal;
  terminal.escaped = true;
  // Copied into utf8 below, so the two terminal styles differ only in how they treat bytes above
  // ASCII.
  NameStyle utf8 = terminal;
  utf8.utf8 = true;
  // Where the terminal is not known to read UTF-8, high bytes pass, as they may be parts of
  // characters in another encoding. On a UTF-8 terminal, invalid bytes and the C1 controls are
  // escaped. Some literals are split before "2J" because a hex escape in C++ takes in every hex
  // digit that follows, and 2 is one.
  struct Case {
    const char* name;
    const char* onTerminal;  // any terminal
    const char* onUtf8;      // a UTF-8 terminal
  } cases[] = {
      {"SEEN0001.TXT", "SEEN0001.TXT", "SEEN0001.TXT"},
      {"a\nb\tc\rd", "a\\nb\\tc\\x0dd", "a\\nb\\tc\\x0dd"},
      {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f", "\\x1b[31mred\\x7f"},
      {"dir\\file", "dir\\file", "dir\\file"},                       // a Windows separator
      {"\xe3\x81\x82.TXT", "\xe3\x81\x82.TXT", "\xe3\x81\x82.TXT"},  // valid UTF-8
      {"a\x9b"
       "2J",
       "a\x9b"
       "2J",
       "a\\x9b2J"},  // a raw C1 byte
      {"\xc2\x9b"
       "2J",
       "\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},                                     // C1 as UTF-8
      {"\xc2\xa0", "\xc2\xa0", "\xc2\xa0"},                 // no-break space
      {"\x82\xa0.TXT", "\x82\xa0.TXT", "\\x82\\xa0.TXT"},   // Shift_JIS
      {"\xe3\x81", "\xe3\x81", "\\xe3\\x81"},               // cut short
      {"\xc0\xaf", "\xc0\xaf", "\\xc0\\xaf"},               // overlong
      {"\xed\xa0\x80", "\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
  };
  for (const Case& k : cases) {
    EXPECT_EQ(ShownName(k.name, plain), k.name);
    EXPECT_EQ(ShownName(k.name, terminal), k.onTerminal) << k.name;
    EXPECT_EQ(ShownName(k.name, utf8), k.onUtf8) << k.name;
  }
  // The table holds C strings, which end at a zero byte, so this name is built with an explicit
  // length of 3.
  EXPECT_EQ(ShownName(std::string("n\0l", 3), terminal), "n\\x00l");
}

// The first variable that is neither null nor empty decides, even when it says no: LC_ALL "C" wins
// over a UTF-8 LANG. The encoding is accepted as "UTF-8" or "utf8", alone or after a locale name,
// and with a modifier such as "@cjk" behind it.
TEST(ShownNames, TheLocaleSaysWhetherTheTerminalReadsUtf8) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", true},
      {nullptr, nullptr, "C.utf8", true},
      {nullptr, "UTF-8", nullptr, true},
      {nullptr, nullptr, "ja_JP.eucJP", false},
      {"C", nullptr, "en_US.UTF-8", false},  // LC_ALL first
      {"", "ja_JP.UTF-8@cjk", "C", true},    // an empty one does not count
      {"POSIX", "", "", false},
      {nullptr, nullptr, nullptr, false},
  };
  for (const Case& k : cases) {
    // A null char pointer must not be streamed, so an unset variable is shown as "-".
    EXPECT_EQ(Utf8Locale(k.lcAll, k.lcCtype, k.lang), k.utf8)
        << (k.lcAll ? k.lcAll : "-") << " " << (k.lcCtype ? k.lcCtype : "-") << " "
        << (k.lang ? k.lang : "-");
  }
}

// On a terminal every name on standard error is escaped, standard output
// keeps the bytes; the summary and the progress line too.
TEST(ShownNames, StandardErrorOnlyOnATerminal) {
  TextStyle style;
  style.names.escaped = true;
  const FileJob job = Job("a\x1b]0;x\x07.TXT", "a\x1b]0;x\x07.dat");
  const FileResult damaged = ErrorStop(0, "bad");
  EXPECT_EQ(TextsOf(job, damaged, style),
            "out:quolvex ... a\x1b]0;x\x07.TXT\n"
            "err:quolvex: a\\x1b]0;x\\x07.TXT: error at offset 0x00000000: bad\n"
            "out:Error\n");
  // Here the failing name is the output's, which appears on both streams: escaped in the error
  // message, as raw bytes in the "err savefile" line.
  const FileResult unwritten = Failed(FileAction::kWrite, job.outputName, "Disk full", false);
  EXPECT_EQ(TextsOf(job, unwritten, style),
            "out:quolvex ... a\x1b]0;x\x07.TXT\n"
            "err:quolvex: a\\x1b]0;x\\x07.dat: cannot write: Disk full\n"
            "out:err savefile: a\x1b]0;x\x07.dat\n");
  // Both entries have the same name and reason, so they share one line that names the file once
  // and ends in "...".
  const std::string summary =
      RunSummary({job, job}, {damaged, damaged}, {kNotReplaced, kNotReplaced}, style.names);
  // Searching the whole text for the escape byte covers the lines about partial outputs as well.
  EXPECT_EQ(summary.find('\x1b'), std::string::npos) << summary;
  EXPECT_NE(summary.find("(first: a\\x1b]0;x\\x07.TXT, ...)"), std::string::npos) << summary;

  // The job only points at this object, so it has to outlive the ProgressText calls.
  FileProgress progress;
  progress.running = true;
  FileJob running = job;
  running.progress = &progress;
  EXPECT_EQ(ProgressText({running}, style.names), "quolvex: a\\x1b]0;x\\x07.TXT");
  // Without a style the name keeps its bytes, so escaping must be asked for.
  EXPECT_EQ(ProgressText({running}), "quolvex: a\x1b]0;x\x07.TXT");
}

}  // namespace
}  // namespace quolvex
