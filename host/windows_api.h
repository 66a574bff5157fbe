// windows.h as the Windows host takes it: without the parts a console program
// never uses, and without the min and max macros, which would stand in the
// place of std::min and std::max.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
