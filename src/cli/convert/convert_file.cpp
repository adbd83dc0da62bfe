#include "cli/convert/convert_file.h"

#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <system_error>

#include "cli/platform/command_line.h"
#include "cli/command/outcome_texts.h"
#include "cli/platform/output_file.h"
#include "cli/convert/output_name.h"
#include "cli/platform/scenario_file.h"
#include "quolvex/convert.h"

namespace quolvex {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// A failure outside the conversion: its reason, then the message.
FileResult Refuse(FileMessages& messages, const std::string& reason, const std::string& message,
                  const std::string& outputName = std::string()) {
  messages.Err(reason);
  messages.Out(message);
  FileResult result;
  result.status = kRejected;
  result.outputName = outputName;
  return result;
}

FileResult SaveFileFailed(FileMessages& messages, const std::string& outputName,
                          const std::string& reason) {
  return Refuse(messages, "quolvex: " + outputName + ": " + reason + "\n",
                "err savefile: " + outputName + "\n", outputName);
}

// An argument that looks like an option and names nothing is taken for a
// mistyped option.
bool LooksLikeAnOption(const FileJob& job, const std::filesystem::path& path) {
  const std::string& input = job.input;
  std::error_code ec;
  return job.mayBeOption && input.size() > 1 && input[0] == '-' &&
         !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

FileResult CannotOpen(FileMessages& messages, const FileJob& job, const std::filesystem::path& path,
                      const std::string& reason) {
  const std::string& input = job.input;
  if (LooksLikeAnOption(job, path)) {
    return Refuse(messages,
                  "quolvex: unknown option '" + input + "' (quolvex --help lists the options)\n",
                  "err openname\n");
  }
  return Refuse(messages, "quolvex: " + input + ": cannot read: " + reason + "\n",
                "err openname\n");
}

FileResult Converted(int status, FileResult::Left left, const std::string& outputName) {
  FileResult result;
  result.status = status;
  result.left = left;
  result.outputName = outputName;
  return result;
}

// Converts the scenario into `out` and puts the output in place. Every way
// the environment fails leaves the destination as it was; a damaged
// scenario leaves the output committed before the damage, unless the
// previous one is to be kept.
FileResult ConvertInto(const FileJob& job, FileMessages& messages, OutputFile& out,
                       ScenarioSource& scenario, const std::string& outputName) {
  messages.Out(Banner(job.input));
  ConversionSettings settings;
  if (job.progress != nullptr) settings.progress = &job.progress->decoded;
  Outcome end;
  try {
    end = ConvertScenario(scenario, out, settings);
  } catch (const OutputFileError& error) {
    out.Abandon();
    return SaveFileFailed(messages, outputName, error.reason);
  } catch (const InputFileError& error) {
    out.Abandon();
    messages.Err("quolvex: " + job.input + ": cannot read: " + error.reason + "\n");
    messages.Out(kErrorLine);
    return Converted(kRejected, FileResult::Left::kNothing, outputName);
  }
  const bool outOfMemory = end.ending == Outcome::Ending::kOutOfMemory;
  const bool keepPrevious = !end.converted() && (outOfMemory || job.keepPreviousOnStop);
  if (keepPrevious) out.Abandon();
  messages.Err(StopReport(job.input, end));
  if (keepPrevious && !outOfMemory) {
    messages.Err("quolvex: " + outputName + ": the previous output is kept\n");
  }
  if (PrintsErrorLine(end)) messages.Out(kErrorLine);
  const int status = ExitStatusOf(end);
  if (keepPrevious) return Converted(status, FileResult::Left::kNothing, outputName);
  try {
    out.Finish();
  } catch (const OutputFileError& error) {
    return SaveFileFailed(messages, outputName, error.reason);
  }
  return Converted(status, end.converted() ? FileResult::Left::kWhole : FileResult::Left::kPartial,
                   outputName);
}

// Everything that can be refused is refused before the scenario is read:
// the input, the output name, the destination; a pipe or a device is read
// whole only then.
FileResult Convert(const FileJob& job, FileMessages& messages) {
  const std::filesystem::path input = PathFromArgument(job.input);
  ScenarioFile scenario = ScenarioFile::Open(input);
  if (!scenario.opened()) return CannotOpen(messages, job, input, scenario.failure());
  const std::string outputName = OutputNameOf(job.input, job.outputFolder);
  if (outputName.empty()) {
    return Refuse(messages,
                  "quolvex: " + job.input + ": no output name: the file name has no '.'\n",
                  "err savename: " + job.input + "\n");
  }
  const std::filesystem::path output = PathFromArgument(outputName);
  // Never replace the scenario that is being converted.
  if (SameFile(input, output)) {
    return SaveFileFailed(messages, outputName,
                          "cannot create: it is the scenario being converted");
  }
  std::unique_ptr<OutputFile> out;
  try {
    out = OutputFile::Open(output);
  } catch (const OutputFileError& error) {
    return SaveFileFailed(messages, outputName, error.reason);
  }
  ScenarioSource* source = scenario.Load();
  if (source == nullptr) return CannotOpen(messages, job, input, scenario.failure());
  if (job.progress != nullptr) job.progress->size.store(source->Size());
  return ConvertInto(job, messages, *out, *source, outputName);
}

}  // namespace

std::string OutputNameOf(const std::string& input, const std::string& outputFolder) {
  const std::optional<std::string> beside = OutputName(input);
  if (!beside) return std::string();
  if (outputFolder.empty()) return *beside;
  const std::size_t separator = beside->find_last_of("/\\");
  std::string name = outputFolder;
  if (name.back() != '/' && name.back() != '\\') name.push_back(kSeparator);
  name.append(separator == std::string::npos ? *beside : beside->substr(separator + 1));
  return name;
}

FileResult ConvertFile(const FileJob& job, FileMessages& messages) {
  try {
    return Convert(job, messages);
  } catch (const std::bad_alloc&) {  // outside the conversion, which reports its own
    messages.Err("quolvex: " + job.input + ": out of memory\n");
    messages.Out(kErrorLine);
    FileResult result;
    result.status = kRejected;
    return result;
  }
}

}  // namespace quolvex
