#include "ui/Theme.h"

namespace tarnel::ui
{

const Theme& theme()
{
    static const Theme instance;
    return instance;
}

juce::FontOptions makeFontOptions (float height, bool bold)
{
    return juce::FontOptions (juce::String(), height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::FontOptions makeMonoBoldFontOptions (float height)
{
    // The bold face is asked for by its style name, not by style flags.
    return juce::FontOptions()
        .withName (juce::Font::getDefaultMonospacedFontName())
        .withHeight (height)
        .withStyle ("Bold");
}

juce::Font makeFont (float height, bool bold)
{
    return juce::Font (makeFontOptions (height, bold));
}

juce::Font makeMonoBoldFont (float height)
{
    return juce::Font (makeMonoBoldFontOptions (height));
}

} // namespace tarnel::ui
