// Replays the state fuzzer's seed corpus (real saved states) through both
// restore paths with the fuzzer's own checks, so every test run covers what
// the fuzzer starts from, without the fuzzer.
#include <gtest/gtest.h>

#include "RawBundle.h"
#include "StateChecks.h"

namespace
{
juce::Array<juce::File> corpusFiles()
{
    return juce::File (HALVO_FUZZ_CORPUS_DIR).findChildFiles (juce::File::findFiles, false, "*");
}
} // namespace

TEST (StateCorpus, EverySeedRestoresSafelyInProcessAndThroughTheBundle)
{
    const auto files = corpusFiles();
    ASSERT_GE (files.size(), 10) << "seed corpus missing in " << HALVO_FUZZ_CORPUS_DIR;

    halvo::fuzz::ProcessorRestoreRig rig;
    halvo::fuzz::RawBundle bundle (halvo::fuzz::defaultBundlePath());
    ASSERT_TRUE (bundle.isLoaded()) << bundle.getError();

    for (const auto& f : files)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (f.loadFileAsData (bytes));
        EXPECT_EQ (rig.restoreAndCheck (bytes.getData(), bytes.getSize()), juce::String())
            << f.getFileName();
        EXPECT_EQ (bundle.restoreAndCheck (bytes.getData(), bytes.getSize()), std::string()) << f.getFileName();
    }
}
