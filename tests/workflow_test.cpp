// A porter's workflow: folders walked (-r, --iglob), the dry run (-n), one
// output's own path (-o FILE) or standard output (-o -), outputs left alone
// when unchanged (--keep-unchanged), and the names that wildcards match.
// The program runs in the test's folder; the hints, which no run of this
// system gives yet, come from a file's conversion in-process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch/ordered_messages.h"
#include "cli/command/file_texts.h"
#include "cli/platform/wildcards.h"
#include "quolvex/convert.h"
#include "tests/support/binary_runner.h"
#include "tests/support/folder_test.h"
#include "tests/support/scenario_builder.h"

namespace quolvex::testing {
namespace {

namespace fs = std::filesystem;

std::string Damaged() {
  Scenario s;
  s.Byte(0xfe).Str("kept").Byte(0x1c).Int32(0).Byte(0x05);  // no instruction has opcode 0x05
  return s.bytes();
}

// A jump forward over more than a chunk of output to the end, and one back.
std::string LongJumps() {
  Scenario s;
  const std::size_t forward = s.size() + 1;
  s.Byte(0x1c).Int32(0);
  for (int k = 0; k < 1500; ++k)
    s.Byte(0xfe).Str(std::string(1000, static_cast<char>('a' + k % 26)));
  s.Byte(0x1c).Int32(5);  // back to the first message
  s.Int32At(forward, s.Here());
  s.Byte(0x00);
  return s.bytes();
}

// Every regular file below `dir`, by its path below it, with its bytes.
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file() && !entry.is_symlink()) {
      files[fs::relative(entry.path(), dir).string()] = ReadFile(entry.path());
    }
  }
  return files;
}

class Workflow : public FolderTest {
 protected:
  std::string At(const std::string& name) const { return (dir_ / name).string(); }
  ProcessRun Quolvex(const std::string& args) { return RunQuolvex(dir_, args); }
  // Runs shell text in bash in the test's folder: its exit status.
  int Bash(const std::string& script) {
    WriteFile(dir_ / "script.sh", script);
    const int raw = std::system(("cd '" + dir_.string() + "' && bash script.sh").c_str());
    fs::remove(dir_ / "script.sh");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
};

// -r converts the files the iglobs take, in byte order of their paths,
// each into the same place below -d that its single run into a mirror
// made by hand gives; hidden names and links to folders are passed over.
TEST_F(Workflow, FolderWalkedAsSingleRunsIntoAMirror) {
  const fs::path game = dir_ / "GAME";
  fs::create_directories(game / "sub" / "deeper");
  WriteFile(game / "SEEN0001.TXT", Dialogue());
  WriteFile(game / "seen0002.txt", Dialogue());
  WriteFile(game / "damaged.txt", Damaged());
  WriteFile(game / ".hidden.txt", Dialogue());
  WriteFile(game / "notes.md", Dialogue());
  WriteFile(game / "sub" / "SEEN0003.Txt", Damaged());
  WriteFile(game / "sub" / "a.b.txt", Dialogue());
  WriteFile(game / "sub" / "deeper" / "x.txt", Dialogue());
  WriteFile(dir_ / "outside.txt", Dialogue());
  fs::create_directory_symlink(game / "sub", game / "link");
  fs::create_symlink(dir_ / "outside.txt", game / "filelink.txt");

  const ProcessRun run = Quolvex("-r --iglob '*.txt' -d out GAME");

  const std::vector<std::string> taken = {"SEEN0001.TXT",    "damaged.txt",      "filelink.txt",
                                          "seen0002.txt",    "sub/SEEN0003.Txt", "sub/a.b.txt",
                                          "sub/deeper/x.txt"};
  ProcessRun singles{"", "", 0};
  for (const std::string& relative : taken) {
    const fs::path folder = fs::path("mirror") / fs::path(relative).parent_path();
    const ProcessRun one = Quolvex("-d '" + folder.string() + "' 'GAME/" + relative + "'");
    singles.out += one.out;
    singles.err += one.err;
  }
  EXPECT_EQ(Files(dir_ / "out"), Files(dir_ / "mirror"));
  EXPECT_EQ(Files(dir_ / "out").size(), taken.size());
  EXPECT_EQ(run.out, singles.out);
  // The singles' messages, then the summary of a run of seven files.
  EXPECT_EQ(run.err.substr(0, singles.err.size()), singles.err);
  const std::string last = "quolvex: 7 files, 2 failures\n";
  ASSERT_GE(run.err.size(), last.size());
  EXPECT_EQ(run.err.substr(run.err.size() - last.size()), last);
  EXPECT_NE(run.err.find("partial: out/sub/SEEN0003.dat"), std::string::npos) << run.err;
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(fs::exists(game / "SEEN0001.dat"));  // nothing beside the inputs
}

// Without -d each output goes beside its input; an iglob is matched
// against the file name alone, ignoring case.
TEST_F(Workflow, FolderWalkedWithoutOutputFolder) {
  fs::create_directories(dir_ / "GAME" / "sub");
  WriteFile(dir_ / "GAME" / "sub" / "SEEN0001.TXT", Dialogue());
  WriteFile(dir_ / "GAME" / "sub" / "seen0002.bin", Dialogue());
  WriteFile(dir_ / "GAME" / "skip.dat", Dialogue());
  const ProcessRun run = Quolvex("-r --iglob 'SEEN*.txt' --iglob '*.BIN' GAME");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "quolvex ... GAME/sub/SEEN0001.TXT\nquolvex ... GAME/sub/seen0002.bin\n");
  EXPECT_EQ(ReadFile(dir_ / "GAME" / "sub" / "SEEN0001.dat"), "\xb1\njump3 00000000\nend\n");
  EXPECT_TRUE(fs::exists(dir_ / "GAME" / "sub" / "seen0002.dat"));
  EXPECT_EQ(Files(dir_ / "GAME").size(), 5u);
}

