#include "cli/batch/run_order.h"

#include <unordered_map>

namespace quolvex {
namespace {

// The keys a path is known by: the file, and the folded name when it has
// one; two paths that share a key may be one file.
std::vector<std::string> KeysOf(const PathIdentity& identity) {
  std::vector<std::string> keys = {identity.file};
  if (!identity.folded.empty() && identity.folded != identity.file) {
    keys.push_back(identity.folded);
  }
  return keys;
}

}  // namespace

RunOrder OrderOf(const std::vector<FileJob>& jobs) {
  RunIdentities identities;
  return OrderOf(jobs, [&identities](const std::string& path) { return identities.Of(path); });
}

RunOrder OrderOf(const std::vector<FileJob>& jobs, const IdentityOfPath& identityOf) {
  RunOrder order;
  const std::size_t files = jobs.size();
  order.waitsFor.resize(files);
  order.outputKeys.resize(files);
  if (files < 2) return order;  // nothing to wait for
  std::unordered_map<std::string, std::size_t> lastWriter;
  // The files that read a file since it was last written.
  std::unordered_map<std::string, std::vector<std::size_t>> readers;
  for (std::size_t k = 0; k < files; ++k) {
    std::vector<std::size_t>& waits = order.waitsFor[k];
    const std::vector<std::string> input = KeysOf(identityOf(jobs[k].input));
    for (const std::string& key : input) {
      if (const auto writer = lastWriter.find(key); writer != lastWriter.end()) {
        waits.push_back(writer->second);
      }
    }
    if (!jobs[k].outputName.empty()) {
      const PathIdentity output = identityOf(jobs[k].outputName);
      order.outputKeys[k] = output.file;
      for (const std::string& key : KeysOf(output)) {
        if (const auto writer = lastWriter.find(key); writer != lastWriter.end()) {
          waits.push_back(writer->second);
        }
        std::vector<std::size_t>& reading = readers[key];
        waits.insert(waits.end(), reading.begin(), reading.end());
        reading.clear();
        lastWriter[key] = k;
      }
    }
    for (const std::string& key : input) readers[key].push_back(k);
  }
  return order;
}

}  // namespace quolvex
