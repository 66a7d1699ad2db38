// What a host learns about the module before and after it creates an
// instance: the factory's classes, the identity, buses and layouts.

#include "HostTestSupport.h"

using namespace halvo;

namespace
{
// Returns the first class whose category string equals the given one, or nullptr when none does.
// The pointer points into m.classes and stays valid only while the module info lives.
const host::FactoryClass* findClass (const host::RawModuleInfo& m, const char* category)
{
    for (const auto& c : m.classes)
        if (c.category == category)
            return &c;
    return nullptr;
}
} // namespace

TEST (ModuleIdentity, FactoryListsThreeClassesWithTheProductIdentity)
{
    const auto& m = test::rawModule();
    // ASSERT rather than EXPECT stops the test when loading failed and prints m.error. Every later
    // check would otherwise read empty fields.
    ASSERT_TRUE (m.loaded) << m.error;
    EXPECT_TRUE (m.hasGetPluginFactory);
    EXPECT_TRUE (m.hasModuleEntry);
    EXPECT_TRUE (m.hasModuleExit);
    EXPECT_EQ (m.factoryVendor, "TARNEL Audio");
    // Requiring exactly three classes means the three category lookups below and the uniqueness
    // check at the end together cover the whole factory.
    ASSERT_EQ (m.classes.size(), 3u);

    struct Expected
    {
        const char* category;
        const char* subCategories;
    };
    // Only the compatibility class has an empty subcategory string. The two others are "Fx".
    const Expected expected[] = { { "Audio Module Class", "Fx" },
                                  { "Component Controller Class", "Fx" },
                                  { "Plugin Compatibility Class", "" } };

    // Class IDs are collected without duplicates, so if two classes shared an ID, the final count
    // would drop below three.
    juce::StringArray ids;
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.category);
        const auto* c = findClass (m, e.category);
        // A missing category ends the test here, because every later line in the loop dereferences
        // c.
        ASSERT_NE (c, nullptr);
        EXPECT_EQ (c->name, "TARNEL HALVO");
        EXPECT_EQ (c->vendor, "TARNEL Audio");
        EXPECT_EQ (c->version, "0.1.0");
        EXPECT_EQ (c->sdkVersion, "VST 3.7.12");
        EXPECT_EQ (c->subCategories, e.subCategories);
        // The framework's fixed words followed by the manufacturer code "Tavq"
        // and the plug-in code "Hlv1".
        EXPECT_TRUE (c->classId.endsWith ("54617671" "486C7631")) << c->classId;
        ids.addIfNotAlreadyThere (c->classId);
    }
    EXPECT_EQ (ids.size(), 3) << "every class needs its own class ID";
}

// loadPlugin fills d with the description that the host library reads from the bundle, and returns
// nullptr with error set on failure.
TEST (ModuleIdentity, HostedInstanceIsAnFxWithoutMidiLatencyOrTail)
{
    juce::PluginDescription d;
    juce::String error;
    auto plugin = host::loadPlugin (host::defaultBundle(), error, &d);
    ASSERT_NE (plugin, nullptr) << error;

    EXPECT_EQ (plugin->getName(), "TARNEL HALVO");
    EXPECT_EQ (d.manufacturerName, "TARNEL Audio");
    EXPECT_EQ (d.version, "0.1.0");
    EXPECT_EQ (d.category, "Fx");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());

    // Latency and tail are read only after the instance is prepared for two channels at 48 kHz in
    // 256-sample blocks. releaseResources undoes that preparation before the instance is
    // destroyed.
    ASSERT_TRUE (host::prepareForChannels (*plugin, 2, 48000.0, 256));
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    plugin->releaseResources();
}

TEST (Buses, OneStereoInputAndOutputActiveByDefault)
{
    // These bus facts come from the raw module info, without going through JUCE's hosting layer.
    const auto& m = test::rawModule();
    ASSERT_TRUE (m.loaded) << m.error;
    ASSERT_EQ (m.inputBuses.size(), 1u);
    ASSERT_EQ (m.outputBuses.size(), 1u);
    EXPECT_EQ (m.inputBuses[0].name, "Input");
    EXPECT_EQ (m.outputBuses[0].name, "Output");
    EXPECT_EQ (m.inputBuses[0].channelCount, 2);
    EXPECT_EQ (m.outputBuses[0].channelCount, 2);
    EXPECT_TRUE (m.inputBuses[0].defaultActive);
    EXPECT_TRUE (m.outputBuses[0].defaultActive);
}

TEST (Buses, AcceptsMonoOrStereoWithInputEqualToOutput)
{
    auto plugin = test::loadFresh();
    ASSERT_NE (plugin, nullptr);

    // The map is keyed by the layout names that checkLayouts reports. at() throws for a name not
    // listed, so an unexpected layout fails the test instead of being compared against a default.
    const std::map<juce::String, bool> expected { { "mono/mono", true },  { "stereo/stereo", true },
                                                  { "mono/stereo", false }, { "stereo/mono", false },
                                                  { "LCR/LCR", false },   { "quad/quad", false },
                                                  { "5.1/5.1", false } };
    const auto checks = host::checkLayouts (*plugin);
    // Equal sizes together with at() mean the host tried exactly as many layouts as are listed.
    ASSERT_EQ (checks.size(), expected.size());
    for (const auto& c : checks)
        EXPECT_EQ (c.accepted, expected.at (c.name)) << c.name;

    // Checking leaves the default layout in place.
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
}