// A folder that cannot be read is a failed entry with its reason; the rest
// of the walk goes on.
TEST_F(Workflow, UnreadableFolderIsAFailedEntry) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  fs::create_directories(dir_ / "GAME" / "locked");
  WriteFile(dir_ / "GAME" / "open.txt", Dialogue());
  fs::permissions(dir_ / "GAME" / "locked", fs::perms::none);
  const ProcessRun run = Quolvex("-r --iglob '*.txt' GAME");
  fs::permissions(dir_ / "GAME" / "locked", fs::perms::owner_all);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "err openname\nquolvex ... GAME/open.txt\n");
  EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
            "quolvex: GAME/locked: cannot read: Permission denied\n");
  EXPECT_TRUE(fs::exists(dir_ / "GAME" / "open.dat"));
}

// An output folder below -d that cannot be made refuses the outputs that
// would go into it, not the others.
TEST_F(Workflow, OutputFolderBelowThatCannotBeMade) {
  fs::create_directories(dir_ / "GAME" / "sub");
  WriteFile(dir_ / "GAME" / "top.txt", Dialogue());
  WriteFile(dir_ / "GAME" / "sub" / "inner.txt", Dialogue());
  fs::create_directories(dir_ / "out");
  WriteFile(dir_ / "out" / "sub", "a file where the folder would be");
  const ProcessRun run = Quolvex("-r --iglob '*.txt' -d out GAME");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "err savefile: out/sub/inner.dat\nquolvex ... GAME/top.txt\n");
  EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
            "quolvex: out/sub: cannot create: Not a directory\n");
  EXPECT_TRUE(fs::exists(dir_ / "out" / "top.dat"));
}

// The dry run says where each file goes and what it waits for, and what a
// real run would refuse; it writes and makes nothing.
TEST_F(Workflow, DryRunSaysWhatARunWouldDo) {
  WriteFile(dir_ / "h.txt", Dialogue());
  WriteFile(dir_ / "h.TXT", Dialogue());
  WriteFile(dir_ / "h.dat", "an old output\n");
  fs::create_symlink("h.dat", dir_ / "g.txt");  // reads the output of the files before
  WriteFile(dir_ / "noname", Dialogue());
  fs::create_directories(dir_ / "folder.txt");
  const std::map<std::string, std::string> before = Files(dir_);
  ProcessRun run = Quolvex("-n -j 2 -d never-made h.txt h.TXT g.txt missing.txt noname folder.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "h.txt -> never-made/h.dat\n"
            "h.TXT -> never-made/h.dat (replaces the output of h.txt)\n"
            "g.txt -> never-made/g.dat\n"
            "missing.txt -> never-made/missing.dat (refused: missing.txt: cannot read: No such "
            "file or directory)\n"
            "noname (refused: noname: no output name: the file name has no '.')\n"
            "folder.txt -> never-made/folder.dat (refused: folder.txt: cannot read: is a "
            "folder (to convert a folder: quolvex -r --iglob '*.TXT' folder.txt))\n");
  EXPECT_EQ(Files(dir_), before);
  EXPECT_FALSE(fs::exists(dir_ / "never-made"));

  // Beside the inputs, g.txt reads h.dat, which the files before it write:
  // whether it is there yet does not count.
  fs::remove(dir_ / "h.dat");
  const std::map<std::string, std::string> without = Files(dir_);
  run = Quolvex("--dry-run -j 2 h.txt h.TXT g.txt");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "h.txt -> h.dat\n"
            "h.TXT -> h.dat (replaces the output of h.txt)\n"
            "g.txt -> g.dat (waits for h.TXT)\n");
  EXPECT_EQ(Files(dir_), without);

  // A folder walked, and -d that is a file, which a run would refuse.
  fs::create_directories(dir_ / "GAME" / "sub");
  WriteFile(dir_ / "GAME" / "sub" / "SEEN.TXT", Dialogue());
  run = Quolvex("-n -r --iglob '*.txt' -d out GAME");
  EXPECT_EQ(run.out, "GAME/sub/SEEN.TXT -> out/sub/SEEN.dat\n");
  EXPECT_FALSE(fs::exists(dir_ / "out"));
  WriteFile(dir_ / "out", "a file\n");
  run = Quolvex("-n -d out h.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "out (refused: out: cannot create: Not a directory)\n");
}

