// The floor for a whole game converted in one process: each file copied, by
// THREADS threads, through a temporary file beside its copy that is then
// renamed over it, as the converter puts its outputs in place.
//
//   game_copy THREADS FILE...    writes FILE's copy as FILE.cpy
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

bool Copy(const std::string& input) {
  const int in = open(input.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (in < 0 || fstat(in, &info) != 0) return false;
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  const bool read = ::read(in, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(in);
  const std::string output = input + ".cpy";
  std::string temporary = input + ".tmpXXXXXX";
  const int out = mkostemp(temporary.data(), O_CLOEXEC);
  if (!read || out < 0) return false;
  const bool written = write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  const bool closed = close(out) == 0;
  return written && closed && rename(temporary.c_str(), output.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: game_copy THREADS FILE...\n", stderr);
    return 2;
  }
  const int threads = std::atoi(argv[1]);
  std::atomic<int> next{2};
  std::atomic<bool> failed{false};
  const auto work = [&] {
    for (int k = next++; k < argc; k = next++) {
      if (!Copy(argv[k])) failed = true;
    }
  };
  std::vector<std::thread> workers;
  for (int k = 1; k < threads; ++k) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
  return failed ? 1 : 0;
}
