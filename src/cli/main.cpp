// The shell around the conversion: the command line, the two files, and
// what the run prints, each message when its event happens. Everything
// else happens in ConvertScenario.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/output_file.h"
#include "cli/output_name.h"
#include "cli/scenario_file.h"
#include "core/convert.h"

namespace {

using quolvex::kRejected;

// A message that cannot be written (a closed standard output) is not the
// conversion's failure: it is dropped. Standard output is flushed at once,
// so that what goes to standard error next comes after it.
void Print(std::FILE* stream, std::string_view text) {
  quolvex::WriteText(stream, text);
  std::fflush(stream);
}

// The output script could not be created, written or put in place.
int SaveFileFailed(const std::string& outputName, const std::string& reason) {
  Print(stderr, "quolvex: " + outputName + ": " + reason + "\n");
  Print(stdout, "err savefile: " + outputName + "\n");
  return kRejected;
}

// Converts the loaded scenario into `out` and puts the output in place.
// Every way the environment fails leaves the destination as it was; a
// damaged scenario leaves the output committed before the damage.
int ConvertInto(quolvex::OutputFile& out, std::string_view image, const std::string& inputPath,
                const std::string& outputName) {
  Print(stdout, quolvex::Banner(inputPath));
  quolvex::ConversionEnd end;
  try {
    end = quolvex::ConvertScenario(image, inputPath, out);
  } catch (const quolvex::OutputFileError& error) {
    out.Abandon();
    return SaveFileFailed(outputName, error.reason);
  }
  if (end.outOfMemory) out.Abandon();
  Print(stderr, end.stderrText);
  if (end.errorLine) Print(stdout, quolvex::kErrorLine);
  if (end.outOfMemory) return end.status;
  std::string reason;
  if (!out.Finish(reason)) return SaveFileFailed(outputName, reason);
  return end.status;
}

int Run(const std::string& inputPath) {
  const std::filesystem::path input = quolvex::PathFromArgument(inputPath);
  const std::optional<quolvex::LoadedFile> image = quolvex::LoadWholeFile(input);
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
  // Never replace the scenario that is being converted.
  if (quolvex::SameFile(input, output)) {
    Print(stdout, "err savefile: " + *outputName + "\n");
    return kRejected;
  }
  std::string reason;
  const std::unique_ptr<quolvex::OutputFile> out = quolvex::OutputFile::Open(output, reason);
  if (!out) return SaveFileFailed(*outputName, reason);
  return ConvertInto(*out, image->view(), inputPath, *outputName);
}

}  // namespace

int main(int argc, char** argv) {
  quolvex::PrepareProcess();
  const std::vector<std::string> args = quolvex::CommandLineArguments(argc, argv);
  if (args.size() != 2) {
    Print(stdout, "err argc\n");
    return quolvex::kRejected;
  }
  return Run(args[1]);
}