// -o FILE: the one output at the path given, as any output is written.
TEST_F(Workflow, OutputFileGivesTheOutputsPath) {
  WriteFile(dir_ / "scene.txt", Dialogue());
  fs::create_directories(dir_ / "elsewhere");
  ProcessRun run = Quolvex("-o elsewhere/named.script scene.txt");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "quolvex ... scene.txt\n");
  EXPECT_EQ(ReadFile(dir_ / "elsewhere" / "named.script"), "\xb1\njump3 00000000\nend\n");
  EXPECT_EQ(Files(dir_).size(), 2u);

  run = Quolvex("-o scene.txt scene.txt");  // never the scenario itself
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "err savefile: scene.txt\n");
  EXPECT_EQ(ReadFile(dir_ / "scene.txt"), Dialogue());
}

// -o -: the script on standard output, as a file would hold it (a stop's
// too), a pipe read whole first; the banner and every message on standard
// error.
TEST_F(Workflow, StandardOutputHoldsTheScript) {
  for (const std::string& scenario : {LongJumps(), Damaged(), Dialogue()}) {
    WriteFile(dir_ / "scene.txt", scenario);
    const ProcessRun toFile = Quolvex("scene.txt");
    const std::string script = ReadFile(dir_ / "scene.dat");
    fs::remove(dir_ / "scene.dat");
    const ProcessRun run = Quolvex("-o - scene.txt");
    EXPECT_EQ(run.status, toFile.status);
    EXPECT_EQ(run.out, script);
    const std::size_t banner = toFile.out.find('\n') + 1;
    EXPECT_EQ(run.err, toFile.out.substr(0, banner) + toFile.err + toFile.out.substr(banner));
    EXPECT_EQ(Files(dir_).size(), 1u);  // no output file, no temporary file

    EXPECT_EQ(Bash("cat scene.txt | '" + TestedProgram() + "' -o - /dev/stdin >piped 2>/dev/null"),
              toFile.status);
    EXPECT_EQ(ReadFile(dir_ / "piped"), script);
    fs::remove(dir_ / "piped");
  }
  // --report tells of the file as of any other.
  WriteFile(dir_ / "scene.txt", Dialogue());
  const ProcessRun reported = Quolvex("-o - --report report.json scene.txt");
  EXPECT_EQ(reported.status, 0);
  EXPECT_EQ(ReadFile(dir_ / "report.json"),
            "{\"input\": {\"text\": \"scene.txt\"}, \"output\": {\"text\": \"-\"}, \"outcome\": "
            "\"converted\", \"reason\": null, \"offset\": null, \"status\": 0, \"partial\": "
            "false, \"replaced_by\": null, \"unchanged\": false}\n");

  const ConvertedScript longJumps = ConvertScenario(LongJumps());
  EXPECT_TRUE(longJumps.outcome.converted());
  EXPECT_GT(longJumps.script.size(), kOutputChunkBytes);
}

