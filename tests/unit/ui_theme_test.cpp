/*
 * Checks that the theme accessor hands back one shared instance whose colour and size fields hold
 * fixed table values, and that the font helpers build fonts from a height and a bold flag. The
 * first test walks the fields through member pointers, so one loop both compares each value and
 * checks from its byte offset that the fields are declared in table order. A size check then
 * leaves no room for a field without a table row. The second test sweeps several heights, plain
 * and bold, through both the option helpers and the font helpers.
 */
#include <gtest/gtest.h>

#include "ui/Theme.h"

#include <cstdint>

using tarnel::ui::Theme;

TEST (UiTheme, OneInstanceWithTheTableValuesInDeclarationOrder)
{
    const Theme& t = tarnel::ui::theme();
    // Two calls must yield the same address, so every caller reads one object rather than its own
    // copy.
    EXPECT_EQ (&t, &tarnel::ui::theme());

    struct ColourField { juce::Colour Theme::* field; std::uint32_t argb; const char* name; };
    const ColourField colours[] = {
        { &Theme::background,  0xFF0C0C0E, "background" },  { &Theme::surface,     0xFF141417, "surface" },
        { &Theme::knobBody,    0xFF1A1A1E, "knobBody" },    { &Theme::track,       0xFF26262B, "track" },
        { &Theme::outline,     0xFF34343B, "outline" },     { &Theme::accent,      0xFFE8B24C, "accent" },
        { &Theme::accentLight, 0xFFF3D38A, "accentLight" }, { &Theme::accentDark,  0xFFC9922F, "accentDark" },
        { &Theme::spareBrick,  0xFF8A2F1C, "spareBrick" },  { &Theme::teal,        0xFF37B9A8, "teal" },
        { &Theme::spareMint,   0xFF7FE6D6, "spareMint" },   { &Theme::text,        0xFFECEAE6, "text" },
        { &Theme::textDim,     0xFFA6988A, "textDim" },     { &Theme::textMuted,   0xFF6F6357, "textMuted" },
        { &Theme::clip,        0xFFFF5C4D, "clip" },        { &Theme::spareGreen,  0xFF8FCB6E, "spareGreen" },
    };
    struct FloatField { float Theme::* field; float value; const char* name; };
    const FloatField metrics[] = {
        { &Theme::spareSize1, 12.0f, "spareSize1" },   { &Theme::knobStrokeRatio, 0.16f, "knobStrokeRatio" },
        { &Theme::spareSize2, 6.0f, "spareSize2" },    { &Theme::titleFontHeight, 22.0f, "titleFontHeight" },
        { &Theme::spareSize3, 15.0f, "spareSize3" },   { &Theme::captionFontHeight, 12.0f, "captionFontHeight" },
        { &Theme::spareSize4, 11.0f, "spareSize4" },   { &Theme::smallFontHeight, 10.0f, "smallFontHeight" },
    };

    // Offsets are measured in bytes from the start of the object, so comparing them orders the
    // fields as they sit in memory.
    const auto* base = reinterpret_cast<const char*> (&t);
    // Starting at -1 lets the first field, at offset 0, pass the strictly-greater check.
    std::ptrdiff_t previousOffset = -1;
    auto expectNextField = [&] (const void* address, const char* name)
    {
        const auto offset = reinterpret_cast<const char*> (address) - base;
        EXPECT_GT (offset, previousOffset) << name << " is out of declaration order";
        previousOffset = offset;
    };

    for (const auto& c : colours)
    {
        EXPECT_EQ ((t.*c.field).getARGB(), c.argb) << c.name;
        expectNextField (&(t.*c.field), c.name);
    }
    for (const auto& m : metrics)
    {
        EXPECT_EQ (t.*m.field, m.value) << m.name;
        expectNextField (&(t.*m.field), m.name);
    }

    // Sixteen colours and eight floats are listed above, so a field added to Theme without a row
    // in these tables changes the size and fails here.
    EXPECT_EQ (sizeof (Theme), 16 * sizeof (juce::Colour) + 8 * sizeof (float));
}

TEST (UiTheme, FontHelpersPassNameStyleAndHeightThrough)
{
    // The second height comes from the theme so that the sweep includes the size the gallery uses
    // for small text, and the next line pins it to 11. The value 7.25 checks that a fractional
    // height passes through unrounded.
    const float heights[] = { 10.0f, tarnel::ui::theme().smallFontHeight + 1.0f, 12.0f, 22.0f, 7.25f };
    EXPECT_EQ (heights[1], 11.0f);

    for (float h : heights)
    {
        SCOPED_TRACE (h);

        for (bool bold : { false, true })
        {
            const auto options = tarnel::ui::makeFontOptions (h, bold);
            EXPECT_EQ (options.getName(), juce::String());
            EXPECT_EQ (options.getStyle(), juce::String (bold ? "Bold" : "Regular"));
            // Compared exactly, because the helpers must hand the height through untouched.
            EXPECT_EQ (options.getHeight(), h);
            // No typeface object is attached, so the name and style alone choose the face.
            EXPECT_EQ (options.getTypeface(), nullptr);

            // An empty name is the framework's default sans-serif typeface.
            const auto font = tarnel::ui::makeFont (h, bold);
            EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
            EXPECT_EQ (font.getTypefaceStyle(), juce::String (bold ? "Bold" : "Regular"));
            EXPECT_EQ (font.isBold(), bold);
            EXPECT_EQ (font.getHeight(), h);
        }

        const auto mono = tarnel::ui::makeMonoBoldFontOptions (h);
        EXPECT_EQ (mono.getName(), juce::Font::getDefaultMonospacedFontName());
        // The default monospaced name is the framework's placeholder string rather than a real
        // family, so both checks hold together.
        EXPECT_EQ (mono.getName(), juce::String ("<Monospaced>"));
        EXPECT_EQ (mono.getStyle(), juce::String ("Bold"));
        EXPECT_EQ (mono.getHeight(), h);
        EXPECT_EQ (mono.getTypeface(), nullptr);

        const auto monoFont = tarnel::ui::makeMonoBoldFont (h);
        EXPECT_EQ (monoFont.getTypefaceName(), juce::String ("<Monospaced>"));
        EXPECT_EQ (monoFont.getTypefaceStyle(), juce::String ("Bold"));
        // The bold style must also read back through isBold, as the plain helper's check does for
        // both flags.
        EXPECT_TRUE (monoFont.isBold());
        EXPECT_EQ (monoFont.getHeight(), h);
    }
}
