#include "core/reader/image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/base/stops.h"
#include "core/output/growth.h"

namespace quolvex {

namespace {

constexpr std::size_t kLeastWindowBytes = 64;

}  // namespace

Image::Image(std::string_view bytes)
    : window_(reinterpret_cast<std::uint8_t*>(const_cast<char*>(bytes.data()))),
      end_(static_cast<std::int64_t>(bytes.size())),
      size_(end_) {}

Image::Image(ScenarioSource& source, std::size_t windowBytes)
    : source_(&source), window_(nullptr), end_(0), size_(std::max<std::int64_t>(source.Size(), 0)) {
  // No more room than the scenario needs, so that a small one stays small.
  windowBytes = std::max(windowBytes, kLeastWindowBytes);
  capacity_ = static_cast<std::size_t>(std::min<std::int64_t>(
      static_cast<std::int64_t>(windowBytes), std::max<std::int64_t>(size_, kLeastWindowBytes)));
  window_ = static_cast<std::uint8_t*>(std::malloc(capacity_));
  if (window_ == nullptr) throw std::bad_alloc();
  try {
    Fill(std::min<std::int64_t>(size_, 1));
  } catch (...) {  // what the source throws: no destructor frees the window then
    std::free(window_);
    throw;
  }
}

Image::~Image() {
  if (source_ != nullptr) std::free(window_);
}

void Image::ShortRead() { StopWithError("the scenario ends inside an instruction"); }

void Image::Refill(std::int64_t needEnd) {
  if (!Fill(needEnd)) ShortRead();
}

bool Image::Fill(std::int64_t needEnd) {
  if (needEnd <= end_) return true;
  if (source_ == nullptr || needEnd > size_ || cursor < start_) return false;
  // The bytes from the cursor on move to the front; a cursor beyond the
  // window skips the bytes in between.
  const std::int64_t keep = cursor;
  if (keep < end_) {
    std::memmove(window_, At(keep), static_cast<std::size_t>(end_ - keep));
  } else {
    while (end_ < keep) {
      const std::size_t skipped =
          source_->Read(window_, static_cast<std::size_t>(std::min<std::int64_t>(
                                     keep - end_, static_cast<std::int64_t>(capacity_))));
      if (skipped == 0) break;
      end_ += static_cast<std::int64_t>(skipped);
    }
    if (end_ < keep) {  // the source ended before its size
      size_ = end_;
      start_ = end_;
      return false;
    }
  }
  start_ = keep;
  // How much of the window this refill fills: the next step of growth from
  // what has been read (at most the window), and never less than the
  // window holds already.
  const auto capacity = static_cast<std::int64_t>(capacity_);
  std::int64_t fill =
      std::max(end_ - start_,
               static_cast<std::int64_t>(NextStep(static_cast<std::uint64_t>(start_), capacity_)));
  // A fill that cannot hold what is needed grows: to twice its size, or
  // to the rest of the image if that is less; and the window with it.
  const std::int64_t needed = needEnd - start_;
  if (needed > fill) {
    fill = std::max(needed, std::min(2 * fill, size_ - start_));
    if (fill > capacity) {
      void* larger = std::realloc(window_, static_cast<std::size_t>(fill));
      if (larger == nullptr) throw std::bad_alloc();
      window_ = static_cast<std::uint8_t*>(larger);
      capacity_ = static_cast<std::size_t>(fill);
    }
  }
  const std::int64_t fillEnd = std::min(start_ + fill, size_);
  while (end_ < fillEnd) {
    const std::size_t got =
        source_->Read(window_ + (end_ - start_), static_cast<std::size_t>(fillEnd - end_));
    if (got == 0) {  // the source ended before its size: the image ends here
      size_ = end_;
      break;
    }
    end_ += static_cast<std::int64_t>(got);
  }
  return needEnd <= end_;
}

}  // namespace quolvex
