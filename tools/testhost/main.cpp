// halvo_testhost: loads the built VST3 bundle the way a host does and shows
// what a host sees, renders WAV files through it, and round-trips its state.

#include "EditorWindow.h"
#include "HostSession.h"
#include "RawModule.h"
#include "SignalTools.h"

#include <iomanip>
#include <iostream>

using namespace halvo::host;

namespace
{
// Printed to stdout for no arguments, --help or -h, and to stderr after a parse error or an
// unknown command. The options listed are exactly those parse accepts.
const char* usage = R"(usage: halvo_testhost COMMAND [options]

commands:
  info                      print what a host sees: factory classes, identity, buses and
                            accepted layouts, latency, tail, parameters, programs
  render IN.wav OUT.wav     process a WAV file through the plug-in; prints input and output
                            peak and the level change above --above Hz
  state                     save the component state (with the framework's trailer),
                            restore it into a new instance and compare all parameters
  generate OUT.wav          write the sibilant test signal (voiced tone + 5-10 kHz bursts)
  compare A.wav B.wav       compare two 32-bit float WAV files sample by sample: print the
                            largest difference and where it is; exit 1 when the files differ
                            in shape or by more than --tol
  editor OUT.png            open the plug-in's editor in a window while the test signal plays
                            on an audio thread, run for --seconds, save the window as a PNG
                            (needs an X display: xvfb-run -a; captures with ImageMagick)

options:
  --bundle PATH             the .vst3 bundle (default: the one this build produced)
  --set ID=VALUE            set a parameter from a plain value (as typed into a host field);
                            ID is a parameter ID string (freq, threshold, range, listen,
                            bypass), a title, or a decimal VST3 parameter ID; repeatable
  --set-normalised ID=P     set a parameter from a normalised value 0..1; repeatable
  --program N               choose factory program N through the host's program parameter
  --host-bypass             process with the host's own bypass (processBlockBypassed)
  --block N                 block size (default 512)
  --rate HZ                 sample rate (render: default the file's rate; generate: 48000)
  --above HZ                band edge for the level report (default: the "freq" setting)
  --seconds S               generate: length; editor: time before the capture (default 4)
  --channels N              generate: 1 or 2 (default 2)
  --save FILE               state: also write the component state bytes to FILE
  --load FILE               state: restore FILE instead of a freshly saved state
  --tol X                   compare: the largest difference allowed (default 0: bit-identical)
)";

// Command-line settings with the defaults each command falls back on. A rate or above of 0 and a
// program of -1 mean the option was not given.
struct Options
{
    juce::StringArray positional;
    juce::File bundle = defaultBundle();
    // Kept in command-line order, so a key given twice ends at its last value when the settings
    // are applied.
    std::vector<std::pair<juce::String, double>> plainValues;
    std::vector<std::pair<juce::String, float>> normalisedValues;
    int program = -1;
    bool hostBypass = false;
    int blockSize = 512;
    double rate = 0.0;
    double above = 0.0;
    double seconds = 4.0;
    int channels = 2;
    juce::File save, load;
    double tolerance = 0.0;
};

// Splits at the first '=': 'freq=6500' gives key 'freq' and 6500. A value that is not a number
// reads as 0, and a missing '=' or an empty key is refused.
bool splitAssignment (const juce::String& text, juce::String& key, double& value)
{
    if (! text.containsChar ('='))
        return false;
    key = text.upToFirstOccurrenceOf ("=", false, false).trim();
    value = text.fromFirstOccurrenceOf ("=", false, false).trim().getDoubleValue();
    return key.isNotEmpty();
}

bool parse (int argc, char** argv, Options& o, juce::String& error)
{
    // Starts at 2 because argv[1] is the command. Options and positional arguments may appear in
    // any order after it.
    for (int i = 2; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        // Advances i past the value it returns. When the value is missing, it records the error
        // and returns an empty string, which the check at the loop end turns into a failure.
        auto next = [&]() -> juce::String
        {
            if (i + 1 >= argc)
            {
                error = arg + " needs a value";
                return {};
            }
            return juce::String (argv[++i]);
        };

        // Paths are resolved with getChildFile against the working directory.
        if (arg == "--bundle")
            o.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "--set" || arg == "--set-normalised")
        {
            juce::String key;
            double value = 0.0;
            const auto text = next();
            if (! splitAssignment (text, key, value))
            {
                error = "expected ID=VALUE after " + arg + ", got '" + text + "'";
                return false;
            }
            // Both forms store the number splitAssignment parsed; --set-normalised narrows it to
            // float.
            if (arg == "--set")
                o.plainValues.emplace_back (key, value);
            else
                o.normalisedValues.emplace_back (key, (float) value);
        }
        else if (arg == "--program")
            o.program = next().getIntValue();
        else if (arg == "--host-bypass")
            o.hostBypass = true;
        else if (arg == "--block")
            o.blockSize = next().getIntValue();
        else if (arg == "--rate")
            o.rate = next().getDoubleValue();
        else if (arg == "--above")
            o.above = next().getDoubleValue();
        else if (arg == "--seconds")
            o.seconds = next().getDoubleValue();
        else if (arg == "--channels")
            o.channels = next().getIntValue();
        else if (arg == "--save")
            o.save = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "--load")
            o.load = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "--tol")
            o.tolerance = next().getDoubleValue();
        else if (arg.startsWith ("--"))
        {
            error = "unknown option " + arg;
            return false;
        }
        else
            o.positional.add (arg);

