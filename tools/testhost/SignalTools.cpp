/*
 * Makes deterministic test audio, measures it, and moves it through WAV files for the test host.
 * The generators build whole buffers at once. The measurements scan every channel from a start
 * sample on, and bandLevelDb filters a copy with the file-local FourthOrder before handing it to
 * levelDb. readWav and compareWavFiles share readWavSamples; the comparison uses its float-only
 * mode, so it sees the stored bits rather than converted values.
 */
#include "SignalTools.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace halvo::host
{

namespace
{
// Two cascaded Butterworth-Q biquads: a fourth-order filter.
class FourthOrder
{
public:
    // Both stages share the cutoff and differ only in Q. Each IIRFilter keeps its own history
    // between process calls, so one object must be fed one continuous stream.
    FourthOrder (double sampleRate, double cutoffHz, bool highPass)
    {
        const auto c = highPass ? juce::IIRCoefficients::makeHighPass (sampleRate, cutoffHz, 0.5412)
                                : juce::IIRCoefficients::makeLowPass (sampleRate, cutoffHz, 0.5412);
        const auto d = highPass ? juce::IIRCoefficients::makeHighPass (sampleRate, cutoffHz, 1.3066)
                                : juce::IIRCoefficients::makeLowPass (sampleRate, cutoffHz, 1.3066);
        first.setCoefficients (c);
        second.setCoefficients (d);
    }

    void process (float* samples, int n)
    {
        first.processSamples (samples, n);
        second.processSamples (samples, n);
    }

private:
    juce::IIRFilter first, second;
};
} // namespace

juce::AudioBuffer<float> makeSibilantSignal (double sampleRate, int numChannels, double seconds)
{
    // The length is seconds times rate, rounded: 4 s at 48 kHz gives 192000 samples.
    const auto numSamples = (int) std::lround (seconds * sampleRate);
    juce::AudioBuffer<float> out (numChannels, numSamples);
    out.clear();

    // Voiced part: a sum of harmonics with a 1/k roll-off and a soft cut above
    // 3 kHz, swelling like a sung vowel.
    const double f0 = 165.0;
    std::vector<float> voice ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate;
        double v = 0.0;
        // With f0 = 165 Hz the loop ends at k = 24 (3960 Hz). Harmonics 19 to 24, from 3135 Hz up,
        // also get the 0.25 cut.
        for (int k = 1; k * f0 < 4000.0; ++k)
        {
            const double f = k * f0;
            const double rolloff = 1.0 / k * (f > 3000.0 ? 0.25 : 1.0);
            v += rolloff * std::sin (2.0 * juce::MathConstants<double>::pi * f * t + 0.3 * k);
        }
        // The swell runs between 0.5 and 1.0 on a 2-second cycle; the 0.3 * k term offsets each
        // harmonic's phase.
        const double swell = 0.75 + 0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.5 * t);
        voice[(size_t) i] = (float) (0.12 * swell * v);
    }

    // Sibilant part: white noise band-limited to about 5-10 kHz, in 140 ms
    // bursts with 10 ms fades, one every 0.6 s starting at 0.3 s.
    juce::Random random (0x5157);
    // The fixed seed above makes the noise, and so the whole signal, repeat exactly for the same
    // arguments.
    std::vector<float> noise ((size_t) numSamples);
    for (auto& s : noise)
        s = random.nextFloat() * 2.0f - 1.0f;
    // The low-pass edge is 10000 Hz at 48 kHz, but 0.45 × 16000 = 7200 Hz at 16 kHz. Filtering
    // comes before gating, so the burst edges are shaped only by the fade.
    FourthOrder highPass (sampleRate, 5000.0, true), lowPass (sampleRate, std::min (10000.0, 0.45 * sampleRate), false);
    highPass.process (noise.data(), numSamples);
    lowPass.process (noise.data(), numSamples);

    const auto period = (int) std::lround (0.6 * sampleRate);
    const auto offset = (int) std::lround (0.3 * sampleRate);
    const auto burst = (int) std::lround (0.14 * sampleRate);
    // At 48 kHz these are 28800, 14400, 6720 and 480 samples.
    const auto fade = (int) std::lround (0.01 * sampleRate);

    for (int i = 0; i < numSamples; ++i)
    {
        float envelope = 0.0f;
        if (i >= offset)
        {
            // The envelope ramps up over the first fade samples, holds at 1, and ramps down over
            // the last. At pos 240 with fade 480 it is min(1, 0.5, 13.5) = 0.5. Before offset it
            // stays 0.
            const int pos = (i - offset) % period;
            if (pos < burst)
                envelope = (float) std::min ({ 1.0, pos / (double) fade, (burst - pos) / (double) fade });
        }
        noise[(size_t) i] *= 0.5f * envelope;
    }

    // Every channel gets the same voice. Channel 0 gets the full noise and any other channel gets
    // 0.8 of it.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* dst = out.getWritePointer (ch);
        // The right channel gets the noise slightly lower so the channels differ.
        const float noiseGain = ch == 0 ? 1.0f : 0.8f;
        for (int i = 0; i < numSamples; ++i)
            dst[i] = voice[(size_t) i] + noiseGain * noise[(size_t) i];
    }
    return out;
}

juce::AudioBuffer<float> makeSine (double sampleRate, int numChannels, int numSamples, double frequency,
                                   float amplitude)
{
    juce::AudioBuffer<float> out (numChannels, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        // Phase is zero at sample 0. The buffer is never cleared because every sample of every
        // channel is set here.
        const auto s = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate);
        for (int ch = 0; ch < numChannels; ++ch)
            out.setSample (ch, i, s);
    }
    return out;
}

