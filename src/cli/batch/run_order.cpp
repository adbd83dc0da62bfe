#include "cli/batch/run_order.h"

#include <unordered_map>

#include "cli/platform/file_identity.h"

namespace quolvex {

RunOrder OrderOf(const std::vector<FileJob>& jobs) {
  RunOrder order;
  const std::size_t files = jobs.size();
  order.outputKeys.resize(files);
  order.waitsFor.resize(files);
  std::unordered_map<std::string, std::size_t> lastWriter;
  // The files that read a file since it was last written.
  std::unordered_map<std::string, std::vector<std::size_t>> readers;
  for (std::size_t k = 0; k < files; ++k) {
    std::vector<std::size_t>& waits = order.waitsFor[k];
    const std::string input = FileIdentity(jobs[k].input);
    if (const auto writer = lastWriter.find(input); writer != lastWriter.end()) {
      waits.push_back(writer->second);
    }
    if (!jobs[k].outputName.empty()) {
      const std::string output = FileIdentity(jobs[k].outputName);
      if (const auto writer = lastWriter.find(output); writer != lastWriter.end()) {
        waits.push_back(writer->second);
      }
      std::vector<std::size_t>& reading = readers[output];
      waits.insert(waits.end(), reading.begin(), reading.end());
      reading.clear();
      lastWriter[output] = k;
      order.outputKeys[k] = output;
    }
    readers[input].push_back(k);
  }
  return order;
}

}  // namespace quolvex
