// Force-included into juce_graphics.cpp and juce_gui_basics.cpp only (see
// cmake/windows/HalvoWindows.cmake): GCC 12 fails on _Pragma inside a lambda
// used as a default member initialiser (juce_DirectX_windows.h), so JUCE's
// GCC warning push/pop macros expand to nothing in these two files.
#pragma once
#include <juce_core/system/juce_CompilerWarnings.h>

#undef JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE
#undef JUCE_END_IGNORE_WARNINGS_GCC_LIKE
#define JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE(...)
#define JUCE_END_IGNORE_WARNINGS_GCC_LIKE