// Returns 0 when the buffer is empty or startSample is at or past its end.
float peakOf (const juce::AudioBuffer<float>& audio, int startSample)
{
    float peak = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = startSample; i < audio.getNumSamples(); ++i)
            peak = std::max (peak, std::abs (audio.getSample (ch, i)));
    return peak;
}

double bandLevelDb (const juce::AudioBuffer<float>& audio, double sampleRate, double cutoffHz, int startSample)
{
    // Works on a copy so the caller's audio stays unfiltered. Each channel gets a fresh filter, so
    // no history carries from one channel into the next.
    juce::AudioBuffer<float> copy (audio);
    for (int ch = 0; ch < copy.getNumChannels(); ++ch)
    {
        // The sign picks the type: 6500 gives a high-pass at 6500 Hz, and -3250 a low-pass at 3250
        // Hz.
        FourthOrder filter (sampleRate, std::abs (cutoffHz), cutoffHz > 0.0);
        filter.process (copy.getWritePointer (ch), copy.getNumSamples());
    }
    return levelDb (copy, startSample);
}

double levelDb (const juce::AudioBuffer<float>& audio, int startSample)
{
    double sum = 0.0;
    long count = 0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = startSample; i < audio.getNumSamples(); ++i)
        {
            const double s = audio.getSample (ch, i);
            sum += s * s;
            ++count;
        }
    // Ten times log10 of the mean square over all channels and samples is the RMS level in dB; a
    // full-scale sine (mean square 0.5) gives -3.01 dB. The 1e-24 floor holds silence at -240 dB,
    // the same value returned when there is nothing to measure.
    return count > 0 ? 10.0 * std::log10 (std::max (sum / (double) count, 1.0e-24)) : -240.0;
}

namespace
{
// Reads a whole WAV file as float samples. With floatOnly, anything but 32-bit
// float is refused: other formats would arrive converted, so rounded.
bool readWavSamples (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error,
                     bool floatOnly)
{
    auto stream = file.createInputStream();
    if (stream == nullptr)
    {
        error = "cannot open " + file.getFullPathName();
        return false;
    }
    juce::WavAudioFormat wav;
    // release hands the stream to createReaderFor. With the true flag, the stream is deleted if
    // opening fails and owned by the reader if it succeeds.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
    {
        error = "cannot read WAV file " + file.getFullPathName();
        return false;
    }
    if (floatOnly && (! reader->usesFloatingPointData || reader->bitsPerSample != 32))
    {
        error = file.getFileName() + " is not 32-bit float audio";
        return false;
    }
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    sampleRate = reader->sampleRate;
    return true;
}
} // namespace

bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error)
{
    return readWavSamples (file, audio, sampleRate, error, false);
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error)
{
    // JUCE's FileOutputStream appends to an existing file, so the old one is deleted first.
    // Creating the parent directory lets a new path be written.
    file.deleteFile();
    file.getParentDirectory().createDirectory();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    // 32 bits per sample is IEEE float in JUCE's WAV writer.
    juce::WavAudioFormat wav;
    // stream.get() leaves ownership with the unique_ptr until a writer exists, so a refused format
    // still frees the stream.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
    {
        error = "WAV writer refused the format";
        return false;
    }
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

WavComparison compareWavFiles (const juce::File& reference, const juce::File& other)
{
    WavComparison result;
    juce::AudioBuffer<float> a, b;
    double rateA = 0.0, rateB = 0.0;
    // Short-circuits: when the reference cannot be read, the other file is never opened, and error
    // names the first failure.
    if (! readWavSamples (reference, a, rateA, result.error, true) || ! readWavSamples (other, b, rateB, result.error, true))
        return result;

    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples() || ! juce::exactlyEqual (rateA, rateB))
    {
        result.error = juce::String ("shape differs: ") + juce::String (a.getNumChannels()) + " ch " + juce::String (rateA)
                       + " Hz " + juce::String (a.getNumSamples()) + " samples vs " + juce::String (b.getNumChannels())
                       + " ch " + juce::String (rateB) + " Hz " + juce::String (b.getNumSamples()) + " samples";
        return result;
    }

    // Samples are the outer loop and channels the inner one, so the strict > keeps the earliest
    // sample, and within it the lowest channel, of the largest difference.
    for (int s = 0; s < a.getNumSamples(); ++s)
    {
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
        {
            const float x = a.getSample (ch, s), y = b.getSample (ch, s);
            if (std::isfinite (x))
                result.referencePeak = std::max (result.referencePeak, std::abs (x));
            // Bitwise equality: identical NaN or infinity patterns count as equal. 0.0 against
            // -0.0 falls through, but its difference of 0 never exceeds largest.
            if (std::memcmp (&x, &y, sizeof (float)) == 0)
                continue;
            auto d = std::abs ((double) x - (double) y);
            // A NaN against any other value gives a NaN difference, which becomes infinity so it
            // wins every later > test.
            if (! std::isfinite (d))
                d = std::numeric_limits<double>::infinity();
            if (d > result.largest)
            {
                result.largest = d;
                result.sample = s;
                result.channel = ch;
            }
        }
    }

    // The error is set while largest, sample and channel still hold the scan's results.
    if (result.referencePeak <= 0.0f)
        result.error = "the reference " + reference.getFileName() + " is silent: nothing to compare";
    return result;
}

} // namespace halvo::host
