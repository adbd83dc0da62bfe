// The shell around the conversion: the command line, the two files, and
// what the run prints, each message when its event happens. Everything
// else happens in the core.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/listing_rows.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "cli/output_name.h"
#include "cli/process_setup.h"
#include "cli/scenario_file.h"
#include "quolvex/convert.h"

namespace {

using quolvex::kRejected;

// A message that cannot be written (a closed standard output) is not the
// conversion's failure: it is dropped. Standard output is flushed at once,
// so that what goes to standard error next comes after it in one log.
void Print(std::FILE* stream, std::string_view text) {
  if (text.empty()) return;
  quolvex::WriteText(stream, text);
  std::fflush(stream);
}

// A failure outside the conversion: its reason on standard error, then the
// message on standard output.
int Refuse(const std::string& reason, const std::string& message) {
  Print(stderr, reason);
  Print(stdout, message);
  return kRejected;
}

// The output script could not be created, written or put in place.
int SaveFileFailed(const std::string& outputName, const std::string& reason) {
  return Refuse("quolvex: " + outputName + ": " + reason + "\n",
                "err savefile: " + outputName + "\n");
}

int CannotRead(const std::string& inputPath, const std::string& reason) {
  return Refuse("quolvex: " + inputPath + ": cannot read: " + reason + "\n", "err openname\n");
}

// Converts the scenario into `out` and puts the output in place. Every way
// the environment fails leaves the destination as it was; a damaged
// scenario leaves the output committed before the damage.
int ConvertInto(quolvex::OutputFile& out, quolvex::ScenarioSource& scenario,
                const std::string& inputPath, const std::string& outputName) {
  Print(stdout, quolvex::Banner(inputPath));
  quolvex::Outcome end;
  try {
    end = quolvex::ConvertScenario(scenario, out);
  } catch (const quolvex::OutputFileError& error) {
    out.Abandon();
    return SaveFileFailed(outputName, error.reason);
  } catch (const quolvex::InputFileError& error) {
    out.Abandon();
    Print(stderr, "quolvex: " + inputPath + ": cannot read: " + error.reason + "\n");
    Print(stdout, quolvex::kErrorLine);
    return kRejected;
  }
  const bool outOfMemory = end.ending == quolvex::Outcome::Ending::kOutOfMemory;
  if (outOfMemory) out.Abandon();
  Print(stderr, quolvex::StopReport(inputPath, end));
  if (quolvex::PrintsErrorLine(end)) Print(stdout, quolvex::kErrorLine);
  if (outOfMemory) return quolvex::ExitStatusOf(end);
  try {
    out.Finish();
  } catch (const quolvex::OutputFileError& error) {
    return SaveFileFailed(outputName, error.reason);
  }
  return quolvex::ExitStatusOf(end);
}

int Convert(const std::string& inputPath) {
  const std::filesystem::path input = quolvex::PathFromArgument(inputPath);
  // Everything that can be refused is refused before the scenario is read:
  // the input, the output name, the destination.
  quolvex::ScenarioFile scenario = quolvex::ScenarioFile::Open(input);
  if (!scenario.opened()) return CannotRead(inputPath, scenario.failure());
  const std::optional<std::string> outputName = quolvex::OutputName(inputPath);
  if (!outputName) {
    return Refuse("quolvex: " + inputPath + ": no output name: the file name has no '.'\n",
                  "err savename: " + inputPath + "\n");
  }
  const std::filesystem::path output = quolvex::PathFromArgument(*outputName);
  // Never replace the scenario that is being converted.
  if (quolvex::SameFile(input, output)) {
    return SaveFileFailed(*outputName, "cannot create: it is the scenario being converted");
  }
  std::unique_ptr<quolvex::OutputFile> out;
  try {
    out = quolvex::OutputFile::Open(output);
  } catch (const quolvex::OutputFileError& error) {
    return SaveFileFailed(*outputName, error.reason);
  }
  quolvex::ScenarioSource* source = scenario.Load();  // a pipe or a device: read whole now
  if (!source) return CannotRead(inputPath, scenario.failure());
  return ConvertInto(*out, *source, inputPath, *outputName);
}

// Standard output carries the rows only; every message goes to standard error.
int List(const std::string& inputPath) {
  const quolvex::LoadOutcome image = quolvex::LoadWholeFile(quolvex::PathFromArgument(inputPath));
  if (!image.file) {
    Print(stderr, "quolvex: " + inputPath + ": cannot read: " + image.failure + "\n");
    return kRejected;
  }
  quolvex::MemorySource firstPass(image.file->view());
  quolvex::MemorySource secondPass(image.file->view());
  quolvex::ListingRows rows([](std::string_view text, void*) { Print(stdout, text); }, nullptr);
  const quolvex::Outcome outcome = quolvex::ListScenario(firstPass, secondPass, rows);
  rows.Finish();
  Print(stderr, quolvex::StopReport(inputPath, outcome));
  return quolvex::ExitStatusOf(outcome);
}

}  // namespace

int main(int argc, char** argv) {
  quolvex::PrepareProcess();
  const std::vector<std::string> args = quolvex::CommandLineArguments(argc, argv);
  const quolvex::Options options = quolvex::ParseOptions(
      std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()));
  try {
    switch (options.command) {
      case quolvex::Command::kHelp:
        Print(stdout, quolvex::HelpText());
        return quolvex::kSuccess;
      case quolvex::Command::kVersion:
        Print(stdout, quolvex::VersionText());
        return quolvex::kSuccess;
      case quolvex::Command::kConvert:
        return Convert(options.file);
      case quolvex::Command::kList:
        return List(options.file);
      case quolvex::Command::kUsageError:
        break;
    }
  } catch (const std::bad_alloc&) {  // outside the conversion, which reports its own
    Print(stderr, "quolvex: " + options.file + ": out of memory\n");
    Print(stdout, quolvex::kErrorLine);
    return kRejected;
  }
  return Refuse(std::string(quolvex::UsageLine()), "err argc\n");
}
