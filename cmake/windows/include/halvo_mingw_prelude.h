// Force-included into every C++ translation unit of the Windows cross-build
// (see cmake/windows/HalvoWindows.cmake). JUCE only supports MSVC and clang-cl
// on Windows; these lines let Debian's MinGW-w64 GCC compile it.
#pragma once

#ifdef __cplusplus
 #include <cstring>  // JUCE's Windows code uses memcpy/strlen without including it (MSVC pulls it in)
#endif
#include <intrin.h>  // JUCE's Windows code uses MSVC intrinsics (_BitScanReverse, __cpuid...) unqualified

// JUCE sets JUCE_64BIT from _WIN64 only under _MSC_VER.
#ifndef JUCE_64BIT
 #define JUCE_64BIT 1
#endif

// MinGW's __uuidof(x) looks up the IID of x's own type; JUCE also applies it to
// ComSmartPtr<Interface> objects (MSVC reads the wrapped interface's uuid
// through the smart pointer's conversion), so unwrap ComSmartPtr first.
#ifdef __cplusplus
namespace juce { template <class ComClass> class ComSmartPtr; }
template <typename T> struct HalvoUuidOfType                                { using type = T; };
template <typename T> struct HalvoUuidOfType<juce::ComSmartPtr<T>>          { using type = T; };
template <typename T> struct HalvoUuidOfType<const juce::ComSmartPtr<T>>    { using type = T; };
 #undef __uuidof
 #define __uuidof(x) __mingw_uuidof<typename HalvoUuidOfType<__typeof (x)>::type>()
#endif

// juce_TargetPlatform.h has "#error MinGW is not supported": hide __MINGW32__
// while that header (include-guarded by #pragma once) is read the first time.
#if __has_include(<juce_core/system/juce_TargetPlatform.h>)
 #pragma push_macro ("__MINGW32__")
 #undef __MINGW32__
 #include <juce_core/system/juce_TargetPlatform.h>
 #pragma pop_macro ("__MINGW32__")
#endif
