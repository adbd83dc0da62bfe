// --report through the program: read back with a JSON parser (Python's)
// and compared with what the run printed; refused when it is an input or
// an output of the run, and a report that cannot be written fails the run.
#include "cli/command/run_report.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/platform/file_error.h"
#include "tests/support/binary_runner.h"
#include "tests/support/folder_test.h"
#include "tests/support/scenario_builder.h"

namespace quolvex::testing {
namespace {

namespace fs = std::filesystem;

std::string Damaged() {
  Scenario s;
  s.Byte(0xfe).Str("kept").Byte(0x05);  // no instruction has opcode 0x05
  return s.bytes();
}

// Reads every line of the report as JSON, checks that it holds exactly the
// fields, and prints each as "field=value|...", a path as the hex of its
// bytes, so that a C++ test compares them.
constexpr const char* kReader = R"(import base64, json, sys
FIELDS = ["input", "output", "outcome", "reason", "offset", "status", "partial",
          "replaced_by", "unchanged"]
def path(value):
    if value is None:
        return "null"
    assert len(value) == 1, value
    if "text" in value:
        return value["text"].encode("utf-8").hex()
    return base64.b64decode(value["bytes"], validate=True).hex()
for line in open(sys.argv[1], encoding="utf-8"):
    record = json.loads(line)
    assert sorted(record) == sorted(FIELDS), record
    out = []
    for field in FIELDS:
        value = record[field]
        if field in ("input", "output", "replaced_by"):
            value = path(value)
        elif isinstance(value, bool):
            value = "true" if value else "false"
        elif value is None:
            value = "null"
        out.append("%s=%s" % (field, value))
    print("|".join(out))
)";

std::string Hex(const std::string& bytes) {
  std::string hex;
  for (const char ch : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(ch));
    hex += digits;
  }
  return hex;
}

bool HasPython() { return std::system("python3 -c 'import json, base64' 2>/dev/null") == 0; }

