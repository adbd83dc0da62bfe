// Which file of a run waits for which (OrderOf), which outputs a later one
// replaced (ReplacedBy), and the identity of a path they compare by.
#include "cli/batch/run_order.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/batch/replacements.h"
#include "cli/batch/schedule.h"
#include "cli/platform/file_identity.h"
#include "tests/support/binary_runner.h"
#include "tests/support/folder_test.h"

namespace quolvex {
namespace {

namespace fs = std::filesystem;
using Waits = std::vector<std::vector<std::size_t>>;

std::vector<FileJob> Jobs(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<FileJob> jobs(files.size());
  for (std::size_t k = 0; k < files.size(); ++k) {
    jobs[k].input = files[k].first;
    jobs[k].outputName = files[k].second;
  }
  return jobs;
}

// A folder "d" where every *.TXT exists, by its own name, and nothing else
// exists yet, except the names given: p.dat is a link to q.dat, y.TXT a
// link to x.dat, b.dat another name of a.TXT.
PathIdentity FakeIdentity(const std::string& path) {
  static const std::map<std::string, PathIdentity> links = {
      {"p.dat", {"d/q.dat", "d/q.dat"}},
      {"y.TXT", {"d/x.dat", "d/x.dat"}},
      {"b.dat", {"ino:a.TXT", ""}},
  };
  if (const auto link = links.find(path); link != links.end()) return link->second;
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".TXT") == 0) return {"ino:" + path, ""};
  return {"d/" + path, "d/" + FoldedCase(path)};
}

TEST(RunOrder, WaitsForEveryEarlierFileThatSharesAFile) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    Waits waits;
  } cases[] = {
      {"independent files", {{"a.TXT", "a.dat"}, {"c.TXT", "c.dat"}}, {{}, {}}},
      {"one input twice", {{"a.TXT", "a.dat"}, {"a.TXT", "a.dat"}}, {{}, {0}}},
      {"a link to an output not made yet", {{"p.TXT", "p.dat"}, {"q.TXT", "q.dat"}}, {{}, {0}}},
      {"names equal under case folding",
       {{"one/SEEN.TXT", "out/SEEN.dat"}, {"two/seen.TXT", "out/seen.dat"}},
       {{}, {0}}},
      {"case folding of letters beyond ASCII",
       {{"1.TXT", "out/ÉTÉ.dat"},
        {"2.TXT", "out/été.dat"},
        {"3.TXT", "out/ＡＢ.dat"},
        {"4.TXT", "out/ａｂ.dat"}},
       {{}, {0}, {}, {2}}},
      {"the same name in two folders",
       {{"one/SEEN.TXT", "out1/SEEN.dat"}, {"two/seen.TXT", "out2/seen.dat"}},
       {{}, {}}},
      {"an input that is a link to an earlier output not made yet",
       {{"x.TXT", "x.dat"}, {"y.TXT", "y.dat"}},
       {{}, {0}}},
      {"an output that an earlier file reads", {{"a.TXT", "a.dat"}, {"c.TXT", "b.dat"}}, {{}, {0}}},
      {"three writers of one output",
       {{"1.TXT", "out/x.dat"}, {"2.TXT", "out/X.dat"}, {"3.TXT", "out/x.dat"}},
       {{}, {0}, {1}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OrderOf(Jobs(c.files), FakeIdentity).waitsFor, c.waits) << c.what;
  }
}

// The replacements are decided by the file each output is after the run:
// names that a folder folded to one are reported, names that stayed two
// files are not.
TEST(RunOrder, ReplacedByTheFileEachOutputIs) {
  const std::vector<FileJob> jobs = Jobs({{"one/SEEN.TXT", "out/SEEN.dat"},
                                          {"two/seen.TXT", "out/seen.dat"},
                                          {"bad.TXT", "out/SEEN.dat"}});
  std::vector<FileResult> results(3);
  results[0].left = FileResult::Left::kWhole;
  results[1].left = FileResult::Left::kPartial;
  results[2].left = FileResult::Left::kNothing;  // failed: left the destination as it was
  const auto folding = [](const std::string& path) { return FoldedCase(path); };
  const auto keeping = [](const std::string& path) { return path; };
  EXPECT_EQ(ReplacedBy(jobs, results, folding),
            (std::vector<std::size_t>{1, kNotReplaced, kNotReplaced}));
  EXPECT_EQ(ReplacedBy(jobs, results, keeping), (std::vector<std::size_t>(3, kNotReplaced)));
}

class RunOrderOnDisk : public testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(fs::temp_directory_path().c_str()), 0);
    FolderTest::TearDown();
  }
};

