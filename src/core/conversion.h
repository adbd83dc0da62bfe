// One conversion: the image, the script writer and the decoder, and the
// run that turns how they stopped into an Outcome. All of its state lives
// here, so conversions on several threads never see each other.
#pragma once

#include <string_view>

#include "core/decoder/decoder.h"
#include "core/output/script_writer.h"
#include "core/reader/image.h"
#include "quolvex/convert.h"

namespace quolvex {

class Conversion {
 public:
  Conversion(std::string_view image, ScriptSink& output, const ConversionSettings& settings);
  Conversion(ScenarioSource& source, ScriptSink& output, const ConversionSettings& settings);
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  // Decodes, writes the jump targets and hands the output on; after a stop,
  // hands on what was committed before it.
  Outcome Run();

  ScriptWriter& script() { return script_; }
  Decoder& decoder() { return decoder_; }

 private:
  Image image_;
  ScriptWriter script_;
  Decoder decoder_;
};

}  // namespace quolvex