        // Catches a missing value reported by next, which otherwise would pass silently as an
        // empty string or 0.
        if (error.isNotEmpty())
            return false;
    }

    // Only block size and channel count are range-checked; for example, --block 0 fails here.
    if (o.blockSize < 1 || o.blockSize > 65536)
        error = "block size must be 1..65536";
    else if (o.channels < 1 || o.channels > 2)
        error = "channels must be 1 or 2";
    return error.isEmpty();
}

// Shows a 32-bit ID as four characters, most significant byte first, when all are printable ASCII.
// 0x41424344 gives 'ABCD'; any byte outside 32..126 gives an empty string.
juce::String fourCC (std::uint32_t id)
{
    juce::String s;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto c = (char) ((id >> shift) & 0xff);
        if (c < 32 || c > 126)
            return {};
        s += juce::String::charToString ((juce::juce_wchar) c);
    }
    return s;
}

juce::String setName (const juce::AudioChannelSet& set)
{
    return set.isDisabled() ? juce::String ("disabled") : set.getDescription();
}

// Reports a failed load on stderr, so callers only return their exit code. description is passed
// on to loadPlugin.
std::unique_ptr<juce::AudioPluginInstance> load (const Options& o, juce::PluginDescription* description = nullptr)
{
    juce::String error;
    auto plugin = loadPlugin (o.bundle, error, description);
    if (plugin == nullptr)
        std::cerr << "error: " << error << "\n";
    return plugin;
}

// Applies --program, --set and --set-normalised, in that order; returns false
// on an unknown parameter.
bool applySettings (juce::AudioPluginInstance& plugin, const Options& o)
{
    // The default -1 skips program selection. A number at or beyond getNumPrograms fails before
    // anything is set.
    if (o.program >= 0)
    {
        if (o.program >= plugin.getNumPrograms())
        {
            std::cerr << "error: program " << o.program << " does not exist (" << plugin.getNumPrograms()
                      << " programs)\n";
            return false;
        }
        plugin.setCurrentProgram (o.program);
        // Flushed right after the program change, before any --set value is applied on top of it.
        flushParameterChanges (plugin);
    }

    for (const auto& [key, value] : o.plainValues)
    {
        auto* p = findParameter (plugin, key);
        if (p == nullptr)
        {
            std::cerr << "error: no parameter '" << key << "'\n";
            return false;
        }
        // Stops at the first unknown key; settings applied before it stay in place.
        setPlainValue (*p, value);
    }

    for (const auto& [key, value] : o.normalisedValues)
    {
        auto* p = findParameter (plugin, key);
        if (p == nullptr)
        {
            std::cerr << "error: no parameter '" << key << "'\n";
            return false;
        }
        setNormalisedValue (*p, value);
    }

    flushParameterChanges (plugin);
    return true;
}

// String::formatted uses the C library's wide printf: "%ls" with wide strings
// means the same on glibc and on Windows (where "%s" would be a wide string).
void printParameters (juce::AudioPluginInstance& plugin)
{
    // One line per hosted parameter: VST3 ID, name cut to 64 characters, displayed value and
    // normalised value.
    std::cout << "parameters (as hosted):\n";
    for (auto* p : plugin.getParameters())
        std::cout << juce::String::formatted ("  %10u  %-12ls = %-10ls (normalised %.4f)",
                                              (unsigned) vst3ParamId (*p), p->getName (64).toWideCharPointer(),
                                              p->getCurrentValueAsText().toWideCharPointer(), (double) p->getValue())
                  << "\n";
}

