// Where a conversion's output script goes. The conversion hands its
// committed text on in large chunks as it goes, and patches the jump
// placeholders of text already handed on through the same sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quolvex {

class ScriptSink {
 public:
  ScriptSink() = default;
  ScriptSink(const ScriptSink&) = delete;
  ScriptSink& operator=(const ScriptSink&) = delete;
  virtual ~ScriptSink() = default;

  // Appends `bytes` to the script.
  virtual void Write(std::string_view bytes) = 0;
  // Whether bytes already written can be changed (Overwrite) and taken back
  // (Truncate). A sink that cannot is given the whole script in one Write
  // at the end of the conversion, which then holds it in memory.
  virtual bool Rewritable() const = 0;
  // Writes `bytes` over the script's bytes from `offset` on, all of which
  // have been written.
  virtual void Overwrite(std::uint64_t offset, std::string_view bytes) = 0;
  // Cuts the script back to its first `size` bytes.
  virtual void Truncate(std::uint64_t size) = 0;
  // Reads back `size` bytes of the script from `offset` on, all of which
  // have been written, into `into`.
  virtual void ReadBack(std::uint64_t offset, char* into, std::size_t size) = 0;
};

// The script in memory. Rewritable by default; when not, it stands for a
// destination such as a pipe.
class StringSink final : public ScriptSink {
 public:
  explicit StringSink(bool rewritable = true) : rewritable_(rewritable) {}

  void Write(std::string_view bytes) override { script_.append(bytes); }
  bool Rewritable() const override { return rewritable_; }
  void Overwrite(std::uint64_t offset, std::string_view bytes) override {
    script_.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
  }
  void Truncate(std::uint64_t size) override { script_.resize(static_cast<std::size_t>(size)); }
  void ReadBack(std::uint64_t offset, char* into, std::size_t size) override {
    script_.copy(into, size, static_cast<std::size_t>(offset));
  }

  std::string& script() { return script_; }

 private:
  std::string script_;
  bool rewritable_;
};

}  // namespace quolvex
