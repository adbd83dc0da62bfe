#include "cli/convert/convert_file.h"

#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "cli/convert/output_name.h"
#include "cli/platform/command_line.h"
#include "cli/platform/file_identity.h"
#include "cli/platform/output_file.h"
#include "cli/platform/scenario_file.h"

namespace quolvex {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

FileResult Refused(Refusal refusal, std::optional<FileError> error = std::nullopt) {
  FileResult result;
  result.refusal = refusal;
  result.error = std::move(error);
  result.status = kRejected;
  return result;
}

FileError Named(FileError error, const std::string& path) {
  error.path = path;
  return error;
}

// An argument that looks like an option and names nothing is taken for a
// mistyped option.
bool LooksLikeAnOption(const FileJob& job, const std::filesystem::path& path) {
  const std::string& input = job.input;
  std::error_code ec;
  return job.mayBeOption && input.size() > 1 && input[0] == '-' &&
         !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

FileResult CannotOpen(const FileJob& job, const std::filesystem::path& path, FileError error) {
  if (LooksLikeAnOption(job, path)) return Refused(Refusal::kUnknownOption);
  return Refused(Refusal::kUnreadableInput, Named(std::move(error), job.input));
}

// Converts the scenario into `out` and puts the output in place. Every way
// the environment fails leaves the destination as it was; a damaged
// scenario leaves the output committed before the damage, unless the
// previous one is to be kept.
FileResult ConvertInto(const FileJob& job, FileEvents& events, OutputFile& out,
                       ScenarioSource& scenario) {
  events.Started(job);
  ConversionSettings settings;
  if (job.progress != nullptr) settings.progress = &job.progress->decoded;
  FileResult result;
  result.status = kRejected;
  Outcome end;
  try {
    end = ConvertScenario(scenario, out, settings);
  } catch (const FileError& error) {
    out.Abandon();
    const bool input = error.action == FileAction::kRead;
    result.error = Named(error, input ? job.input : job.outputName);
    return result;
  }
  result.outcome = end;
  result.status = StatusOf(end);
  const bool outOfMemory = end.ending == Outcome::Ending::kOutOfMemory;
  if (!end.converted() && (outOfMemory || job.keepPreviousOnStop)) {
    out.Abandon();
    result.previousKept = true;
    result.previousExisted = out.ReplacesAFile();
    return result;
  }
  try {
    out.Finish();
  } catch (const FileError& error) {
    result.error = Named(error, job.outputName);
    result.status = kRejected;
    return result;
  }
  result.left = end.converted() ? FileResult::Left::kWhole : FileResult::Left::kPartial;
  return result;
}

// Everything that can be refused is refused before the scenario is read:
// the input, the output name, the destination; a pipe or a device is read
// whole only then.
FileResult Convert(const FileJob& job, FileEvents& events) {
  const std::filesystem::path input = PathFromArgument(job.input);
  std::optional<ScenarioFile> scenario;
  try {
    scenario = ScenarioFile::Open(input);
  } catch (const FileError& error) {
    return CannotOpen(job, input, error);
  }
  if (job.outputName.empty()) return Refused(Refusal::kNoOutputName);
  // Never replace the scenario that is being converted.
  if (SameFile(job.input, job.outputName)) {
    return Refused(Refusal::kOutputRefused,
                   Named(OwnFileError(FileAction::kCreate, "it is the scenario being converted"),
                         job.outputName));
  }
  std::unique_ptr<OutputFile> out;
  try {
    out = OutputFile::Open(PathFromArgument(job.outputName), job.capabilities);
  } catch (const FileError& error) {
    return Refused(Refusal::kOutputRefused, Named(error, job.outputName));
  }
  ScenarioSource* source = nullptr;
  try {
    source = &scenario->Load();
  } catch (const FileError& error) {
    return CannotOpen(job, input, error);
  }
  if (job.progress != nullptr) job.progress->size.store(source->Size());
  return ConvertInto(job, events, *out, *source);
}

}  // namespace

std::string OutputNameOf(const std::string& input, const std::string& outputFolder) {
  const std::optional<std::string> beside = OutputName(input);
  if (!beside) return std::string();
  if (outputFolder.empty()) return *beside;
  const std::size_t separator = beside->find_last_of(kPathSeparators);
  std::string name = outputFolder;
  if (kPathSeparators.find(name.back()) == std::string_view::npos) name.push_back(kSeparator);
  name.append(separator == std::string::npos ? *beside : beside->substr(separator + 1));
  return name;
}

FileResult ConvertFile(const FileJob& job, FileEvents& events) {
  FileResult result;
  try {
    result = Convert(job, events);
  } catch (const std::bad_alloc&) {  // outside the conversion, which reports its own
    result = FileResult();
    result.outOfMemory = true;
    result.status = kRejected;
  }
  events.Ended(job, result);
  return result;
}

}  // namespace quolvex
