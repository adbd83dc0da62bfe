// The names that Windows gives to devices in every folder: "AUX.txt" opens
// the auxiliary device, not a file, whatever follows its first '.'.
#pragma once

#include <string_view>

namespace quolvex {

// True when `fileName` (the last component of a path) is CON, PRN, AUX,
// NUL, COM1 to COM9 or LPT1 to LPT9, in any case, alone or followed by an
// extension or by spaces.
bool IsDeviceName(std::string_view fileName);

}  // namespace quolvex
