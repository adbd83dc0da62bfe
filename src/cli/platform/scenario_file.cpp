#include "cli/platform/scenario_file.h"

#ifdef _WIN32
#include "cli/platform/device_names.h"
#endif
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

#include "cli/platform/scenario_open.h"

namespace quolvex {

namespace {

// Offsets into the image are signed 32-bit.
constexpr std::size_t kLargestImage = std::numeric_limits<std::int32_t>::max();
// Said of any file of 2^31 bytes or more, the size that the offsets reach.
constexpr const char* kTooLarge = "larger than 2 GiB";

// Read with the C library, whose errno says why an open or read failed.
std::FILE* OpenForReading(const std::filesystem::path& path) { return OpenScenarioStream(path); }

[[noreturn]] void Refuse(std::string reason) {
  throw OwnFileError(FileAction::kRead, std::move(reason));
}
[[noreturn]] void RefuseWithSystem(int error) { throw SystemFileError(FileAction::kRead, error); }

// A regular file of a known size, read in order without stdio's buffer:
// the image's window is the only copy.
class StreamedFile final : public ScenarioSource {
 public:
  StreamedFile(std::unique_ptr<std::FILE, CloseFile> file, std::int64_t size)
      : file_(std::move(file)), size_(size) {
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
  }

  std::int64_t Size() const override { return size_; }

  // Asked for no more than the size leaves, a read that comes short is a
  // failure or a file that lost bytes since it was opened.
  std::size_t Read(std::uint8_t* into, std::size_t count) override {
    errno = 0;
    const std::size_t got = std::fread(into, 1, count, file_.get());
    if (got < count) {
      if (std::ferror(file_.get()) != 0) RefuseWithSystem(errno);
      Refuse("the file was shortened while it was read");
    }
    return got;
  }

 private:
  std::unique_ptr<std::FILE, CloseFile> file_;
  std::int64_t size_;
};

// A file loaded whole, given out from memory.
class LoadedSource final : public ScenarioSource {
 public:
  explicit LoadedSource(LoadedFile file) : file_(std::move(file)), bytes_(file_.view()) {}

  std::int64_t Size() const override { return bytes_.Size(); }
  std::size_t Read(std::uint8_t* into, std::size_t count) override {
    return bytes_.Read(into, count);
  }
  std::string_view bytes() const { return file_.view(); }

 private:
  LoadedFile file_;
  MemorySource bytes_;
};

// Memory for an image of `capacity` bytes, freed by ReleaseImage.
char* AllocateImage(std::size_t capacity) {
  void* bytes = std::malloc(capacity > 0 ? capacity : 1);
  if (bytes == nullptr) throw std::bad_alloc();
  return static_cast<char*>(bytes);
}

// Reads `in` whole, from where it is to its end; `size` is what the file
// said it holds, or 0.
LoadedFile LoadWhole(std::FILE* in, std::uintmax_t size) {
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  LoadedFile file;
  try {
    if (size > kLargestImage) Refuse(kTooLarge);
    // The size the file reports is read in one go, straight into memory
    // that is not zero-filled first. Reading on to the end whatever the
    // size said reads a file that is still growing, or a device without a
    // size, whole all the same.
    std::size_t capacity = size > 0 ? static_cast<std::size_t>(size) : kChunk;
    file.bytes.reset(AllocateImage(capacity));
    for (;;) {
      const std::size_t want = capacity - file.size;
      errno = 0;
      const std::size_t got = std::fread(file.bytes.get() + file.size, 1, want, in);
      file.size += got;
      if (std::ferror(in) != 0) RefuseWithSystem(errno);
      if (got < want) break;  // the end of the file
      // A file that holds what its size said ends here; looking one byte
      // ahead spares growing the buffer for more.
      errno = 0;
      const int next = std::fgetc(in);
      if (next == EOF) {
        if (std::ferror(in) != 0) RefuseWithSystem(errno);
        break;
      }
      std::ungetc(next, in);
      if (capacity >= kLargestImage) Refuse(kTooLarge);
      const std::size_t grown = capacity < kLargestImage - capacity ? 2 * capacity : kLargestImage;
      std::unique_ptr<char[], ReleaseImage> larger(AllocateImage(grown));
      std::memcpy(larger.get(), file.bytes.get(), file.size);
      file.bytes = std::move(larger);
      capacity = grown;
    }
  } catch (const std::bad_alloc&) {
    Refuse("out of memory");
  }
  return file;
}

}  // namespace

LoadedFile LoadWholeFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) Refuse("is a folder");
  errno = 0;
  const std::unique_ptr<std::FILE, CloseFile> in(OpenForReading(path));
  if (!in) RefuseWithSystem(errno);
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return LoadWhole(in.get(), ec ? 0 : size);
}

ScenarioFile ScenarioFile::Open(const std::filesystem::path& path) {
  ScenarioFile opened;
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  // Linux opens a folder and fails only the read; Windows fails the open
  // with "Permission denied". Both are plainer said this way.
  if (std::filesystem::is_directory(status)) Refuse("is a folder");
#ifdef _WIN32
  // Opening "AUX.txt" would open the device, and wait on it.
  if (IsDeviceName(path.filename().string())) {
    Refuse(path.filename().string() + " is the name of a device");
  }
#endif
  const std::uintmax_t size =
      !ec && std::filesystem::is_regular_file(status) ? std::filesystem::file_size(path, ec) : 0;
  if (!ec && size > kLargestImage) Refuse(kTooLarge);
  errno = 0;
  opened.file_.reset(OpenForReading(path));
  if (!opened.file_) RefuseWithSystem(errno);
  // A regular file that says 0 may not be empty: it is read whole too.
  if (!ec && size > 0) opened.size_ = static_cast<std::int64_t>(size);
  return opened;
}

ScenarioSource& ScenarioFile::Load() {
  if (source_) return *source_;
  if (size_ >= 0) {
    source_ = std::make_unique<StreamedFile>(std::move(file_), size_);
    return *source_;
  }
  const std::unique_ptr<std::FILE, CloseFile> file = std::move(file_);
  auto loaded = std::make_unique<LoadedSource>(LoadWhole(file.get(), 0));
  loaded_ = loaded->bytes();
  source_ = std::move(loaded);
  return *source_;
}

std::optional<std::string_view> ScenarioFile::LoadedBytes() const { return loaded_; }

void CloseFile::operator()(std::FILE* file) const { std::fclose(file); }

void ReleaseImage::operator()(char* bytes) const { std::free(bytes); }

}  // namespace quolvex
