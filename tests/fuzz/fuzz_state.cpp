// libFuzzer target for state restore: every input is restored into a new
// processor through setStateInformation, and into the built bundle through
// IComponent::setState (the host's path, with the framework's trailer).
// Any broken promise aborts, so libFuzzer keeps the input as a crash.
#include "RawBundle.h"
#include "StateChecks.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The entry points libFuzzer's driver calls.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
halvo::fuzz::RawBundle* bundle = nullptr;
halvo::fuzz::ProcessorRestoreRig* rig = nullptr;

void fail (const char* path, const std::string& problems)
{
    std::fprintf (stderr, "state restore through %s broke a promise: %s\n", path, problems.c_str());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Kept until the process ends and never destroyed: libFuzzer leaves through
    // exit(), and tearing JUCE down there would race the runs' own teardown.
    // The pointers keep everything reachable for LeakSanitizer.
    static auto* juceInit = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInit);
    bundle = new halvo::fuzz::RawBundle (halvo::fuzz::defaultBundlePath());
    if (! bundle->isLoaded())
        fail ("the bundle", bundle->getError());
    rig = new halvo::fuzz::ProcessorRestoreRig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto inProcess = rig->restoreAndCheck (data, size);
    if (inProcess.isNotEmpty())
        fail ("setStateInformation", inProcess.toStdString());

    const auto hosted = bundle->restoreAndCheck (data, size);
    if (! hosted.empty())
        fail ("the bundle", hosted);
    return 0;
}