// Through the real identity of a file: links that lead to names not made
// yet, and names not made yet that differ in case.
TEST_F(RunOrderOnDisk, PathsThatMayBecomeOneFile) {
  for (const char* input : {"p.TXT", "q.TXT", "x.TXT", "one.TXT", "two.TXT"}) {
    testing::WriteFile(input, "");
  }
  fs::create_directory("out");
  fs::create_symlink("q.dat", "p.dat");
  fs::create_symlink("x.dat", "y.TXT");
  EXPECT_EQ(OrderOf(Jobs({{"p.TXT", "p.dat"}, {"q.TXT", "q.dat"}})).waitsFor, (Waits{{}, {0}}));
  EXPECT_EQ(OrderOf(Jobs({{"x.TXT", "x.dat"}, {"y.TXT", "y.dat"}})).waitsFor, (Waits{{}, {0}}));
  // The same when a name in that folder was asked first (the run's
  // identities keep the folder's): a link there is still followed, into
  // its folder or another.
  testing::WriteFile("a.TXT", "");
  fs::create_symlink("out/z.dat", "l.dat");
  EXPECT_EQ(OrderOf(Jobs({{"a.TXT", "a.dat"}, {"p.TXT", "p.dat"}, {"q.TXT", "q.dat"}})).waitsFor,
            (Waits{{}, {}, {1}}));
  EXPECT_EQ(
      OrderOf(Jobs({{"a.TXT", "a.dat"}, {"p.TXT", "l.dat"}, {"q.TXT", "out/z.dat"}})).waitsFor,
      (Waits{{}, {}, {1}}));
  const std::vector<FileJob> folded =
      Jobs({{"one.TXT", "out/SEEN.dat"}, {"two.TXT", "out/seen.dat"}});
  EXPECT_EQ(OrderOf(folded).waitsFor, (Waits{{}, {0}}));
  // Once one of them exists, the other's absence shows that this folder
  // tells them apart.
  testing::WriteFile("out/SEEN.dat", "");
  EXPECT_EQ(OrderOf(folded).waitsFor, (Waits{{}, {}}));

  // A hard link: two names of one output.
  fs::create_hard_link("out/SEEN.dat", "out/linked.dat");
  std::vector<FileResult> results(2);
  results[0].left = results[1].left = FileResult::Left::kWhole;
  EXPECT_EQ(ReplacedBy(Jobs({{"one.TXT", "out/SEEN.dat"}, {"two.TXT", "out/linked.dat"}}), results),
            (std::vector<std::size_t>{1, kNotReplaced}));
  testing::WriteFile("out/seen.dat", "");
  EXPECT_EQ(ReplacedBy(folded, results), (std::vector<std::size_t>(2, kNotReplaced)));
}

// The file that Next hands out on another thread within a moment, or none
// while it still waits (it is then left to finish with the schedule).
std::optional<std::size_t> NextSoon(Schedule& schedule, std::future<std::size_t>& pending) {
  if (!pending.valid()) {
    pending = std::async(std::launch::async, [&schedule] {
      std::size_t file = 0;
      return schedule.Next(file) ? file : kNotReplaced;
    });
  }
  if (pending.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    return std::nullopt;
  }
  return pending.get();
}

RunOrder Independent(std::size_t files) {
  RunOrder order;
  order.waitsFor.resize(files);
  return order;
}

// A file that ran out of memory beside another runs again alone: nothing
// else starts before it, nor while it runs, and its failure alone is final.
TEST(Schedule, OutOfMemoryBesideOthersIsTriedAgainAlone) {
  Schedule schedule(Independent(3));
  std::size_t file = 0;
  ASSERT_TRUE(schedule.Next(file) && file == 0);
  ASSERT_TRUE(schedule.Next(file) && file == 1);
  EXPECT_TRUE(schedule.Again(0, Schedule::Want::kMemory));
  std::future<std::size_t> next;
  EXPECT_EQ(NextSoon(schedule, next), std::nullopt);  // 2 waits: 0 runs alone first
  schedule.Done(1);
  EXPECT_EQ(NextSoon(schedule, next), 0u);
  EXPECT_EQ(NextSoon(schedule, next), std::nullopt);  // nothing beside it
  EXPECT_FALSE(schedule.Again(0, Schedule::Want::kMemory));
  schedule.Done(0);
  EXPECT_EQ(NextSoon(schedule, next), 2u);
  schedule.Done(2);
  EXPECT_EQ(NextSoon(schedule, next), kNotReplaced);  // every file is done
}

// A file that ran out of descriptors runs again once another has ended, or
// alone when nothing is left running whose end would free any.
TEST(Schedule, OutOfDescriptorsIsTriedAgainAfterAnEnd) {
  Schedule schedule(Independent(3));
  std::size_t file = 0;
  for (std::size_t k = 0; k < 3; ++k) ASSERT_TRUE(schedule.Next(file) && file == k);
  EXPECT_TRUE(schedule.Again(1, Schedule::Want::kDescriptors));
  std::future<std::size_t> next;
  EXPECT_EQ(NextSoon(schedule, next), std::nullopt);
  schedule.Done(0);
  EXPECT_EQ(NextSoon(schedule, next), 1u);
  EXPECT_TRUE(schedule.Again(1, Schedule::Want::kDescriptors));
  EXPECT_TRUE(schedule.Again(2, Schedule::Want::kDescriptors));
  EXPECT_EQ(NextSoon(schedule, next), 1u);  // alone: nothing runs
  EXPECT_EQ(NextSoon(schedule, next), std::nullopt);
  EXPECT_FALSE(schedule.Again(1, Schedule::Want::kDescriptors));
  schedule.Done(1);
  EXPECT_EQ(NextSoon(schedule, next), 2u);
  EXPECT_FALSE(schedule.Again(2, Schedule::Want::kDescriptors));  // it ran alone
  schedule.Done(2);
  EXPECT_EQ(NextSoon(schedule, next), kNotReplaced);
}

TEST(FileIdentity, FoldedCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"SEEN0001.TXT", "seen0001.txt"},
      {"ÀÉÎÕÜ×Þ", "àéîõü×þ"},
      {"ΑΣΩ", "ασω"},
      {"ЁЖЯ", "ёжя"},
      {"ＡＺ１", "ａｚ１"},
      {"シナリオ", "シナリオ"},
      {"\xff\xc3", "\xff\xc3"},  // not UTF-8: kept as it is
  };
  for (const auto& [name, folded] : cases) EXPECT_EQ(FoldedCase(name), folded) << name;
}

}  // namespace
}  // namespace quolvex
