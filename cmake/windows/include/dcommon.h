// Windows SDK's dcommon.h declares DEFINE_ENUM_FLAG_OPERATORS for
// DWRITE_GLYPH_IMAGE_FORMATS; MinGW's does not, and JUCE combines the flags with |.
#pragma once
#include_next <dcommon.h>

#ifdef __cplusplus
// Each operator casts through int and back, so a result may hold a bit combination that no
// enumerator names.
inline constexpr DWRITE_GLYPH_IMAGE_FORMATS operator| (DWRITE_GLYPH_IMAGE_FORMATS a, DWRITE_GLYPH_IMAGE_FORMATS b)
{
    return (DWRITE_GLYPH_IMAGE_FORMATS) ((int) a | (int) b);
}
inline constexpr DWRITE_GLYPH_IMAGE_FORMATS operator& (DWRITE_GLYPH_IMAGE_FORMATS a, DWRITE_GLYPH_IMAGE_FORMATS b)
{
    return (DWRITE_GLYPH_IMAGE_FORMATS) ((int) a & (int) b);
}
inline DWRITE_GLYPH_IMAGE_FORMATS& operator|= (DWRITE_GLYPH_IMAGE_FORMATS& a, DWRITE_GLYPH_IMAGE_FORMATS b) { return a = a | b; }
inline DWRITE_GLYPH_IMAGE_FORMATS& operator&= (DWRITE_GLYPH_IMAGE_FORMATS& a, DWRITE_GLYPH_IMAGE_FORMATS b) { return a = a & b; }
// This sets every bit outside a, including bits above the defined flags, so use it with & to clear
// a flag.
inline constexpr DWRITE_GLYPH_IMAGE_FORMATS operator~ (DWRITE_GLYPH_IMAGE_FORMATS a) { return (DWRITE_GLYPH_IMAGE_FORMATS) ~(int) a; }
#endif
