#pragma once

#include "HostSession.h"
#include "RawModule.h"
#include "SignalTools.h"

#include <gtest/gtest.h>

namespace halvo::test
{

// What the module publishes through its raw VST3 interfaces; read once per run.
inline const host::RawModuleInfo& rawModule()
{
    static const auto info = host::queryRawModule (host::defaultBundle());
    return info;
}

// A fresh instance of the built bundle, loaded through JUCE's VST3 hosting.
inline std::unique_ptr<juce::AudioPluginInstance> loadFresh()
{
    juce::String error;
    auto plugin = host::loadPlugin (host::defaultBundle(), error);
    EXPECT_NE (plugin, nullptr) << error.toStdString();
    return plugin;
}

} // namespace halvo::test

namespace halvo::test
{

// Sets parameters from plain values, keyed by parameter ID string.
inline void setPlain (juce::AudioPluginInstance& plugin, std::initializer_list<std::pair<const char*, double>> values)
{
    for (const auto& [id, value] : values)
    {
        auto* p = host::findParameter (plugin, id);
        if (p == nullptr)
            ADD_FAILURE() << "no parameter " << id;
        else
            host::setPlainValue (*p, value);
    }
}

// Prepares the plug-in for the input's channel count and runs the input
// through it; returns the output.
inline juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                        double sampleRate, int blockSize,
                                        host::HostBypass bypass = host::HostBypass::off)
{
    juce::AudioBuffer<float> audio (input);
    if (! host::prepareForChannels (plugin, input.getNumChannels(), sampleRate, blockSize))
    {
        ADD_FAILURE() << "layout with " << input.getNumChannels() << " channels refused";
        return audio;
    }
    host::processInBlocks (plugin, audio, blockSize, bypass);
    plugin.releaseResources();
    return audio;
}

inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

} // namespace halvo::test
