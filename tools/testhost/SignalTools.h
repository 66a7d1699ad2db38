#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace halvo::host
{

// A sibilant test signal: a voiced harmonic tone (fundamental 165 Hz, harmonics
// falling off up to about 4 kHz, a slow vowel-like amplitude swell) with bursts
// of noise band-limited to about 5-10 kHz, like "s" sounds, every 0.6 s.
// Deterministic: the same arguments give the same samples.
juce::AudioBuffer<float> makeSibilantSignal (double sampleRate, int numChannels, double seconds);

// A sine of the given frequency and peak amplitude on every channel.
juce::AudioBuffer<float> makeSine (double sampleRate, int numChannels, int numSamples, double frequency,
                                   float amplitude);

float peakOf (const juce::AudioBuffer<float>& audio, int startSample = 0);

inline double toDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }

// RMS level in dB (all channels together) of the audio passed through a
// fourth-order high-pass (cutoffHz > 0) or low-pass (cutoffHz < 0, at
// -cutoffHz) filter; from startSample on, to skip filter settling.
double bandLevelDb (const juce::AudioBuffer<float>& audio, double sampleRate, double cutoffHz, int startSample = 0);

// RMS level in dB of the whole band (no filter).
double levelDb (const juce::AudioBuffer<float>& audio, int startSample = 0);

bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error);

// Writes 32-bit float WAV so that what the plug-in produced is kept bit for bit.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error);

// How far two renders of 32-bit float WAV audio lie apart, sample by sample.
struct WavComparison
{
    juce::String error;          // not empty: no comparison was possible (unreadable, not
                                 // 32-bit float, different shape, or a silent reference)
    double largest = 0.0;        // the largest absolute difference; infinite where one file
                                 // holds a NaN or infinity that the other does not
    juce::int64 sample = 0;      // where the largest difference is (its first occurrence)
    int channel = 0;
    float referencePeak = 0.0f;  // the reference's largest absolute sample
};

WavComparison compareWavFiles (const juce::File& reference, const juce::File& other);

} // namespace halvo::host