// Reports in two passes: first the raw module query, which bypasses JUCE's hosting, then the
// plug-in loaded through JUCE's VST3 format. A failed raw query exits with 1 before JUCE loads
// anything.
int commandInfo (const Options& o)
{
    const auto raw = queryRawModule (o.bundle);
    std::cout << "bundle: " << o.bundle.getFullPathName() << "\n";
    std::cout << "module: " << findModuleBinary (o.bundle).getFullPathName() << "\n";
    if (! raw.loaded)
    {
        std::cerr << "error: " << raw.error << "\n";
        return 1;
    }
    std::cout << "exports: GetPluginFactory " << (raw.hasGetPluginFactory ? "yes" : "no") << ", ModuleEntry "
              << (raw.hasModuleEntry ? "yes" : "no") << ", ModuleExit " << (raw.hasModuleExit ? "yes" : "no") << "\n";
    std::cout << "factory: vendor \"" << raw.factoryVendor << "\", url \"" << raw.factoryUrl << "\", email \""
              << raw.factoryEmail << "\", flags " << raw.factoryFlags << "\n";
    std::cout << "classes:\n";
    for (const auto& c : raw.classes)
        std::cout << "  [" << c.category << "] \"" << c.name << "\" sub-category \"" << c.subCategories
                  << "\" vendor \"" << c.vendor << "\" version \"" << c.version << "\" sdk \"" << c.sdkVersion
                  << "\"\n    cid " << c.classId << "\n";
    if (raw.error.isNotEmpty())
        std::cout << "warning: " << raw.error << "\n";

    std::cout << "buses (component):\n";
    for (const auto& b : raw.inputBuses)
        std::cout << "  in  \"" << b.name << "\" " << b.channelCount << " ch" << (b.defaultActive ? ", active" : "") << "\n";
    for (const auto& b : raw.outputBuses)
        std::cout << "  out \"" << b.name << "\" " << b.channelCount << " ch" << (b.defaultActive ? ", active" : "") << "\n";

    std::cout << "parameters (edit controller):\n";
    std::cout << "          id       hex  title         short     steps  default  text\n";
    for (const auto& p : raw.parameters)
    {
        const auto cc = fourCC (p.id);
        // The four-character form is appended only when fourCC finds one. Flag bit 0 prints as
        // automatable and bit 16 as bypass.
        std::cout << juce::String::formatted ("  %10u %08x  %-12ls  %-8ls  %5d  %7.4f  %ls%ls%ls%ls",
                                              (unsigned) p.id, (unsigned) p.id, p.title.toWideCharPointer(),
                                              p.shortTitle.toWideCharPointer(), p.stepCount, p.defaultNormalized,
                                              p.defaultText.toWideCharPointer(),
                                              cc.isNotEmpty() ? ("  ('" + cc + "')").toWideCharPointer() : L"",
                                              (p.flags & 1) != 0 ? L"  automatable" : L"",
                                              (p.flags & (1 << 16)) != 0 ? L"  bypass" : L"")
                  << "\n";
    }
    std::cout << "program lists:\n";
    for (const auto& l : raw.programLists)
    {
        std::cout << "  \"" << l.name << "\" (id " << l.id << "):";
        // Programs are numbered by their position in the list, starting at 0.
        for (size_t i = 0; i < l.programs.size(); ++i)
            std::cout << (i == 0 ? " " : ", ") << i << " \"" << l.programs[i] << "\"";
        std::cout << "\n";
    }
    if (raw.programLists.empty())
        std::cout << "  (none)\n";

    juce::PluginDescription d;
    auto plugin = load (o, &d);
    if (plugin == nullptr)
        return 1;

    std::cout << "\nhosted through JUCE's VST3 format:\n";
    std::cout << "  name \"" << plugin->getName() << "\", vendor \"" << d.manufacturerName << "\", version \""
              << d.version << "\", category \"" << d.category << "\", instrument " << (d.isInstrument ? "yes" : "no")
              << "\n";
    std::cout << "  midi in " << (plugin->acceptsMidi() ? "yes" : "no") << ", midi out "
              << (plugin->producesMidi() ? "yes" : "no") << "\n";
    // Inputs first, then outputs, each bus with its default layout and whether it is enabled.
    for (const auto isInput : { true, false })
        for (int i = 0; i < plugin->getBusCount (isInput); ++i)
        {
            auto* bus = plugin->getBus (isInput, i);
            std::cout << "  " << (isInput ? "input" : "output") << " bus " << i << " \"" << bus->getName()
                      << "\" default " << setName (bus->getDefaultLayout()) << ", "
                      << (bus->isEnabled() ? "enabled" : "disabled") << "\n";
        }
    std::cout << "  layouts:";
    for (const auto& l : checkLayouts (*plugin))
        std::cout << " " << l.name << (l.accepted ? " yes" : " no") << ";";
    std::cout << "\n";

    // Latency and tail are read only after preparing for stereo at 48 kHz with 512-sample blocks,
    // so the printed values belong to that setup.
    prepareForChannels (*plugin, 2, 48000.0, 512);
    std::cout << "  latency " << plugin->getLatencySamples() << " samples, tail " << plugin->getTailLengthSeconds()
              << " s (at 48 kHz)\n";
    std::cout << "  bypass parameter: "
              << (plugin->getBypassParameter() != nullptr
                      ? juce::String (vst3ParamId (*plugin->getBypassParameter())) + " \""
                            + plugin->getBypassParameter()->getName (64) + "\""
                      : juce::String ("none"))
              << "\n";
    std::cout << "  programs: " << plugin->getNumPrograms() << ", current " << plugin->getCurrentProgram();
    if (plugin->getNumPrograms() > 0)
        std::cout << " \"" << plugin->getProgramName (plugin->getCurrentProgram()) << "\"";
    std::cout << "\n";
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        std::cout << "    " << i << " \"" << plugin->getProgramName (i) << "\"\n";
    printParameters (*plugin);
    plugin->releaseResources();
    return 0;
}

