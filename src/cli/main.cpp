// The shell around the conversion: the command line, the two files, and
// what the run prints. Everything else happens in the core.
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/options.h"
#include "cli/output_name.h"
#include "cli/scenario_file.h"
#include "core/convert.h"
#include "core/listing.h"

namespace {

using quolvex::kRejected;

void Print(std::string_view text) { quolvex::WriteText(stdout, text); }

// Standard output is flushed first, so that one log of both streams shows
// the events in the order in which they happened.
void PrintError(std::string_view text) {
  if (text.empty()) return;
  std::fflush(stdout);
  quolvex::WriteText(stderr, text);
}

void PrintCannotRead(const std::string& inputPath, const std::string& reason) {
  PrintError("quolvex: " + inputPath + ": cannot read: " + reason + "\n");
}

// What the conversion printed. The reason for an error stop is told before
// its "Error" line: banner, reason, "Error".
void PrintConversion(const quolvex::ConversionResult& result) {
  constexpr std::string_view kErrorLine = "Error\n";
  std::string_view out = result.stdoutText;
  const bool errorLast =
      out.size() >= kErrorLine.size() && out.substr(out.size() - kErrorLine.size()) == kErrorLine;
  if (errorLast) out.remove_suffix(kErrorLine.size());
  Print(out);
  PrintError(result.stderrText);
  if (errorLast) Print(kErrorLine);
}

int Convert(const std::string& inputPath) {
  const std::filesystem::path input = quolvex::PathFromArgument(inputPath);
  // The output is written in front of and then over the image as it is read.
  quolvex::LoadOutcome image = quolvex::LoadWholeFile(input, quolvex::OutputHeadroom);
  if (!image.file) {
    Print("err openname\n");
    PrintCannotRead(inputPath, image.failure);
    return kRejected;
  }
  const std::optional<std::string> outputName = quolvex::OutputName(inputPath);
  if (!outputName) {
    Print("err savename: " + inputPath + "\n");
    PrintError("quolvex: " + inputPath + ": no output name: the file name has no '.'\n");
    return kRejected;
  }
  const std::filesystem::path output = quolvex::PathFromArgument(*outputName);
  // Never truncate the scenario that is being converted.
  if (quolvex::SameFile(input, output)) {
    Print("err savefile: " + *outputName + "\n");
    return kRejected;
  }
  quolvex::OutputFile out(output);
  if (!out.is_open()) {
    Print("err savefile: " + *outputName + "\n");
    return kRejected;
  }
  const quolvex::ConversionResult result =
      quolvex::ConvertScenarioInPlace(std::move(image.file->bytes), image.file->start, inputPath);
  const bool written = out.WriteAndClose(result.script);
  PrintConversion(result);
  if (!written) {
    Print("err savefile: " + *outputName + "\n");
    return kRejected;
  }
  return result.status;
}

std::size_t NoHeadroom(std::size_t) { return 0; }

// Standard output carries the rows only; every message goes to standard error.
int List(const std::string& inputPath) {
  quolvex::LoadOutcome image =
      quolvex::LoadWholeFile(quolvex::PathFromArgument(inputPath), NoHeadroom);
  if (!image.file) {
    PrintCannotRead(inputPath, image.failure);
    return kRejected;
  }
  const std::string_view bytes = std::string_view(image.file->bytes).substr(image.file->start);
  const quolvex::Listing listing = quolvex::ConvertAndList(bytes, inputPath);
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  std::string rows;
  for (const quolvex::ListedInstruction& instruction : listing.instructions) {
    quolvex::AppendListingRow(rows, instruction, listing.result.script);
    if (rows.size() >= kChunk) {
      Print(rows);
      rows.clear();
    }
  }
  Print(rows);
  PrintError(listing.result.stderrText);
  return listing.result.status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = quolvex::CommandLineArguments(argc, argv);
  const quolvex::Options options = quolvex::ParseOptions(
      std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()));
  try {
    switch (options.command) {
      case quolvex::Command::kHelp:
        Print(quolvex::HelpText());
        return quolvex::kSuccess;
      case quolvex::Command::kVersion:
        Print(quolvex::VersionText());
        return quolvex::kSuccess;
      case quolvex::Command::kConvert:
        return Convert(options.file);
      case quolvex::Command::kList:
        return List(options.file);
      case quolvex::Command::kUsageError:
        break;
    }
  } catch (const std::bad_alloc&) {  // outside the conversion, which reports its own
    PrintError("quolvex: " + options.file + ": out of memory\n");
    return kRejected;
  }
  Print("err argc\n");
  PrintError(quolvex::UsageLine());
  return kRejected;
}
