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
  Refusal refusal = Refusal::kUnreadableInput;
  std::error_code ec;
  if (job.folderHint && std::filesystem::is_directory(path, ec)) {
    refusal = Refusal::kFolderNotWalked;
  } else if (job.wildcardHint && job.input.find_first_of("*?") != std::string::npos) {
    refusal = Refusal::kWildcardNotExpanded;
  }
  return Refused(refusal, Named(std::move(error), job.input));
}

// The refusals that come before the output is opened: the input, its
// output name, and an output that is the input itself. `scenario` is the
// input, opened.
std::optional<FileResult> RefusedFirst(const FileJob& job, std::optional<ScenarioFile>& scenario) {
  if (std::optional<FileResult> refused = OpenInput(job, scenario)) return refused;
  if (job.outputName.empty()) return Refused(Refusal::kNoOutputName);
  // Never replace the scenario that is being converted.
  if (SameFile(job.input, job.outputName)) {
    return Refused(Refusal::kOutputRefused,
                   Named(OwnFileError(FileAction::kCreate, "it is the scenario being converted"),
                         job.outputName));
  }
  return std::nullopt;
}

// Converts the scenario into `out`, leaving the output to be put in place.
// Every way the environment fails leaves the destination as it was; a
// damaged scenario leaves the output committed before the damage, unless
// the previous one is to be kept.
ConvertedFile ConvertInto(const FileJob& job, FileEvents& events, std::unique_ptr<OutputFile> out,
                          ScenarioSource& scenario) {
  events.Started(job);
  ConversionSettings settings;
  if (job.progress != nullptr) settings.progress = &job.progress->decoded;
  ConvertedFile converted;
  FileResult& result = converted.result;
  result.status = kRejected;
  Outcome end;
  try {
    end = ConvertScenario(scenario, *out, settings);
  } catch (const FileError& error) {
    out->Abandon();
    const bool input = error.action == FileAction::kRead;
    result.error = Named(error, input ? job.input : job.outputName);
    return converted;
  }
  result.outcome = end;
  result.status = StatusOf(end);
  const bool outOfMemory = end.ending == Outcome::Ending::kOutOfMemory;
  if (!end.converted() && (outOfMemory || job.keepPreviousOnStop)) {
    out->Abandon();
    result.previousKept = true;
    result.previousExisted = out->ReplacesAFile();
    return converted;
  }
  converted.output = std::move(out);
  return converted;
}

// Everything that can be refused is refused before the scenario is read:
// the input, the output name, the destination; a pipe or a device is read
// whole only then.
ConvertedFile Convert(const FileJob& job, FileEvents& events) {
  std::optional<ScenarioFile> scenario;
  if (std::optional<FileResult> refused = RefusedFirst(job, scenario)) {
    return ConvertedFile{std::move(*refused), nullptr};
  }
  std::unique_ptr<OutputFile> out;
  try {
    out = OutputFile::Open(PathFromArgument(job.outputName), job.capabilities);
  } catch (const FileError& error) {
    return ConvertedFile{Refused(Refusal::kOutputRefused, Named(error, job.outputName)), nullptr};
  }
  ScenarioSource* source = nullptr;
  try {
    source = &scenario->Load();
  } catch (const FileError& error) {
    return ConvertedFile{CannotOpen(job, PathFromArgument(job.input), error), nullptr};
  }
  if (job.progress != nullptr) job.progress->size.store(source->Size());
  return ConvertInto(job, events, std::move(out), *source);
}

ConvertedFile OutOfMemory() {
  ConvertedFile converted;
  converted.result.outOfMemory = true;
  converted.result.status = kRejected;
  return converted;
}

}  // namespace

std::optional<FileResult> OpenInput(const FileJob& job, std::optional<ScenarioFile>& scenario) {
  if (job.refusal != Refusal::kNone) return Refused(job.refusal, job.refusalError);
  const std::filesystem::path input = PathFromArgument(job.input);
  try {
    scenario = ScenarioFile::Open(input);
  } catch (const FileError& error) {
    return CannotOpen(job, input, error);
  }
  return std::nullopt;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string path = folder;
  if (!path.empty() && kPathSeparators.find(path.back()) == std::string_view::npos) {
    path.push_back(kJoiningSeparator);
  }
  return path.append(name);
}

std::string OutputNameOf(const std::string& input, const std::string& outputFolder) {
  std::optional<std::string> beside = OutputName(input);
  if (!beside) return std::string();
  if (outputFolder.empty()) return std::move(*beside);
  const std::size_t separator = beside->find_last_of(kPathSeparators);
  return JoinPath(outputFolder,
                  separator == std::string::npos ? *beside : beside->substr(separator + 1));
}

FileResult CheckFile(const FileJob& job) {
  std::optional<ScenarioFile> scenario;
  try {
    if (std::optional<FileResult> refused = RefusedFirst(job, scenario)) return *refused;
  } catch (const std::bad_alloc&) {
    FileResult result;
    result.outOfMemory = true;
    result.status = kRejected;
    return result;
  }
  return FileResult();
}

ConvertedFile ConvertUntilPlaced(const FileJob& job, FileEvents& events) {
  try {
    return Convert(job, events);
  } catch (const std::bad_alloc&) {  // outside the conversion, which reports its own
    return OutOfMemory();
  }
}

void PlaceOutput(const FileJob& job, ConvertedFile& converted) {
  if (!converted.output) return;
  FileResult& result = converted.result;
  const std::unique_ptr<OutputFile> out = std::move(converted.output);
  try {
    result.unchanged = out->Finish(job.keepUnchanged) == OutputFile::Placed::kUnchanged;
    result.modeNotKept = !result.unchanged && out->ModeNotKept();
  } catch (const FileError& error) {
    result.error = Named(error, job.outputName);
    result.status = kRejected;
    return;
  }
  result.left = result.outcome->converted() ? FileResult::Left::kWhole : FileResult::Left::kPartial;
}

FileResult ConvertFile(const FileJob& job, FileEvents& events) {
  ConvertedFile converted = ConvertUntilPlaced(job, events);
  PlaceOutput(job, converted);
  events.Ended(job, converted.result);
  return std::move(converted.result);
}

}  // namespace quolvex