// Exit codes: 2 for wrong arguments or a setting that cannot be applied, 1 for a file, load or
// channel failure, 0 after a completed render.
int commandRender (const Options& o)
{
    if (o.positional.size() != 2)
    {
        std::cerr << "error: render needs IN.wav and OUT.wav\n";
        return 2;
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto inFile = cwd.getChildFile (o.positional[0]);
    const auto outFile = cwd.getChildFile (o.positional[1]);

    juce::AudioBuffer<float> audio;
    double fileRate = 0.0;
    juce::String error;
    if (! readWav (inFile, audio, fileRate, error))
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    // Only mono or stereo files are passed to the plug-in.
    if (audio.getNumChannels() < 1 || audio.getNumChannels() > 2)
    {
        std::cerr << "error: the plug-in takes mono or stereo; the file has " << audio.getNumChannels()
                  << " channels\n";
        return 1;
    }
    // --rate replaces the file's rate both for preparing the plug-in and in the written file. The
    // samples are not resampled, only read as if taken at that rate.
    const auto rate = o.rate > 0.0 ? o.rate : fileRate;

    auto plugin = load (o);
    if (plugin == nullptr)
        return 1;
    if (! applySettings (*plugin, o))
        return 2;
    if (! prepareForChannels (*plugin, audio.getNumChannels(), rate, o.blockSize))
    {
        std::cerr << "error: the plug-in refused " << audio.getNumChannels() << " channels\n";
        return 1;
    }

    // Copied before processInBlocks overwrites audio in place; the copy feeds the before-and-after
    // levels and the bit-identity check.
    const juce::AudioBuffer<float> input (audio);
    processInBlocks (*plugin, audio, o.blockSize, o.hostBypass ? HostBypass::on : HostBypass::off);
    // Resources are released before any file is written. The instance is still used afterwards for
    // parameter text.
    plugin->releaseResources();

    if (! writeWav (outFile, audio, rate, error))
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }

    // Without --above, the edge is 6500 Hz unless a 'freq' parameter exists. Its displayed text is
    // scaled by 1000 when it contains 'kHz', so '6.5 kHz' gives 6500 and '800 Hz' gives 800.
    double above = o.above;
    if (above <= 0.0)
    {
        above = 6500.0;
        if (auto* freq = findParameter (*plugin, "freq"))
            above = freq->getCurrentValueAsText().getDoubleValue() * (freq->getCurrentValueAsText().contains ("kHz") ? 1000.0 : 1.0);
    }

    std::cout << "rendered " << inFile.getFileName() << " -> " << outFile.getFileName() << ": "
              << audio.getNumChannels() << " ch, " << audio.getNumSamples() << " samples at " << rate << " Hz, block "
              << o.blockSize << (o.hostBypass ? ", host bypass on" : "") << "\n";
    printParameters (*plugin);

    const auto inPeak = peakOf (input), outPeak = peakOf (audio);
    // The high band is measured above the edge and the low band below half of it: with 6500 Hz, a
    // high-pass at 6500 Hz and a low-pass at 3250 Hz.
    const auto inHigh = bandLevelDb (input, rate, above), outHigh = bandLevelDb (audio, rate, above);
    const auto inLow = bandLevelDb (input, rate, -0.5 * above), outLow = bandLevelDb (audio, rate, -0.5 * above);

    bool identical = true;
    // Compares whole channels bitwise and stops at the first one that differs.
    for (int ch = 0; ch < audio.getNumChannels() && identical; ++ch)
        identical = std::memcmp (input.getReadPointer (ch), audio.getReadPointer (ch),
                                 sizeof (float) * (size_t) audio.getNumSamples())
                    == 0;

    std::cout << juce::String::formatted ("input peak  %.4f (%.2f dBFS)\noutput peak %.4f (%.2f dBFS)\n", inPeak,
                                          toDb (inPeak), outPeak, toDb (outPeak));
    std::cout << juce::String::formatted ("level above %.0f Hz: in %.2f dB, out %.2f dB, change %+.2f dB\n", above,
                                          inHigh, outHigh, outHigh - inHigh);
    std::cout << juce::String::formatted ("level below %.0f Hz: in %.2f dB, out %.2f dB, change %+.2f dB\n",
                                          0.5 * above, inLow, outLow, outLow - inLow);
    std::cout << "output " << (identical ? "is" : "is not") << " bit-identical to the input\n";
    return 0;
}

