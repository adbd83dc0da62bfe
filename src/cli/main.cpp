// The shell around the conversion: the command line, the two files, and
// what the run prints. Everything else happens in ConvertScenario.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/output_name.h"
#include "cli/scenario_file.h"
#include "core/convert.h"

namespace {

void Print(std::FILE* stream, std::string_view text) { quolvex::WriteText(stream, text); }

int Run(const std::string& inputPath) {
  using quolvex::kRejected;
  const std::filesystem::path input = quolvex::PathFromArgument(inputPath);
  // The output is written in front of and then over the image as it is read.
  std::optional<quolvex::LoadedFile> image = quolvex::LoadWholeFile(input, quolvex::OutputHeadroom);
  if (!image) {
    Print(stdout, "err openname\n");
    return kRejected;
  }
  const std::optional<std::string> outputName = quolvex::OutputName(inputPath);
  if (!outputName) {
    Print(stdout, "err savename: " + inputPath + "\n");
    return kRejected;
  }
  const std::filesystem::path output = quolvex::PathFromArgument(*outputName);
  // Never truncate the scenario that is being converted.
  if (quolvex::SameFile(input, output)) {
    Print(stdout, "err savefile: " + *outputName + "\n");
    return kRejected;
  }
  quolvex::OutputFile out(output);
  if (!out.is_open()) {
    Print(stdout, "err savefile: " + *outputName + "\n");
    return kRejected;
  }
  const quolvex::ConversionResult result =
      quolvex::ConvertScenarioInPlace(std::move(image->bytes), image->start, inputPath);
  const bool written = out.WriteAndClose(result.script);
  Print(stdout, result.stdoutText);
  Print(stderr, result.stderrText);
  if (!written) {
    Print(stdout, "err savefile: " + *outputName + "\n");
    return kRejected;
  }
  return result.status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = quolvex::CommandLineArguments(argc, argv);
  if (args.size() != 2) {
    Print(stdout, "err argc\n");
    return quolvex::kRejected;
  }
  return Run(args[1]);
}
