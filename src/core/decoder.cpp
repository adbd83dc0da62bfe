// The decode loop, the opcode table and the conversion driver.
#include "quolvex.h"

#include <array>
#include <cstdio>
#include <memory>
#include <new>

#include "instructions/handlers.h"
#include "output/sequence_filters.h"
#include "stops.h"

namespace quolvex {
namespace {

constexpr std::int64_t kHeaderWordOffset = 24;
constexpr std::uint32_t kHeaderBytesBeforeCode = 99;

// One entry per opcode byte; an empty entry is the error stop.
constexpr std::array<Handler, 256> kOpcodeTable = [] {
  std::array<Handler, 256> table{};
  table[0x00] = D00;
  table[0x01] = D01;
  table[0x02] = D02;
  table[0x03] = D03;
  table[0x04] = D04;
  table[0x0b] = D0b;
  table[0x0c] = D0c;
  table[0x0e] = D0e;
  table[0x13] = D13;
  table[0x15] = D15;
  table[0x16] = D16;
  table[0x17] = D17;
  table[0x19] = D19;
  table[0x1b] = D1b;
  table[0x1c] = D1c;
  table[0x20] = D20;
  table[0x31] = D31;
  for (int op : {0x37, 0x39, 0x56, 0x57}) table[op] = D37_57;
  for (int op = 0x3b; op <= 0x43; ++op) table[op] = D37_57;
  for (int op = 0x49; op <= 0x51; ++op) table[op] = D37_57;
  table[0x58] = D58;
  table[0x59] = D59;
  table[0x5b] = D5b;
  table[0x5c] = D5c;
  table[0x60] = D60;
  table[0x63] = D63;
  for (int op : {0x64, 0x65, 0x67, 0x68, 0x69, 0x6a}) table[op] = D64_6a;
  table[0x6d] = D6d;
  table[0x73] = D73;
  table[0xfe] = Dfe_ff;
  table[0xff] = Dfe_ff;
  return table;
}();

// The code start: 4 times the header word plus 99, modulo 2^32. It must
// name a byte of the image.
std::int32_t CodeStart(const Image& img) {
  if (img.size() < kHeaderWordOffset + 4) Error("the header is shorter than 28 bytes");
  const auto word = static_cast<std::uint32_t>(img.ReadInt(kHeaderWordOffset));
  const auto start = static_cast<std::int32_t>(word * 4u + kHeaderBytesBeforeCode);
  if (start < 0 || start >= img.size()) {
    char reason[80];
    std::snprintf(reason, sizeof reason, "the code start %d lies outside the scenario", start);
    Error(reason);
  }
  return start;
}

std::string ErrorReport(std::string_view inputName, std::int32_t offset,
                        const std::string& reason) {
  char where[32];
  std::snprintf(where, sizeof where, ": error at offset 0x%06x: ", static_cast<unsigned>(offset));
  std::string report = "quolvex: ";
  report.append(inputName).append(where).append(reason).append("\n");
  return report;
}

}  // namespace

// Most scenarios convert to about their own size. Written over the image,
// the output needs no memory of its own until it overtakes the reading;
// otherwise room for that much up front spares it the copies and fresh
// pages of growing step by step. Pages that are never written cost
// nothing, and when the room cannot be had the output grows as it goes.
Conversion::Conversion(std::string_view bytes, std::string* buffer) : img(bytes), savelog(out) {
  if (buffer != nullptr) {
    char* const first = &(*buffer)[0];
    out.WriteOver(first, buffer->size(), static_cast<std::size_t>(bytes.data() - first),
                  &img.curpos);
    return;
  }
  try {
    out.Reserve(bytes.size());
  } catch (const std::bad_alloc&) {
  }
}

void D00(Conversion& c) {
  SeenSaveLog(c, "end\n");
  c.isEnd = true;
}

void DecodeSub(Conversion& c) {
  c.adr.SeenPushAdr(c.img.curpos, c.savelog.committed());
  c.instrStart = c.img.curpos;
  c.cmd = c.img.ReadByte();
  const Handler handler = kOpcodeTable[c.cmd];
  if (handler == nullptr) {
    char reason[40];
    std::snprintf(reason, sizeof reason, "no instruction has opcode 0x%02x", c.cmd);
    Error(reason);
  }
  handler(c);
}

void Decode(Conversion& c) {
  c.img.headpos = CodeStart(c.img);
  c.img.curpos = c.img.headpos;
  c.isEnd = false;
  // An end instruction inside a filter sequence lets the sequence finish.
  do {
    DecodeSub(c);
    FilterStep(c);
  } while (!c.isEnd);
}

namespace {

// `writable`, when given, holds `image` and receives the output.
ConversionResult Convert(std::string_view image, std::string* writable,
                         std::string_view inputName) {
  ConversionResult result;
  result.stdoutText.append("quolvex ... ").append(inputName).append("\n");
  std::unique_ptr<Conversion> state;
  try {
    state = std::make_unique<Conversion>(image, writable);
  } catch (const std::bad_alloc&) {  // no room for the tables
    result.stdoutText.append("Error\n");
    result.stderrText = ErrorReport(inputName, 0, "out of memory");
    result.status = kRejected;
    return result;
  }
  Conversion& c = *state;
  try {
    Decode(c);
    c.adr.SeenCalcAdr(c.out);
  } catch (const ErrorStop& stop) {
    result.stdoutText.append("Error\n");
    result.stderrText = ErrorReport(inputName, c.instrStart, stop.reason);
    result.status = kRejected;
  } catch (const AssertionStop& stop) {
    result.stderrText.append("Assertion failed: ")
        .append(stop.expression)
        .append(", file quolvex, line ")
        .append(std::to_string(stop.line))
        .append("\n");
    result.status = kAssertionFailed;
  } catch (const std::bad_alloc&) {
    result.stdoutText.append("Error\n");
    result.stderrText = ErrorReport(inputName, c.instrStart, "out of memory");
    result.status = kRejected;
  }
  // A stop loses the pending line of the instruction it stopped.
  c.out.Truncate(c.savelog.committed());
  if (c.out.writingOver()) {
    writable->resize(c.out.size());
    result.script = std::move(*writable);
  } else {
    result.script = c.out.Release();
  }
  return result;
}

}  // namespace

ConversionResult ConvertScenario(std::string_view image, std::string_view inputName) {
  return Convert(image, nullptr, inputName);
}

std::size_t OutputHeadroom(std::size_t imageSize) {
  constexpr std::size_t kLeastHeadroom = 256;
  return imageSize / 16 + kLeastHeadroom;
}

ConversionResult ConvertScenarioInPlace(std::string buffer, std::size_t imageStart,
                                        std::string_view inputName) {
  const std::string_view image = std::string_view(buffer).substr(imageStart);
  return Convert(image, &buffer, inputName);
}

}  // namespace quolvex
