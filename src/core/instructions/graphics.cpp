// Image display, animation, fade, shake, image copy and flash.
#include <cstdint>

#include "core/instructions/forms.h"
#include "core/instructions/handlers.h"
#include "core/reader/operands.h"
#include "core/reader/text_operands.h"
#include "core/stops.h"

namespace quolvex {
namespace {

constexpr std::uint8_t kImg3 = 0x22;
constexpr std::uint8_t kImg4 = 0x24;

constexpr Form kImageForms[] = {
    {0x01, "tv", "img1 \"%s\" %d\n"},
    {0x03, "tv", "img1 \"%s\" %d\n"},
    {0x05, "tv", "img1 \"%s\" %d\n"},
    {0x02, "txxxxxxxxxxxxxxx", "img5 \"%s\"\n"},
    {0x04, "txxxxxxxxxxxxxxx", "img5 \"%s\"\n"},
    {0x06, "txxxxxxxxxxxxxxx", "img5 \"%s\"\n"},
    {0x10, "tx", "img2 \"%s\"\n"},
    {0x30, "", nullptr},
    {0x31, "x", nullptr},
    {0x33, "x", nullptr},
};

// What an image item of each kind reads and prints. In the piece formats,
// 'k' is the item kind, 'n' the current image name and 'v' the item's last
// value, taken in the order the letters give.
struct ItemKind {
  int values;
  const char* img3Format;
  const char* img3Args;
  const char* img4Format;
  const char* img4Args;
};

constexpr ItemKind kItemKinds[] = {
    {},                                               // 0: none
    {0, "%d \"%s\" ", "kn", "\"%s\" ", "n"},          // 1
    {1, "\"%s\" %d ", "nv", "\"%s\" ", "n"},          // 2
    {6, "%d \"%s\" ", "kn", "%d \"%s\" ", "kn"},      // 3
    {7, "%d \"%s\" %d ", "knv", "%d \"%s\" ", "kn"},  // 4
};

constexpr bool ItemKindsMatchTheirFormats() {
  for (const ItemKind& item : kItemKinds) {
    if (item.img3Format == nullptr) continue;
    const auto takes = [](const char* format, const char* args) {
      int count = 0;
      while (args[count] != '\0') ++count;
      return count <= 3 && CountDirectives(format) == count;
    };
    if (!takes(item.img3Format, item.img3Args) || !takes(item.img4Format, item.img4Args)) {
      return false;
    }
  }
  return true;
}
static_assert(ItemKindsMatchTheirFormats(), "an image item's format and arguments disagree");

// Reads one image item and appends its piece of an img3 or img4 line.
void DecodeImageItem(Conversion& c, bool img3) {
  const std::uint8_t kind = c.image.ReadByte();
  ReadText(c, c.itemText);
  if (!c.itemText.empty()) c.imageName.assign(c.itemText.view());
  if (kind < 1 || kind > 4) {
    Fail("image item of kind %d", kind);
  }
  const ItemKind& item = kItemKinds[kind];
  std::int32_t last = 0;
  for (int k = 0; k < item.values; ++k) last = ReadValue(c);
  PendingLine::Arg args[3];
  int count = 0;
  for (const char* a = img3 ? item.img3Args : item.img4Args; *a != '\0'; ++a) {
    if (*a == 'k') args[count++] = std::int32_t{kind};
    if (*a == 'n') args[count++] = c.imageName;
    if (*a == 'v') args[count++] = last;
  }
  c.pending.Append(img3 ? item.img3Format : item.img4Format, args, args + count);
}

void DecodeImg3(Conversion& c) {
  const std::uint8_t count = c.image.ReadByte();
  ReadText(c, c.imageName);
  ReadValue(c);
  Append(c, "img3 ");
  for (int k = 0; k < count; ++k) {
    DecodeImageItem(c, true);
    KeepPendingLineShort(c);
  }
  Append(c, "\n");
}

void DecodeImg4(Conversion& c) {
  const std::uint8_t count = c.image.ReadByte();
  ReadValue(c);
  const std::int32_t lineValue = ReadValue(c);
  Append(c, "img4 %d %d ", std::int32_t{count}, lineValue);
  for (int k = 0; k < count; ++k) {
    DecodeImageItem(c, false);
    KeepPendingLineShort(c);
  }
  Append(c, "\n");
}

}  // namespace

void DecodeImage(Conversion& c) {
  // Each image instruction starts with no current image name.
  c.imageName.clear();
  const std::uint8_t sub = c.image.Peek();
  if (sub == kImg3 || sub == kImg4) {
    c.subOpcode = c.image.ReadByte();
    if (sub == kImg3) {
      DecodeImg3(c);
    } else {
      DecodeImg4(c);
    }
    return;
  }
  DecodeForm(c, kImageForms);
}

void DecodeAnimation(Conversion& c) {
  static constexpr Form kForms[] = {{0x10, "tv", "anime_play \"%s\" %d\n"}, {0x21, "", nullptr}};
  DecodeForm(c, kForms);
}

void DecodeFade(Conversion& c) {
  static constexpr Form kForms[] = {{0x01, "v", "fade %d\n"}};
  DecodeForm(c, kForms);
}

void DecodeShake(Conversion& c) {
  static constexpr Form kForms[] = {{0x01, "v", "shake %d\n"}};
  DecodeForm(c, kForms);
}

// The opcode alone: nothing follows it and it has no line.
void DecodeEmptyInstruction(Conversion&) {}

void DecodeSkippedCopy(Conversion& c) {
  static constexpr Form kForms[] = {{0x15, "xxxxxxxxx", nullptr}};
  DecodeForm(c, kForms);
}

void DecodeImageCopy(Conversion& c) {
  static constexpr Form kForms[] = {
      {0x01, "vvvvvvvv", "pdt_copy %d %d %d %d %d %d %d %d 0\n"},
      {0x02, "xxxxxxxxx", nullptr},
      {0x11, "xx", nullptr},
  };
  DecodeForm(c, kForms);
}

void DecodeFlash(Conversion& c) {
  static constexpr Form kForms[] = {{0x01, "xxxx", "flash\n"}};
  DecodeForm(c, kForms);
}

}  // namespace quolvex
