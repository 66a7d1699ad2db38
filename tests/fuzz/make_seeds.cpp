// Writes the fuzzers' seed corpus: real states saved by the processor
// (getStateInformation) and by the built bundle (IComponent::getState, with
// the framework's trailer). Usage: halvo_fuzz_seeds <directory>
#include "RawBundle.h"

#include "processor/HalvoProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
// Converts a plain value to 0..1 through the parameter's own range and sets it with host
// notification. The ID must name an existing parameter.
void setPlain (HalvoProcessor& p, const juce::String& id, float plain)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

void write (const juce::File& dir, const juce::String& name, const void* data, size_t size)
{
    // Each seed is written as "<name>.state", overwriting any file of that name.
    dir.getChildFile (name + ".state").replaceWithData (data, size);
}
} // namespace

int main (int argc, char** argv)
{
    // Exits with 2 on a wrong argument count and 1 when the bundle fails to load.
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: halvo_fuzz_seeds <directory>\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juceInit;
    // A relative argument is taken from the current working directory.
    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    dir.createDirectory();

    struct Setting
    {
        const char* name;
        std::function<void (HalvoProcessor&)> apply;
    };
    // Each setting is applied to its own freshly constructed processor. Program indices 1 and 4
    // select the programs named in the seeds. The two range cases set "freq", "threshold" and
    // "range" to opposite ends.
    const std::vector<Setting> settings {
        { "default", [] (HalvoProcessor&) {} },
        { "program-vocal-strong", [] (HalvoProcessor& p) { p.setCurrentProgram (1); } },
        { "program-gentle", [] (HalvoProcessor& p) { p.setCurrentProgram (4); } },
        { "listen-on", [] (HalvoProcessor& p) { setPlain (p, "listen", 1.0f); } },
        { "bypass-on", [] (HalvoProcessor& p) { setPlain (p, "bypass", 1.0f); } },
        { "range-ends", [] (HalvoProcessor& p) {
              setPlain (p, "freq", 3000.0f);
              setPlain (p, "threshold", 0.0f);
              setPlain (p, "range", 18.0f);
          } },
        { "other-range-ends", [] (HalvoProcessor& p) {
              setPlain (p, "freq", 12000.0f);
              setPlain (p, "threshold", -60.0f);
              setPlain (p, "range", 0.0f);
          } },
    };

    halvo::fuzz::RawBundle bundle (halvo::fuzz::defaultBundlePath());
    if (! bundle.isLoaded())
    {
        std::fprintf (stderr, "%s\n", bundle.getError().c_str());
        return 1;
    }

    // Every setting yields two seeds, "plugin-<name>.state" and "host-<name>.state".
    for (const auto& s : settings)
    {
        HalvoProcessor p;
        s.apply (p);
        juce::MemoryBlock state;
        p.getStateInformation (state);
        write (dir, juce::String ("plugin-") + s.name, state.getData(), state.getSize());

        // The same setting as the host stores it, trailer included.
        bundle.restoreAndCheck (state.getData(), state.getSize());
        // Saved after restoring the processor's bytes into the live bundle, so this file holds the
        // same setting in the bundle's getState form. The result of the restore check is not used
        // here.
        const auto hostState = bundle.saveState();
        write (dir, juce::String ("host-") + s.name, hostState.data(), hostState.size());
    }
    return 0;
}
