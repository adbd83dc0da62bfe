// Music, sound effects and waits.
#include "core/instructions/forms.h"
#include "core/instructions/handlers.h"

namespace quolvex {

void DecodeSound(Decoding& d) {
  // A bgm name is written bare, a wav name between double quotes.
  static constexpr Form kForms[] = {
      {0x01, "t", "bgm %s 1\n"}, {0x03, "t", "bgm %s 0\n"},   {0x10, "v", "bgm_fade %d\n"},
      {0x11, "", "bgm_stop\n"},  {0x30, "t", "wav \"%s\"\n"}, {0x36, "", "wav_stop\n"},
      {0x38, "", "wav_stop3\n"},
  };
  DecodeForm(d, kForms);
}

void DecodeWait(Decoding& d) {
  static constexpr Form kForms[] = {
      {0x01, "v", "wait %d\n"},  {0x02, "vv", "wait2 %d %d\n"}, {0x03, "", kNoLine},
      {0x04, "v", "wait3 %d\n"}, {0x05, "vv", "wait4 %d %d\n"}, {0x10, "", kNoLine},
      {0x11, "", kNoLine},       {0x13, "", kNoLine},
  };
  DecodeForm(d, kForms);
}

}  // namespace quolvex
