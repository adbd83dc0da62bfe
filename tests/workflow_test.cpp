// A porter's workflow: folders walked (-r, --iglob), the dry run (-n), one
// output's own path (-o FILE) or standard output (-o -), outputs left alone
// when unchanged (--keep-unchanged), and the names that wildcards match.
// The commands run in-process, their texts gathered.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch/ordered_messages.h"
#include "cli/command/convert_command.h"
#include "cli/command/file_texts.h"
#include "cli/command/options.h"
#include "cli/listing/script_to_stream.h"
#include "cli/platform/process_setup.h"
#include "cli/platform/wildcards.h"
#include "quolvex/convert.h"
#include "tests/support/binary_runner.h"
#include "tests/support/folder_test.h"
#include "tests/support/scenario_builder.h"

namespace quolvex::testing {
namespace {

namespace fs = std::filesystem;

struct CommandRun {
  std::string out;
  std::string err;
  int status = -1;
};

void Gather(std::FILE* stream, std::string_view text, void* context) {
  CommandRun& run = *static_cast<CommandRun*>(context);
  (stream == stdout ? run.out : run.err).append(text);
}

CommandRun RunCommand(const Options& options) {
  CommandRun run;
  RunStreams streams;
  streams.write = Gather;
  streams.context = &run;
  run.status = ConvertCommand(options, SystemCapabilities(), streams);
  return run;
}

Options Convert(std::vector<std::string> files) {
  Options options;
  options.command = Command::kConvert;
  options.files = std::move(files);
  return options;
}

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

  Options options = Convert({game.string()});
  options.recursive = true;
  options.iglobs = {"*.txt"};
  options.outputFolder = At("out");
  const CommandRun run = RunCommand(options);