// The report's lines as kReader prints them, or one line "unreadable".
std::vector<std::string> ReadBack(const fs::path& dir, const std::string& report) {
  WriteFile(dir / "reader.py", kReader);
  const std::string command = "python3 '" + (dir / "reader.py").string() + "' '" +
                              (dir / report).string() + "' >'" + (dir / "read.txt").string() + "'";
  if (std::system(command.c_str()) != 0) return {"unreadable"};
  std::istringstream text(ReadFile(dir / "read.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  fs::remove(dir / "reader.py");
  fs::remove(dir / "read.txt");
  return lines;
}

struct Expected {
  std::string input;
  std::string output;  // empty: null
  const char* outcome;
  std::string reason;  // empty: null
  std::string offset;  // empty: null
  int status;
  bool partial;
  std::string replacedBy;  // empty: null
};

std::string Line(const Expected& e) {
  const auto orNull = [](const std::string& text, bool hex) {
    return text.empty() ? std::string("null") : hex ? Hex(text) : text;
  };
  return "input=" + Hex(e.input) + "|output=" + orNull(e.output, true) + "|outcome=" + e.outcome +
         "|reason=" + orNull(e.reason, false) + "|offset=" + orNull(e.offset, false) +
         "|status=" + std::to_string(e.status) + "|partial=" + (e.partial ? "true" : "false") +
         "|replaced_by=" + orNull(e.replacedBy, true) + "|unchanged=false";
}

// What standard error said after "quolvex: NAME: ", up to the line's end.
std::string SaidOf(const std::string& err, const std::string& name) {
  const std::string start = "quolvex: " + name + ": ";
  const std::size_t at = err.find(start);
  if (at == std::string::npos) return "(nothing)";
  const std::size_t from = at + start.size();
  return err.substr(from, err.find('\n', from) - from);
}

class Report : public FolderTest {};

TEST_F(Report, ReadBackAgreesWithTheMessages) {
  if (!HasPython()) GTEST_SKIP() << "python3 with json is needed to read the report back";
  const std::string odd = "n\xff\x01.txt";                   // not UTF-8, and a control byte
  const std::string marks = "c\x01\t\"q\\\xe3\x81\x82.txt";  // UTF-8 that JSON escapes
  WriteFile(dir_ / "good.txt", OneLine());
  WriteFile(dir_ / "damaged.txt", Damaged());
  WriteFile(dir_ / odd, OneLine());
  WriteFile(dir_ / marks, OneLine());
  WriteFile(dir_ / "noname", OneLine());
  const ProcessRun run =
      RunQuolvex(dir_, "-j 2 --report report.json good.txt damaged.txt missing.txt '" + odd +
                           "' noname '" + marks + "' good.txt");
  EXPECT_EQ(run.status, 1);

  // The offset and the reasons as the messages give them.
  const std::string stop = SaidOf(run.err, "damaged.txt");
  const std::string offsetHex = stop.substr(std::string("error at offset ").size(), 10);
  const std::string offset = std::to_string(std::stoul(offsetHex, nullptr, 16));
  const std::string stopReason = stop.substr(stop.find(": ") + 2);
  ASSERT_EQ(stop, "error at offset " + offsetHex + ": " + stopReason);
  EXPECT_EQ(stopReason, "no instruction has opcode 0x05");
  const std::string missing = SaidOf(run.err, "missing.txt");
  ASSERT_EQ(missing.rfind("cannot read: ", 0), 0u) << run.err;
  const std::string noname = SaidOf(run.err, "noname");

  const std::vector<Expected> expected = {
      {"good.txt", "good.dat", "converted", "", "", 0, false, "good.txt"},
      {"damaged.txt", "damaged.dat", "error_stop", stopReason, offset, 1, true, ""},
      {"missing.txt", "missing.dat", "refused", missing, "", 1, false, ""},
      {odd, "n\xff\x01.dat", "converted", "", "", 0, false, ""},
      {"noname", "", "refused", noname, "", 1, false, ""},
      {marks, "c\x01\t\"q\\\xe3\x81\x82.dat", "converted", "", "", 0, false, ""},
      {"good.txt", "good.dat", "converted", "", "", 0, false, ""},
  };
  std::vector<std::string> lines;
  for (const Expected& e : expected) lines.push_back(Line(e));
  EXPECT_EQ(ReadBack(dir_, "report.json"), lines) << ReadFile(dir_ / "report.json");
  EXPECT_NE(ReadFile(dir_ / "report.json").find("{\"bytes\": \"" + Base64(odd) + "\"}"),
            std::string::npos);
  // No temporary file of the report is left.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find("report.json."), std::string::npos)
        << entry.path();
  }
}

TEST_F(Report, AssertionStopAndItsReason) {
  if (!HasPython()) GTEST_SKIP() << "python3 with json is needed to read the report back";
  Scenario s;
  s.Byte(0xfe).Str("kept").Byte(0x1c).Int32(1).Byte(0x00);  // the target is inside the jump
  WriteFile(dir_ / "assert.txt", s.bytes());
  const ProcessRun run = RunQuolvex(dir_, "--report r --no-partial assert.txt");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(ReadBack(dir_, "r"),
            std::vector<std::string>{Line({"assert.txt", "assert.dat", "assertion_stop",
                                           "assertion failed: j < adrCnt", "", 3, false, ""})})
      << run.err;
}

// The report is never one of the run's files; refused, nothing is run.
TEST_F(Report, RefusedAsAnInputOrAnOutput) {
  WriteFile(dir_ / "a.txt", OneLine());
  WriteFile(dir_ / "b.txt", OneLine());
  struct Case {
    const char* args;
    const char* report;
    const char* reason;
  } cases[] = {
      {"--report a.txt -j 2 a.txt b.txt", "a.txt", "it is the input a.txt"},
      {"--report ./b.txt -j 2 a.txt b.txt", "./b.txt", "it is the input b.txt"},
      {"--report b.dat -j 2 a.txt b.txt", "b.dat", "it is the output of b.txt"},
      {"--report out/r -d out a.txt", "out/r", nullptr},  // made with the folder: allowed
      {"--report none/r a.txt", "none/r", "No such file or directory"},
  };
  for (const Case& k : cases) {
    const ProcessRun run = RunQuolvex(dir_, k.args);
    if (k.reason == nullptr) {
      EXPECT_EQ(run.status, 0) << k.args << run.err;
      continue;
    }
    EXPECT_EQ(run.out, std::string("err savefile: ") + k.report + "\n") << k.args;
    EXPECT_EQ(run.err, std::string("quolvex: ") + k.report + ": cannot create: " + k.reason + "\n")
        << k.args;
    EXPECT_EQ(run.status, 1) << k.args;
    EXPECT_FALSE(fs::exists(dir_ / "a.dat")) << k.args;
    EXPECT_EQ(ReadFile(dir_ / "a.txt"), OneLine()) << k.args;
  }
}

TEST_F(Report, OneThatCannotBeWrittenFailsTheRun) {
  WriteFile(dir_ / "a.txt", OneLine());
  const ProcessRun run = RunQuolvex(dir_, "--report /dev/full a.txt");
  EXPECT_EQ(run.out, "quolvex ... a.txt\n");
  EXPECT_EQ(run.err, "quolvex: /dev/full: cannot write: " + SystemReason(ENOSPC) + "\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(fs::exists(dir_ / "a.dat"));
}

}  // namespace
}  // namespace quolvex::testing
