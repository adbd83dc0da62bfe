// --report FILE: one JSON object a line for each file of the run, in the
// order of the files:
//
//   {"input": PATH, "output": PATH or null, "outcome": "converted",
//    "reason": null, "offset": null, "status": 0, "partial": false,
//    "replaced_by": null, "unchanged": false}
//
// "outcome" is "converted" (the conversion ran to its end; "status" and
// "reason" tell when its output then failed), "error_stop" (what printed
// "Error": a damaged scenario, out of memory, a read that failed midway),
// "assertion_stop", "refused" (before the banner) or "not_started".
// "offset" is an error stop's, "partial" says that a partial output was
// left, "replaced_by" names the later input whose output took this one's
// place. A PATH is {"text": "..."} when it is valid UTF-8, otherwise
// {"bytes": "BASE64"} of its bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch/console.h"
#include "cli/command/shown_names.h"
#include "cli/convert/convert_file.h"
#include "cli/platform/output_file.h"

namespace quolvex {

// `text` as a JSON string, quotes included: '"', '\' and the control
// characters escaped, every other byte as it is.
std::string JsonString(std::string_view text);
// The standard base64 of `bytes`, padded with '='.
std::string Base64(std::string_view bytes);
// {"text": "..."} or {"bytes": "..."}.
std::string JsonPath(const std::string& path);

// The report's lines; `replacedBy` is ReplacedBy's.
std::string RunReport(const std::vector<FileJob>& jobs, const std::vector<FileResult>& results,
                      const std::vector<std::size_t>& replacedBy);

// Opens the report's file before the run, as an output is opened (a
// temporary file, renamed over `path` at the end). Throws FileError naming
// `path`: kCreate when it is one of the run's inputs or outputs, or cannot
// be created.
std::unique_ptr<OutputFile> OpenReport(const std::string& path, const std::vector<FileJob>& jobs,
                                       const OutputCapabilities& capabilities);
// The report of a run that asked for one (`path` not empty) opened into
// `report`; false, with the refusal printed on `console`, when it cannot
// be: the run is then refused before any file is converted.
bool OpenReportOrRefuse(const std::string& path, const std::vector<FileJob>& jobs,
                        const OutputCapabilities& capabilities, Console& console,
                        const NameStyle& names, std::unique_ptr<OutputFile>& report);
// Writes `report` and puts the file in place; throws FileError naming `path`.
void FinishReport(OutputFile& file, const std::string& path, const std::string& report);

}  // namespace quolvex