// A failure to write standard output is the output's failure; a reader
// that goes away ends the program as it ends any filter.
TEST_F(Workflow, StandardOutputThatCannotBeWritten) {
  WriteFile(dir_ / "scene.txt", LongJumps());
  const std::string program = "'" + TestedProgram() + "'";
  EXPECT_EQ(Bash(program + " -o - scene.txt >/dev/full 2>err"), 1);
  EXPECT_EQ(ReadFile(dir_ / "err"),
            "quolvex ... scene.txt\nquolvex: standard output: cannot write: No space left on "
            "device\nerr savefile: -\n");
  EXPECT_EQ(Bash(program + " -o - scene.txt 2>err | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}"),
            128 + SIGPIPE);
  EXPECT_EQ(ReadFile(dir_ / "err"), "quolvex ... scene.txt\n");
}

// --keep-unchanged: an identical old output keeps its inode and times; a
// changed one is replaced.
TEST_F(Workflow, KeepUnchangedLeavesAnIdenticalOutputAlone) {
  WriteFile(dir_ / "scene.txt", Dialogue());
  ASSERT_EQ(Quolvex("--keep-unchanged scene.txt").status, 0);
  struct stat first {};
  ASSERT_EQ(stat(At("scene.dat").c_str(), &first), 0);
  ASSERT_EQ(Quolvex("--keep-unchanged scene.txt").status, 0);
  struct stat second {};
  ASSERT_EQ(stat(At("scene.dat").c_str(), &second), 0);
  EXPECT_EQ(first.st_ino, second.st_ino);
  EXPECT_EQ(first.st_mtim.tv_nsec, second.st_mtim.tv_nsec);

  WriteFile(dir_ / "scene.dat", "another script\n");  // a changed output is replaced
  ASSERT_EQ(Quolvex("--keep-unchanged scene.txt").status, 0);
  EXPECT_EQ(ReadFile(dir_ / "scene.dat"), "\xb1\njump3 00000000\nend\n");
}

// The hints that an unread folder or an unexpanded pattern gives, from
// the refusal that the file's conversion gives.
TEST_F(Workflow, RefusalsSayHowToDoWhatWasMeant) {
  fs::create_directories(dir_ / "GAME");
  struct Texts final : FileTexts {
    void Out(std::string_view text) override { out.append(text); }
    void Err(std::string_view text) override { err.append(text); }
    std::string out, err;
  };
  struct Case {
    std::string input;
    bool folderHint;
    bool wildcardHint;
    std::string err;
  } cases[] = {
      {At("GAME"), true, false,
       "quolvex: " + At("GAME") +
           ": cannot read: is a folder (to convert a folder: quolvex -r "
           "--iglob '*.TXT' " +
           At("GAME") + ")\n"},
      {At("GAME"), false, false, "quolvex: " + At("GAME") + ": cannot read: is a folder\n"},
      {At("*.TXT"), false, true,
       "quolvex: " + At("*.TXT") +
           ": cannot read: No such file or directory (to convert several files: quolvex -j N " +
           At("*.TXT") + ")\n"},
      {At("plain.TXT"), false, true,
       "quolvex: " + At("plain.TXT") + ": cannot read: No such file or directory\n"},
  };
  for (const Case& k : cases) {
    Texts texts;
    FileReport report(texts);
    FileJob job;
    job.input = k.input;
    job.outputName = k.input + ".dat";
    job.folderHint = k.folderHint;
    job.wildcardHint = k.wildcardHint;
    EXPECT_EQ(ConvertFile(job, report).status, 1);
    EXPECT_EQ(texts.err, k.err);
    EXPECT_EQ(texts.out, "err openname\n");
  }
}

TEST(Wildcards, MatchIgnoringCaseAndOrderNames) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.txt", "SEEN0001.TXT", true},
      {"*.TXT", "seen.txt", true},
      {"seen*.t?t", "SeEn01.TxT", true},
      {"*.txt", "seen.txt.bak", false},
      {"*.txt", "seen.tx", false},
      {"?.txt", "\xe7\xac\xac.txt", true},  // one UTF-8 character
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"\xc3\xa9*", "\xc3\x89.txt", false},  // only A to Z are folded
  };
  for (const Case& k : cases) {
    EXPECT_EQ(MatchesIgnoringCase(k.pattern, k.name), k.matches) << k.pattern << " " << k.name;
  }
  std::vector<std::string> names = {"b.txt", "A.txt", "a.txt", "B.TXT", "_.txt", "a"};
  std::sort(names.begin(), names.end(), NameOrderLess);
  EXPECT_EQ(names, (std::vector<std::string>{"_.txt", "a", "A.txt", "a.txt", "B.TXT", "b.txt"}));
}

}  // namespace
}  // namespace quolvex::testing