  const std::vector<std::string> taken = {"SEEN0001.TXT",    "damaged.txt",      "filelink.txt",
                                          "seen0002.txt",    "sub/SEEN0003.Txt", "sub/a.b.txt",
                                          "sub/deeper/x.txt"};
  CommandRun singles;
  for (const std::string& relative : taken) {
    Options single = Convert({(game / relative).string()});
    single.outputFolder = (dir_ / "mirror" / fs::path(relative).parent_path()).string();
    const CommandRun one = RunCommand(single);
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
  EXPECT_NE(run.err.find("partial: " + At("out/sub/SEEN0003.dat")), std::string::npos) << run.err;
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
  Options options = Convert({At("GAME")});
  options.recursive = true;
  options.iglobs = {"SEEN*.txt", "*.BIN"};
  const CommandRun run = RunCommand(options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "quolvex ... " + At("GAME/sub/SEEN0001.TXT") + "\nquolvex ... " +
                         At("GAME/sub/seen0002.bin") + "\n");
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
  Options options = Convert({At("GAME")});
  options.recursive = true;
  options.iglobs = {"*.txt"};
  const CommandRun run = RunCommand(options);
  fs::permissions(dir_ / "GAME" / "locked", fs::perms::owner_all);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "err openname\nquolvex ... " + At("GAME/open.txt") + "\n");
  EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
            "quolvex: " + At("GAME/locked") + ": cannot read: Permission denied\n");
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
  Options options = Convert({At("GAME")});
  options.recursive = true;
  options.iglobs = {"*.txt"};
  options.outputFolder = At("out");
  const CommandRun run = RunCommand(options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "err savefile: " + At("out/sub/inner.dat") + "\nquolvex ... " +
                         At("GAME/top.txt") + "\n");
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
  Options options = Convert(
      {At("h.txt"), At("h.TXT"), At("g.txt"), At("missing.txt"), At("noname"), At("folder.txt")});
  options.jobs = 2;
  options.dryRun = true;
  options.outputFolder = At("never-made");
  CommandRun run = RunCommand(options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  const std::string out = At("never-made") + "/";
  EXPECT_EQ(run.out,
            At("h.txt") + " -> " + out + "h.dat\n" +  //
                At("h.TXT") + " -> " + out + "h.dat (replaces the output of " + At("h.txt") +
                ")\n" + At("g.txt") + " -> " + out + "g.dat\n" +  //
                At("missing.txt") + " -> " + out + "missing.dat (refused: " + At("missing.txt") +
                ": cannot read: No such file or directory)\n" +  //
                At("noname") + " (refused: " + At("noname") +
                ": no output name: the file name has no '.')\n" +  //
                At("folder.txt") + " -> " + out + "folder.dat (refused: " + At("folder.txt") +
                ": cannot read: is a folder)\n");
  EXPECT_EQ(Files(dir_), before);
  EXPECT_FALSE(fs::exists(dir_ / "never-made"));

  // Beside the inputs, g.txt reads h.dat, which the files before it write:
  // whether it is there yet does not count.
  fs::remove(dir_ / "h.dat");
  const std::map<std::string, std::string> without = Files(dir_);
  options.files = {At("h.txt"), At("h.TXT"), At("g.txt")};
  options.outputFolder.clear();
  run = RunCommand(options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, At("h.txt") + " -> " + At("h.dat") + "\n" + At("h.TXT") + " -> " +
                         At("h.dat") + " (replaces the output of " + At("h.txt") + ")\n" +
                         At("g.txt") + " -> " + At("g.dat") + " (waits for " + At("h.TXT") + ")\n");
  EXPECT_EQ(Files(dir_), without);
}

// A dry run refuses an output folder that is a file, as the run would.
TEST_F(Workflow, DryRunRefusesAnOutputFolderThatIsAFile) {
  WriteFile(dir_ / "a.txt", Dialogue());
  WriteFile(dir_ / "out", "a file\n");
  Options options = Convert({At("a.txt")});
  options.dryRun = true;
  options.outputFolder = At("out");
  const CommandRun run = RunCommand(options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, At("out") + " (refused: " + At("out") + ": cannot create: Not a directory)\n");
}

// -o FILE: the one output at the path given, as any output is written.
TEST_F(Workflow, OutputFileGivesTheOutputsPath) {
  WriteFile(dir_ / "scene.txt", Dialogue());
  fs::create_directories(dir_ / "elsewhere");
  Options options = Convert({At("scene.txt")});
  options.outputFile = At("elsewhere/named.script");
  CommandRun run = RunCommand(options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "quolvex ... " + At("scene.txt") + "\n");
  EXPECT_EQ(ReadFile(dir_ / "elsewhere" / "named.script"), "\xb1\njump3 00000000\nend\n");
  EXPECT_EQ(Files(dir_).size(), 2u);

  options.outputFile = At("scene.txt");  // never the scenario itself
  run = RunCommand(options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "err savefile: " + At("scene.txt") + "\n");
  EXPECT_EQ(ReadFile(dir_ / "scene.txt"), Dialogue());
}

// -o -: the script on standard output, as a file would hold it (a stop's
// too); the banner and every message on standard error.
TEST_F(Workflow, StandardOutputHoldsTheScript) {
  for (const std::string& scenario : {LongJumps(), Damaged(), Dialogue()}) {
    WriteFile(dir_ / "scene.txt", scenario);
    const CommandRun toFile = RunCommand(Convert({At("scene.txt")}));
    const std::string script = ReadFile(dir_ / "scene.dat");
    fs::remove(dir_ / "scene.dat");
    Options options = Convert({At("scene.txt")});
    options.outputFile = "-";
    const CommandRun run = RunCommand(options);
    EXPECT_EQ(run.status, toFile.status);
    EXPECT_EQ(run.out, script);
    const std::size_t banner = toFile.out.find('\n') + 1;
    EXPECT_EQ(run.err, toFile.out.substr(0, banner) + toFile.err + toFile.out.substr(banner));
    EXPECT_EQ(Files(dir_).size(), 1u);  // no output file, no temporary file
  }
  const ConvertedScript longJumps = ConvertScenario(LongJumps());
  EXPECT_TRUE(longJumps.outcome.converted());
  EXPECT_GT(longJumps.script.size(), kOutputChunkBytes);
}

// A failure to write the script is the output's failure.
TEST_F(Workflow, StandardOutputThatCannotBeWritten) {
  WriteFile(dir_ / "scene.txt", Dialogue());
  struct Texts final : FileTexts {
    void Out(std::string_view text) override { out.append(text); }
    void Err(std::string_view text) override { err.append(text); }
    std::string out, err;
  } texts;
  FileReport report(texts);
  FileJob job;
  job.input = At("scene.txt");
  job.outputName = "-";
  const auto refuse = [](std::string_view, void*) {
    FileError error = SystemFileError(FileAction::kWrite, ENOSPC);
    error.path = "standard output";
    throw error;
  };
  const FileResult result = ConvertToStream(job, report, refuse, nullptr);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(texts.err, "quolvex: standard output: cannot write: No space left on device\n");
  EXPECT_EQ(texts.out, "quolvex ... " + At("scene.txt") + "\nerr savefile: -\n");
}

// WAITING: OutputFile::Finish(true) leaves an identical output as it is
// once the platform's side of it lands; until then it replaces it.
TEST_F(Workflow, DISABLED_KeepUnchangedLeavesAnIdenticalOutputAlone) {
  WriteFile(dir_ / "scene.txt", Dialogue());
  Options options = Convert({At("scene.txt")});
  options.keepUnchanged = true;
  ASSERT_EQ(RunCommand(options).status, 0);
  struct stat first {};
  ASSERT_EQ(stat(At("scene.dat").c_str(), &first), 0);
  ASSERT_EQ(RunCommand(options).status, 0);
  struct stat second {};
  ASSERT_EQ(stat(At("scene.dat").c_str(), &second), 0);
  EXPECT_EQ(first.st_ino, second.st_ino);
  EXPECT_EQ(first.st_mtim.tv_nsec, second.st_mtim.tv_nsec);

  WriteFile(dir_ / "scene.dat", "another script\n");  // a changed output is replaced
  ASSERT_EQ(RunCommand(options).status, 0);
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
