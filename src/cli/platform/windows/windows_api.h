// <windows.h> as the shell's Windows files include it: without the parts
// that are rarely used, and without the min and max macros, which would
// replace std::min and std::max.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
