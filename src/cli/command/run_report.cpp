/*
 * Writes the run's results as JSON lines and looks after the file that holds them. The file is
 * opened through OpenReportOrRefuse before any conversion, RunReport builds the whole text once
 * the results are known, and FinishReport writes it and puts it in place. The jobs, the results
 * and the replacements are parallel lists: one index means the same file in each.
 */
#include "cli/command/run_report.h"

#include <cstdio>
#include <optional>

#include "cli/batch/replacements.h"
#include "cli/command/failure_reasons.h"
#include "cli/command/file_texts.h"
#include "cli/command/utf8.h"
#include "cli/platform/command_line.h"
#include "cli/platform/file_identity.h"

namespace quolvex {
namespace {

// The order of the tests decides. A refusal comes first, then the conversion's own ending, and an
// error counts only when there is no outcome: a file that converted but whose output then failed
// is still "converted", and its status and reason tell of the failure.
const char* OutcomeName(const FileResult& result) {
  if (result.refusal != Refusal::kNone) return "refused";
  if (result.outcome) {
    switch (result.outcome->ending) {
      case Outcome::Ending::kConverted:
        return "converted";
      case Outcome::Ending::kAssertionStop:
        return "assertion_stop";
      case Outcome::Ending::kErrorStop:
      case Outcome::Ending::kOutOfMemory:
        return "error_stop";
    }
  }
  // Started, and failed as an error stop does: "Error" on standard output.
  if (result.error || result.outOfMemory) return "error_stop";
  return "not_started";
}

const char* Bool(bool value) { return value ? "true" : "false"; }

std::string ReportLine(const FileJob& job, const FileResult& result, const FileJob* replacer) {
  const std::optional<FailureReason> failure = FailureOf(result);
  // True for the error stop and for memory running out within the conversion. An assertion stop
  // reports a null offset although its outcome has that field, and so does a read that failed
  // without an outcome.
  const bool errorStop = result.outcome && result.outcome->ending != Outcome::Ending::kConverted &&
                         result.outcome->ending != Outcome::Ending::kAssertionStop;
  std::string line = "{\"input\": " + JsonPath(job.input);
  line += ", \"output\": " + (job.outputName.empty() ? "null" : JsonPath(job.outputName));
  line += ", \"outcome\": \"" + std::string(OutcomeName(result)) + "\"";
  line += ", \"reason\": " + (failure ? JsonString(failure->reported) : "null");
  line += ", \"offset\": " + (errorStop ? std::to_string(result.outcome->offset) : "null");
  line += ", \"status\": " + std::to_string(result.status);
  line += ", \"partial\": " + std::string(Bool(result.left == FileResult::Left::kPartial));
  line += ", \"replaced_by\": " + (replacer != nullptr ? JsonPath(replacer->input) : "null");
  line += ", \"unchanged\": " + std::string(Bool(result.unchanged)) + "}\n";
  return line;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (const char ch : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test for
    // control characters below; as an unsigned value it is copied unchanged.
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      json += '\\';
      json += ch;
    } else if (ch == '\n') {
      json += "\\n";
    } else if (ch == '\t') {
      json += "\\t";
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      json += escaped;
    } else {
      json += ch;
    }
  }
  return json + "\"";
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t left = bytes.size() - at;
    // Three bytes form a 24-bit group that is read as four 6-bit digits; missing bytes count as
    // zero and their digits become '='. The single byte "A" (0x41) gives the group 0x410000,
    // digits 16 and 16, and so "QQ==".
    unsigned group = static_cast<unsigned char>(bytes[at]) << 16;
    if (left > 1) group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[at + 2]);
    text += kDigits[(group >> 18) & 63];
    text += kDigits[(group >> 12) & 63];
    text += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    text += left > 2 ? kDigits[group & 63] : '=';
  }
  return text;
}

std::string JsonPath(const std::string& path) {
  // A file name can be any bytes, but a JSON text must be valid Unicode; base64 keeps such a name
  // exact.
  if (IsValidUtf8(path)) return "{\"text\": " + JsonString(path) + "}";
  return "{\"bytes\": \"" + Base64(path) + "\"}";
}

std::string RunReport(const std::vector<FileJob>& jobs, const std::vector<FileResult>& results,
                      const std::vector<std::size_t>& replacedBy) {
  std::string report;
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    // Either an index into `jobs` or kNotReplaced, which must be ruled out before it is used as an
    // index.
    const std::size_t replacer = replacedBy[k];
    report += ReportLine(jobs[k], results[k], replacer == kNotReplaced ? nullptr : &jobs[replacer]);
  }
  return report;
}

std::unique_ptr<OutputFile> OpenReport(const std::string& path, const std::vector<FileJob>& jobs,
                                       const OutputCapabilities& capabilities) {
  const auto refused = [&path](std::string reason) {
    FileError error = OwnFileError(FileAction::kCreate, std::move(reason));
    error.path = path;
    return error;
  };
  // Runs before anything is opened, so a refusal leaves no new file behind. Without this check the
  // finished report would take the place of an input or of a converted output. A job without an
  // output name has only its input compared.
  for (const FileJob& job : jobs) {
    if (SameFile(path, job.input)) throw refused("it is the input " + job.input);
    if (!job.outputName.empty() && SameFile(path, job.outputName)) {
      throw refused("it is the output of " + job.input);
    }
  }
  try {
    return OutputFile::Open(PathFromArgument(path), capabilities);
  } catch (FileError& error) {
    // The error is caught by reference and rethrown with a bare throw, so the same object goes on,
    // now naming the path as the user gave it.
    error.path = path;
    throw;
  }
}

bool OpenReportOrRefuse(const std::string& path, const std::vector<FileJob>& jobs,
                        const OutputCapabilities& capabilities, Console& console,
                        const NameStyle& names, std::unique_ptr<OutputFile>& report) {
  // True with `report` left as it was: the result alone does not say that a report is open, so the
  // caller has to look at the pointer too.
  if (path.empty()) return true;
  try {
    report = OpenReport(path, jobs, capabilities);
  } catch (const FileError& error) {
    // Only a FileError becomes a refusal here; other exceptions, such as std::bad_alloc, go on to
    // the caller.
    PrintRunRefusal(console, error, names);
    return false;
  }
  return true;
}

void FinishReport(OutputFile& file, const std::string& path, const std::string& report) {
  try {
    file.Write(report);
    // Has to follow the write, since it puts the file in place; an error from either step gets the
    // path below.
    file.Finish();
  } catch (FileError& error) {
    error.path = path;
    throw;
  }
}

}  // namespace quolvex
