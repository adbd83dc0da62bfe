// Image display, animation, fade, shake, image copy and flash.
#include <cstdint>
#include <cstdio>

#include "instructions/forms.h"
#include "instructions/handlers.h"
#include "reader/operands.h"
#include "reader/text_operands.h"
#include "stops.h"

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

// Reads one image item and appends its piece of an img3 or img4 line.
void DecodeImageItem(Conversion& c, bool img3) {
  const std::uint8_t kind = c.img.ReadByte();
  ReadText(c, c.itemText);
  if (!c.itemText.empty()) c.imageName.assign(c.itemText.view());
  if (kind < 1 || kind > 4) {
    char reason[48];
    std::snprintf(reason, sizeof reason, "image item of kind %d", kind);
    Error(reason);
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
  c.savelog.Append(img3 ? item.img3Format : item.img4Format, args, args + count);
}

void DecodeImg3(Conversion& c) {
  const std::uint8_t count = c.img.ReadByte();
  ReadText(c, c.imageName);
  ReadValue(c);
  SeenSaveLog(c, "img3 ");
  for (int k = 0; k < count; ++k) DecodeImageItem(c, true);
  SeenSaveLog(c, "\n");
}

void DecodeImg4(Conversion& c) {
  const std::uint8_t count = c.img.ReadByte();
  ReadValue(c);
  const std::int32_t lineValue = ReadValue(c);
  SeenSaveLog(c, "img4 %d %d ", std::int32_t{count}, lineValue);
  for (int k = 0; k < count; ++k) DecodeImageItem(c, false);
  SeenSaveLog(c, "\n");
}

}  // namespace

void D0b(Conversion& c) {
  // Each image instruction starts with no current image name.
  c.imageName.clear();
  const std::uint8_t sub = c.img.Peek();
  if (sub == kImg3 || sub == kImg4) {
    c.subcmd = c.img.ReadByte();
    if (sub == kImg3) {
      DecodeImg3(c);
    } else {
      DecodeImg4(c);
    }
    return;
  }
  DecodeForm(c, kImageForms);
}

void D0c(Conversion& c) {
  static constexpr Form kForms[] = {{0x10, "tv", "anime_play \"%s\" %d\n"}, {0x21, "", nullptr}};
  DecodeForm(c, kForms);
}

void D13(Conversion& c) {
  static constexpr Form kForms[] = {{0x01, "v", "fade %d\n"}};
  DecodeForm(c, kForms);
}

void D17(Conversion& c) {
  static constexpr Form kForms[] = {{0x01, "v", "shake %d\n"}};
  DecodeForm(c, kForms);
}

void D64_6a(Conversion& c) {
  static constexpr Form kCopyForms[] = {
      {0x01, "vvvvvvvv", "pdt_copy %d %d %d %d %d %d %d %d 0\n"},
      {0x02, "xxxxxxxxx", nullptr},
      {0x11, "xx", nullptr},
  };
  static constexpr Form kSkipForms[] = {{0x15, "xxxxxxxxx", nullptr}};
  static constexpr Form kFlashForms[] = {{0x01, "xxxx", "flash\n"}};
  switch (c.cmd) {
    case 0x64:
      DecodeForm(c, kSkipForms);
      break;
    case 0x65:
      break;
    case 0x67:
      DecodeForm(c, kCopyForms);
      break;
    case 0x68:
      DecodeForm(c, kFlashForms);
      break;
    default: {
      char reason[40];
      std::snprintf(reason, sizeof reason, "no instruction has opcode 0x%02x", c.cmd);
      Error(reason);
    }
  }
}

}  // namespace quolvex
