/*
 * Opens the job's input as two sources, runs ListScenario over both through fingerprints, and
 * hands the row texts to the caller's writer in chunks. OpenPasses has to set both source pointers
 * before Convert wraps them. The fingerprints are compared after the last flush, so a mismatch is
 * reported when the script has already gone out. File errors become a FileResult on the way, and
 * ConvertToStream turns running out of memory into one too.
 */
#include "cli/listing/script_to_stream.h"

#include <memory>
#include <new>
#include <optional>
#include <string>

#include "cli/listing/pass_fingerprint.h"
#include "cli/platform/scenario_file.h"

namespace quolvex {
namespace {

// The rows' texts joined, which are the script: handed on in chunks.
class ScriptPieces final : public ListingSink {
 public:
  ScriptPieces(ScriptWriter write, void* context) : write_(write), context_(context) {}

  void BeginRow(std::int32_t, std::uint32_t, std::uint8_t) override {}
  // A piece is never split, so a chunk can be longer than kOutputChunkBytes; a shorter remainder
  // waits for the next piece or the final Flush.
  void RowText(std::string_view piece) override {
    pending_.append(piece);
    if (pending_.size() >= kOutputChunkBytes) Flush();
  }
  void EndRow() override {}

  void Flush() {
    if (!pending_.empty()) write_(pending_, context_);
    pending_.clear();
  }

 private:
  ScriptWriter write_;
  void* context_;
  std::string pending_;
};

FileResult Failed(FileError error, const std::string& path) {
  FileResult result;
  error.path = path;
  result.error = std::move(error);
  result.status = kRejected;
  return result;
}

// Both passes' sources: a regular file opened twice, a pipe or a device
// read whole once and given to both.
struct Passes {
  std::optional<ScenarioFile> first;
  std::optional<ScenarioFile> second;
  std::unique_ptr<MemorySource> loadedAgain;
  // Borrowed, not owned: both are set only once OpenPasses has returned nullopt, and Passes must
  // outlive the fingerprints that read through them.
  ScenarioSource* firstSource = nullptr;
  ScenarioSource* secondSource = nullptr;
};

std::optional<FileResult> OpenPasses(const FileJob& job, Passes& passes) {
  if (std::optional<FileResult> refused = OpenInput(job, passes.first)) return refused;
  try {
    passes.firstSource = &passes.first->Load();
    // Loaded bytes mean the input was read whole, so the second pass takes them from memory: a
    // pipe could not give them again. `first` stays in Passes meanwhile.
    if (const std::optional<std::string_view> loaded = passes.first->LoadedBytes()) {
      passes.loadedAgain = std::make_unique<MemorySource>(*loaded);
      passes.secondSource = passes.loadedAgain.get();
      return std::nullopt;
    }
  } catch (const FileError& error) {
    return Failed(error, job.input);
  }
  // A second opening gives this pass its own read position, but the path may lead to other
  // contents by now.
  if (std::optional<FileResult> refused = OpenInput(job, passes.second)) return refused;
  try {
    passes.secondSource = &passes.second->Load();
  } catch (const FileError& error) {
    return Failed(error, job.input);
  }
  return std::nullopt;
}

FileResult Convert(const FileJob& job, FileEvents& events, ScriptWriter write, void* context) {
  Passes passes;
  if (std::optional<FileResult> refused = OpenPasses(job, passes)) return *refused;
  events.Started(job);
  FingerprintedSource firstPass(*passes.firstSource);
  FingerprintedSource secondPass(*passes.secondSource);
  ScriptPieces script(write, context);
  Outcome end;
  try {
    end = ListScenario(firstPass, secondPass, script);
    // Kept inside the try because writing the last chunk can throw FileError too.
    script.Flush();
  } catch (const FileError& error) {
    // A write error keeps the path that the writer put in it; other errors are reported under the
    // input's path.
    const bool output = error.action == FileAction::kWrite;
    return Failed(error, output ? error.path : job.input);
  }
  if (!firstPass.SameBytesAs(secondPass)) {
    return Failed(OwnFileError(FileAction::kRead, "the file changed while it was read"), job.input);
  }
  FileResult result;
  result.outcome = end;
  result.status = StatusOf(end);
  return result;
}

}  // namespace

FileResult ConvertToStream(const FileJob& job, FileEvents& events, ScriptWriter write,
                           void* context) {
  FileResult result;
  try {
    result = Convert(job, events, write, context);
  } catch (const std::bad_alloc&) {  // outside the conversion, which reports its own
    result = FileResult();
    result.outOfMemory = true;
    result.status = kRejected;
  }
  // Also reached when the input was refused, in which case Started was not sent.
  events.Ended(job, result);
  return result;
}

}  // namespace quolvex
