// The kernel services the string side of the library uses: the real Windows
// API on Windows, the POSIX stand-in elsewhere.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "posix_kernel.h"
#endif
