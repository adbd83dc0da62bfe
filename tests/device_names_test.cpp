// The names that are devices on Windows, whatever follows them.
#include "cli/platform/device_names.h"

#include <gtest/gtest.h>

namespace quolvex::testing {
namespace {

TEST(DeviceNames, TellsTheDevicesFromFilesNamedLikeThem) {
  for (const char* device : {"AUX", "aux.txt", "CON.dat", "Nul", "prn.a.b", "COM1.txt", "com9",
                             "LPT1.dat", "lpt9.x", "AUX .txt", "CON "}) {
    EXPECT_TRUE(IsDeviceName(device)) << device;
  }
  for (const char* file : {"AUXX.txt", "AU.txt", "COM0.txt", "COM10.txt", "LPT.txt", "xCON.txt",
                           "CONSOLE.dat", "scene.txt", "", ".AUX", "COMx"}) {
    EXPECT_FALSE(IsDeviceName(file)) << file;
  }
}

}  // namespace
}  // namespace quolvex::testing
