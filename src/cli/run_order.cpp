#include "cli/run_order.h"

#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "cli/command_line.h"

namespace quolvex {
namespace {

// The path of the file that `name` leads to, however it is spelled.
std::string KeyOf(const std::string& name) {
  std::error_code ec;
  std::filesystem::path path = PathFromArgument(name);
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
  if (ec) resolved = std::filesystem::absolute(path, ec).lexically_normal();
  std::string key = resolved.u8string();
#ifdef _WIN32
  // File names differ there only in more than the case of their letters.
  for (char& ch : key) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
#endif
  return key;
}

}  // namespace

RunOrder OrderOf(const std::vector<std::string>& inputs,
                 const std::vector<std::string>& outputNames) {
  RunOrder order;
  order.outputKeys.resize(inputs.size());
  order.waitsFor.resize(inputs.size());
  std::unordered_map<std::string, std::size_t> lastWriter;
  // The files that read a file since it was last written.
  std::unordered_map<std::string, std::vector<std::size_t>> readers;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    std::vector<std::size_t>& waits = order.waitsFor[k];
    const std::string input = KeyOf(inputs[k]);
    if (const auto writer = lastWriter.find(input); writer != lastWriter.end()) {
      waits.push_back(writer->second);
    }
    if (!outputNames[k].empty()) {
      const std::string output = KeyOf(outputNames[k]);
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