// Takes the state of a configured instance, or loads --load into it, then restores those bytes
// into a second instance and compares the parameters pair by pair.
int commandState (const Options& o)
{
    auto first = load (o);
    if (first == nullptr)
        return 1;
    if (! applySettings (*first, o))
        return 2;

    juce::MemoryBlock state;
    // With --load, the file's bytes are set after the --program and --set values were applied, and
    // those same bytes go to the second instance.
    if (o.load != juce::File())
    {
        if (! o.load.loadFileAsData (state))
        {
            std::cerr << "error: cannot read " << o.load.getFullPathName() << "\n";
            return 1;
        }
        setComponentState (*first, state);
    }
    else
    {
        state = getComponentState (*first);
    }

    // --save writes exactly the bytes restored below, whether they came from the first instance or
    // from --load.
    if (o.save != juce::File() && ! o.save.replaceWithData (state.getData(), state.getSize()))
    {
        std::cerr << "error: cannot write " << o.save.getFullPathName() << "\n";
        return 1;
    }

    const auto parts = splitFrameworkTrailer (state);
    std::cout << "component state: " << state.getSize() << " bytes = " << parts.pluginBytes.getSize()
              << " plug-in bytes + " << parts.trailer.getSize() << " trailer bytes\n";
    // Only the plug-in part is parsed as a ValueTree; bytes that do not parse print '(no value
    // tree)'.
    const auto tree = juce::ValueTree::readFromData (parts.pluginBytes.getData(), parts.pluginBytes.getSize());
    std::cout << "plug-in state: " << (tree.isValid() ? tree.toXmlString() : juce::String ("(no value tree)\n"));
    if (parts.trailer.getSize() > 0)
    {
        // The private tree sits after the leading int64 of zeros.
        const auto* bytes = static_cast<const char*> (parts.trailer.getData());
        const auto privateTree = juce::ValueTree::readFromData (bytes + 8, parts.trailer.getSize() - 8 - 8 - 15);
        std::cout << "framework trailer: " << (privateTree.isValid() ? privateTree.toXmlString() : juce::String ("(empty)\n"));
    }

    // The second instance gets no --program or --set values, so every matching value must come
    // from the restored state alone.
    auto second = load (o);
    if (second == nullptr)
        return 1;
    setComponentState (*second, state);

    bool same = true;
    const auto& a = first->getParameters();
    const auto& b = second->getParameters();
    std::cout << "restored into a new instance:\n";
    for (int i = 0; i < juce::jmin (a.size(), b.size()); ++i)
    {
        // A match needs the same VST3 ID at the same index and an exactly equal normalised value,
        // with no tolerance.
        const bool match = vst3ParamId (*a[i]) == vst3ParamId (*b[i]) && juce::exactlyEqual (a[i]->getValue(), b[i]->getValue());
        same = same && match;
        std::cout << juce::String::formatted ("  %-12ls saved %-10ls restored %-10ls %ls",
                                              a[i]->getName (64).toWideCharPointer(),
                                              a[i]->getCurrentValueAsText().toWideCharPointer(),
                                              b[i]->getCurrentValueAsText().toWideCharPointer(), match ? L"ok" : L"DIFFERS")
                  << "\n";
    }
    // A different parameter count is a mismatch even when every compared pair agrees, because the
    // loop walks only the shorter list.
    same = same && a.size() == b.size();
    std::cout << (same ? "state round trip: all parameters match\n" : "state round trip: MISMATCH\n");
    return same ? 0 : 1;
}

