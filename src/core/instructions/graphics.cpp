// Image display, animation, fade, shake, image copy and flash.
#include <cstdint>

#include "core/base/stops.h"
#include "core/instructions/forms.h"
#include "core/instructions/handlers.h"
#include "core/reader/operands.h"
#include "core/reader/text_operands.h"

namespace quolvex {
namespace {

constexpr std::uint8_t kImg3Sub = 0x22;
constexpr std::uint8_t kImg4Sub = 0x24;

// Sub-opcodes 0x22 and 0x24 have no row because DecodeImage takes them before this table is
// searched: their item count varies, which a fixed operand string cannot describe.
constexpr Form kImageForms[] = {
    {0x01, "tv", "img1 \"%s\" %d\n"},
    {0x03, "tv", "img1 \"%s\" %d\n"},
    {0x05, "tv", "img1 \"%s\" %d\n"},
    {0x02, "txxxxxxxxxxxxxxx", "img5 \"%s\"\n"},
    {0x04, "txxxxxxxxxxxxxxx", "img5 \"%s\"\n"},
    {0x06, "txxxxxxxxxxxxxxx", "img5 \"%s\"\n"},
    {0x10, "tx", "img2 \"%s\"\n"},
    {0x30, "", kNoLine},
    {0x31, "x", kNoLine},
    {0x33, "x", kNoLine},
};

// What an image item of each kind reads and prints. The arguments of the
// piece's format are given one letter each, in order:
//   'k' the item's kind,
//   'n' the current image name,
//   'v' the last of the item's values.
struct ItemKind {
  int values;
  Format img3Piece;
  const char* img3Args;
  Format img4Piece;
  const char* img4Args;
};

// Indexed directly by the kind byte. Row 0 just keeps index and kind equal; DecodeImageItem stops
// on kind 0 before using it.
constexpr ItemKind kItemKinds[] = {
    {0, {}, "", {}, ""},                              // 0: none
    {0, "%d \"%s\" ", "kn", "\"%s\" ", "n"},          // 1
    {1, "\"%s\" %d ", "nv", "\"%s\" ", "n"},          // 2
    {6, "%d \"%s\" ", "kn", "%d \"%s\" ", "kn"},      // 3
    {7, "%d \"%s\" %d ", "knv", "%d \"%s\" ", "kn"},  // 4
};

constexpr std::size_t kMostItemArgs = 3;

// Checks that each argument string is as long as its format's directive count and fits the args
// array of DecodeImageItem, which is filled without a bounds check. Row 0, with no format, is
// skipped.
constexpr bool ItemKindsMatchTheirFormats() {
  for (const ItemKind& item : kItemKinds) {
    if (!item.img3Piece.present()) continue;
    const auto takes = [](const Format& piece, const char* args) {
      std::size_t count = 0;
      while (args[count] != '\0') ++count;
      return count <= kMostItemArgs && piece.directives() == count;
    };
    if (!takes(item.img3Piece, item.img3Args) || !takes(item.img4Piece, item.img4Args)) {
      return false;
    }
  }
  return true;
}
static_assert(ItemKindsMatchTheirFormats(), "an image item's format and arguments disagree");

// Reads one image item and appends its piece of an img3 or img4 line.
void DecodeImageItem(Decoding& d, bool img3) {
  const std::uint8_t kind = d.image.ReadByte();
  ReadText(d, d.itemText);
  // An empty text keeps the name set earlier, by DecodeImg3 or a previous item, so consecutive
  // items can share one name.
  if (!d.itemText.empty()) d.imageName.assign(d.itemText.view());
  if (kind < 1 || kind > 4) {
    StopWithError("image item of kind %d", kind);
  }
  const ItemKind& item = kItemKinds[kind];
  std::int32_t last = 0;
  // Kind 4 reads seven values and keeps the seventh; kind 3 reads six and prints none, yet they
  // must be consumed to reach the next item.
  for (int k = 0; k < item.values; ++k) last = ReadValue(d);
  FormatArg args[kMostItemArgs];
  std::size_t count = 0;
  // Kind 2 named "a" with value 5 adds "a" 5 to an img3 line, from the letters n and v, but just
  // "a" to an img4 line.
  for (const char* letter = img3 ? item.img3Args : item.img4Args; *letter != '\0'; ++letter) {
    if (*letter == 'k') args[count++] = std::int32_t{kind};
    if (*letter == 'n') args[count++] = d.imageName;
    if (*letter == 'v') args[count++] = last;
  }
  d.script.AppendArgs(img3 ? item.img3Piece : item.img4Piece, args, args + count);
}

constexpr Format kLineEnd = "\n";

void DecodeImg3(Decoding& d) {
  static constexpr Format kImg3 = "img3 ";
  const std::uint8_t count = d.image.ReadByte();
  ReadText(d, d.imageName);
  // Discarded, but read before the command is appended, so a marker it leaves precedes "img3 ".
  ReadValue(d);
  d.script.Append(kImg3);
  for (int k = 0; k < count; ++k) DecodeImageItem(d, true);
  d.script.Append(kLineEnd);
}

// Unlike DecodeImg3, this reads no name up front, so items with empty text print an empty name
// until one brings its own.
void DecodeImg4(Decoding& d) {
  static constexpr Format kImg4 = "img4 %d %d ";
  const std::uint8_t count = d.image.ReadByte();
  ReadValue(d);
  const std::int32_t lineValue = ReadValue(d);
  d.script.Append(kImg4, std::int32_t{count}, lineValue);
  for (int k = 0; k < count; ++k) DecodeImageItem(d, false);
  d.script.Append(kLineEnd);
}

}  // namespace

void DecodeImage(Decoding& d) {
  // Each image instruction starts with no current image name.
  d.imageName.clear();
  // Peeked, not read, because DecodeForm reads the sub-opcode itself and would otherwise take the
  // next byte for it.
  const std::uint8_t sub = d.image.Peek();
  if (sub == kImg3Sub || sub == kImg4Sub) {
    d.subOpcode = d.image.ReadByte();
    if (sub == kImg3Sub) {
      DecodeImg3(d);
    } else {
      DecodeImg4(d);
    }
    return;
  }
  DecodeForm(d, kImageForms);
}

void DecodeAnimation(Decoding& d) {
  static constexpr Form kForms[] = {{0x10, "tv", "anime_play \"%s\" %d\n"}, {0x21, "", kNoLine}};
  DecodeForm(d, kForms);
}

void DecodeFade(Decoding& d) {
  static constexpr Form kForms[] = {{0x01, "v", "fade %d\n"}};
  DecodeForm(d, kForms);
}

void DecodeShake(Decoding& d) {
  static constexpr Form kForms[] = {{0x01, "v", "shake %d\n"}};
  DecodeForm(d, kForms);
}

// The opcode alone: nothing follows it and it has no line.
void DecodeEmptyInstruction(Decoding&) {}

void DecodeSkippedCopy(Decoding& d) {
  static constexpr Form kForms[] = {{0x15, "xxxxxxxxx", kNoLine}};
  DecodeForm(d, kForms);
}

void DecodeImageCopy(Decoding& d) {
  // The 0x01 row prints eight operands, the most a form allows; the final 0 is fixed text.
  static constexpr Form kForms[] = {
      {0x01, "vvvvvvvv", "pdt_copy %d %d %d %d %d %d %d %d 0\n"},
      {0x02, "xxxxxxxxx", kNoLine},
      {0x11, "xx", kNoLine},
  };
  DecodeForm(d, kForms);
}

void DecodeFlash(Decoding& d) {
  // The four values are read just to move the cursor past them.
  static constexpr Form kForms[] = {{0x01, "xxxx", "flash\n"}};
  DecodeForm(d, kForms);
}

}  // namespace quolvex
