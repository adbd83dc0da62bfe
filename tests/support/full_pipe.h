// A pipe that nobody reads, filled up: a program whose standard output it
// is waits at its first write.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace quolvex::testing {

class FullPipe {
 public:
  FullPipe() {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;
    const std::string filler(4096, 'x');
    while (write(ends[1], filler.data(), filler.size()) > 0) {
    }
    fcntl(ends[1], F_SETFL, 0);  // the program's writes block
    reader_ = ends[0];
    writer_ = ends[1];
  }
  ~FullPipe() {
    CloseWriter();
    if (reader_ >= 0) close(reader_);
  }
  FullPipe(const FullPipe&) = delete;
  FullPipe& operator=(const FullPipe&) = delete;

  bool made() const { return reader_ >= 0; }
  // The end to give the program; closed here once the program has it.
  int writer() const { return writer_; }
  void CloseWriter() {
    if (writer_ >= 0) close(writer_);
    writer_ = -1;
  }

 private:
  int reader_ = -1;
  int writer_ = -1;
};

}  // namespace quolvex::testing