int commandGenerate (const Options& o)
{
    if (o.positional.size() != 1)
    {
        std::cerr << "error: generate needs OUT.wav\n";
        return 2;
    }
    // Rate defaults to 48000 Hz; length and channel count come from the Options defaults of 4 s
    // and 2.
    const auto rate = o.rate > 0.0 ? o.rate : 48000.0;
    const auto audio = makeSibilantSignal (rate, o.channels, o.seconds);
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (o.positional[0]);
    juce::String error;
    if (! writeWav (file, audio, rate, error))
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    std::cout << "generated " << file.getFileName() << ": sibilant test signal, " << o.channels << " ch, "
              << o.seconds << " s at " << rate << " Hz, peak " << juce::String (toDb (peakOf (audio)), 2)
              << " dBFS\n";
    return 0;
}

int commandCompare (const Options& o)
{
    if (o.positional.size() != 2)
    {
        std::cerr << "error: compare needs A.wav B.wav\n";
        return 2;
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // The first file is the reference whose peak is reported and whose silence is an error.
    const auto c = compareWavFiles (cwd.getChildFile (o.positional[0]), cwd.getChildFile (o.positional[1]));
    if (c.error.isNotEmpty())
    {
        std::cout << c.error << "\n";
        return 1;
    }
    // With the default tolerance of 0, only a largest difference of exactly 0 passes. The infinity
    // that stands for a NaN or infinity mismatch fails any finite tolerance.
    const bool ok = c.largest <= o.tolerance;
    // The differences are printed in scientific notation and the reference peak in fixed notation.
    // The tolerance then switches back to scientific with one digit.
    std::cout << std::scientific << std::setprecision (3) << "largest difference " << c.largest << " (sample "
              << c.sample << ", channel " << c.channel << "; reference peak " << std::fixed << c.referencePeak
              << "; tolerance " << std::scientific << std::setprecision (1) << o.tolerance << ") "
              << (ok ? "ok" : "TOO LARGE") << "\n";
    return ok ? 0 : 1;
}

int commandEditor (const Options& o)
{
    if (o.positional.size() != 1)
    {
        std::cerr << "error: editor needs OUT.png\n";
        return 2;
    }
    auto plugin = load (o);
    if (plugin == nullptr)
        return 1;
    if (! applySettings (*plugin, o))
        return 2;
    const auto png = juce::File::getCurrentWorkingDirectory().getChildFile (o.positional[0]);
    // Rate defaults to 44100 Hz here, unlike generate's 48000. The capture's result is returned as
    // the exit code.
    return showEditorAndCapture (*plugin, png, o.seconds, o.rate > 0.0 ? o.rate : 44100.0, o.blockSize);
}
} // namespace

int main (int argc, char** argv)
{
    // With no command, usage goes out with exit 2; --help or -h as the command prints it with exit
    // 0.
    if (argc < 2 || juce::String (argv[1]) == "--help" || juce::String (argv[1]) == "-h")
    {
        std::cout << usage;
        return argc < 2 ? 2 : 0;
    }

    Options options;
    juce::String error;
    // Options are parsed before JUCE starts, so argument errors exit without initialising it. An
    // unknown command is caught only after its options parse.
    if (! parse (argc, argv, options, error))
    {
        std::cerr << "error: " << error << "\n" << usage;
        return 2;
    }

    // The main thread is the host's message thread: instances are created,
    // prepared and their state handled here.
    juce::ScopedJuceInitialiser_GUI juceInit;

    const juce::String command (argv[1]);
    if (command == "info")
        return commandInfo (options);
    if (command == "render")
        return commandRender (options);
    if (command == "state")
        return commandState (options);
    if (command == "generate")
        return commandGenerate (options);
    if (command == "compare")
        return commandCompare (options);
    if (command == "editor")
        return commandEditor (options);

    std::cerr << "error: unknown command " << command << "\n" << usage;
    return 2;
}
