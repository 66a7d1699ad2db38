// Stand-in for the header of JUCE's AAX folder, which Debian's JUCE source
// strips while juce_Windowing_windows.cpp still includes it. It declares the
// two interfaces the Windows peer implements; nothing in this plug-in (VST3
// only) ever provides modifier keys through them.
#pragma once

namespace juce
{
struct ModifierKeyProvider
{
    virtual ~ModifierKeyProvider() = default;
    virtual int getWin32Modifiers() const = 0;
};

struct ModifierKeyReceiver
{
    virtual ~ModifierKeyReceiver() = default;
    virtual void setModifierKeyProvider (ModifierKeyProvider*) = 0;
    virtual void removeModifierKeyProvider() = 0;
};
} // namespace juce
