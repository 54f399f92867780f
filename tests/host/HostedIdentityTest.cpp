/*
 * Checks what a host learns about the plug-in without playing audio: its description, its general
 * answers, the channel layouts it takes, and the order, IDs, texts and defaults of its parameters.
 * Each test except the description one creates its own hosted instance, so no case depends on what
 * another has set. Expected values are mostly literals, which pin what users and saved projects
 * depend on; a few answers are compared with an in-process processor instead. The parameter tests
 * share one numbering, 0 to 6 for the processor's parameters and 7 for the host bypass.
 */
#include "HostedPlugin.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // hashCode is signed, so it is made unsigned before masking: a hash of -1 becomes 0xffffffff
    // and then 0x7fffffff.
    juce::uint32 vst3ParameterIdFor (const char* parameterId)
    {
        // JUCE's VST3 layer publishes each managed parameter under the hash of its ID, with the top
        // bit cleared for hosts that mishandle negative IDs.
        return (juce::uint32) juce::String (parameterId).hashCode() & 0x7fffffffu;
    }

    // The host bypass has this fixed ID instead of a hash, as it is not one of the processor's
    // managed parameters.
    constexpr juce::uint32 vst3BypassParameterId = 0x62797073; // 'byps'
} // namespace

TEST (HostedIdentity, BundleDescribesOneStereoEffectByVoltrin)
{
    const auto description = HostedPlugin::describe();

    EXPECT_EQ (description.name, "QUELLOR");
    EXPECT_EQ (description.manufacturerName, "VOLTRIN AUDIO");
    EXPECT_EQ (description.category, "Fx|Dynamics");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

// Name, latency and channel counts are fixed here. The answers compared with the reference follow
// the processor if it changes, and fail only when the hosted plug-in answers differently.
TEST (HostedIdentity, InstanceAnswersTheHostAsTheProcessorDoes)
{
    auto hosted = HostedPlugin::create();
    ASSERT_NE (hosted, nullptr);
    QUELLORAudioProcessor reference;

    EXPECT_EQ (hosted->getName(), "QUELLOR");
    EXPECT_EQ (hosted->acceptsMidi(), reference.acceptsMidi());
    EXPECT_EQ (hosted->producesMidi(), reference.producesMidi());
    EXPECT_EQ (hosted->getTailLengthSeconds(), reference.getTailLengthSeconds());
    EXPECT_EQ (hosted->getLatencySamples(), 0);
    EXPECT_EQ (hosted->hasEditor(), reference.hasEditor());
    EXPECT_EQ (hosted->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (hosted->getMainBusNumOutputChannels(), 2);
}

struct LayoutCase
{
    const char* name;
    int inputChannels, outputChannels;
    // Whether the plug-in should agree to this pair of channel counts.
    bool accepted;
};

class HostedLayouts : public testing::TestWithParam<LayoutCase>
{
};

// The layout is only asked about here, and on a fresh instance for each case, so an earlier
// request cannot affect the answer.
TEST_P (HostedLayouts, AcceptsOnlyEqualNonEmptyMainBuses)
{
    auto hosted = HostedPlugin::create();
    ASSERT_NE (hosted, nullptr);

    EXPECT_EQ (hosted->checkBusesLayoutSupported (HostedPlugin::mainBuses (GetParam().inputChannels, GetParam().outputChannels)),
               GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P (Layouts,
                          HostedLayouts,
                          testing::Values (LayoutCase { "StereoToStereo", 2, 2, true },
                                           LayoutCase { "MonoToMono", 1, 1, true },
                                           LayoutCase { "SurroundToSurround", 6, 6, true },
                                           LayoutCase { "MonoToStereo", 1, 2, false },
                                           LayoutCase { "StereoToMono", 2, 1, false }),
                          [] (const auto& test) { return std::string (test.param.name); });

// Hosts and the other tests reach parameters by position, so inserting or moving one breaks more
// than this test. The IDs matter as well: automation saved by a host refers to them, and renaming
// an ID string changes its hash.
TEST (HostedParameters, SevenInOrderThenTheHostBypass)
{
    auto hosted = HostedPlugin::create();
    ASSERT_NE (hosted, nullptr);

    struct Expected
    {
        const char* id;
        const char* name;
    };

    const Expected expected[] = { { "threshold", "Threshold" },
                                  { "frequency", "Frequency" },
                                  { "attack", "Attack" },
                                  { "release", "Release" },
                                  { "ratio", "Ratio" },
                                  { "bypass", "Bypass" },
                                  { "filterMode", "Filter Mode" } };

    const auto parameters = hosted->getParameters();
    // Stops the test before the indexing below, which would otherwise dereference a null pointer
    // if the list were shorter.
    ASSERT_EQ (parameters.size(), 8);

    for (int i = 0; i < 7; ++i)
    {
        // Adds the parameter's ID to the message of any expectation that fails in this pass.
        SCOPED_TRACE (expected[i].id);
        EXPECT_EQ (parameters[i]->getName (100), expected[i].name);
        // The host side gives the ID as decimal text, so the number is turned into a string before
        // comparing.
        EXPECT_EQ (hosted->getHostedParameter (i)->getParameterID(), juce::String (vst3ParameterIdFor (expected[i].id)));
        EXPECT_TRUE (parameters[i]->isAutomatable());
    }

    // Indices 5 and 7 are both called "Bypass" for the user; only the ID tells them apart. This
    // one is the decimal text of the fixed ID, 1652125811.
    EXPECT_EQ (parameters[7]->getName (100), "Bypass");
    EXPECT_EQ (hosted->getHostedParameter (7)->getParameterID(), juce::String (vst3BypassParameterId));
    EXPECT_EQ (hosted->getBypassParameter(), parameters[7]);
}

// Serves two suites: in the text suite normalised is the value to convert, in the defaults suite
// it is the value a new instance must hold.
struct TextCase
{
    int index;
    float normalised;
    const char* text;
};

// The names follow the parameter order and are indexed without a check, so a new parameter needs
// an entry here. They leave out spaces, which test names may not contain, and "HostBypass" keeps
// index 7 distinct from index 5.
static std::string parameterNameOf (const testing::TestParamInfo<TextCase>& info)
{
    constexpr const char* names[] = { "Threshold", "Frequency", "Attack", "Release", "Ratio", "Bypass", "FilterMode", "HostBypass" };
    return names[info.param.index];
}

// A value of 0.25 for index 0 gives "ThresholdAt25". Two rows for one parameter must not round to
// the same percentage, or their names would clash.
static std::string parameterAndPercentOf (const testing::TestParamInfo<TextCase>& info)
{
    return parameterNameOf (info) + "At" + std::to_string (juce::roundToInt (info.param.normalised * 100.0f));
}

class HostedParameterTexts : public testing::TestWithParam<TextCase>
{
};

TEST_P (HostedParameterTexts, HostShowsThePluginsText)
{
    auto hosted = HostedPlugin::create();
    ASSERT_NE (hosted, nullptr);

    const auto* parameter = hosted->getParameters()[GetParam().index];
    // getText converts the value it is handed and leaves the parameter as it is, so nothing needs
    // setting first.
    EXPECT_EQ (parameter->getText (GetParam().normalised, 1024), GetParam().text);
}

// Threshold and ratio are linear: a quarter of the way from -80 to -10 dB is -80 + 0.25 * 70 =
// -62.5. Frequency, attack and release are skewed, and there the share of the range at a quarter
// is the square of the share at the middle. Frequency has covered 1890 of its 19000 Hz at the
// middle, about 0.0995; squared that is 0.0099, or 188 Hz, which shows as 1190 Hz.
INSTANTIATE_TEST_SUITE_P (EndsMiddleAndQuarter,
                          HostedParameterTexts,
                          testing::Values (TextCase { 0, 0.0f, "-80.0 dB" },
                                           TextCase { 0, 1.0f, "-10.0 dB" },
                                           TextCase { 0, 0.5f, "-45.0 dB" },
                                           TextCase { 0, 0.25f, "-62.5 dB" },
                                           TextCase { 1, 0.0f, "1000 Hz" },
                                           TextCase { 1, 1.0f, "20000 Hz" },
                                           TextCase { 1, 0.5f, "2890 Hz" },
                                           TextCase { 1, 0.25f, "1190 Hz" },
                                           TextCase { 2, 0.0f, "0.1 ms" },
                                           TextCase { 2, 1.0f, "100.0 ms" },
                                           TextCase { 2, 0.5f, "10.0 ms" },
                                           TextCase { 2, 0.25f, "1.1 ms" },
                                           TextCase { 3, 0.0f, "1 ms" },
                                           TextCase { 3, 1.0f, "1000 ms" },
                                           TextCase { 3, 0.5f, "100 ms" },
                                           TextCase { 3, 0.25f, "11 ms" },
                                           TextCase { 4, 0.0f, "1.0:1" },
                                           TextCase { 4, 1.0f, "50.0:1" },
                                           TextCase { 4, 0.5f, "25.5:1" },
                                           TextCase { 5, 0.0f, "Off" },
                                           TextCase { 5, 1.0f, "On" },
                                           TextCase { 6, 0.0f, "Bandpass" },
                                           TextCase { 6, 1.0f, "Highpass" },
                                           TextCase { 7, 0.0f, "Off" },
                                           TextCase { 7, 1.0f, "On" }),
                          parameterAndPercentOf);

// A fixture of its own, since each instantiation runs all the parameterised tests of its fixture
// and these rows mean something else.
class HostedParameterDefaults : public testing::TestWithParam<TextCase>
{
};

TEST_P (HostedParameterDefaults, FreshInstanceStartsAtTheDefault)
{
    auto hosted = HostedPlugin::create();
    ASSERT_NE (hosted, nullptr);

    const auto* parameter = hosted->getParameters()[GetParam().index];
    // The tolerance covers table values rounded to four decimals. The declared default and the
    // current value are checked apart, because a new instance could report one and start at
    // another.
    EXPECT_NEAR (parameter->getDefaultValue(), GetParam().normalised, 1.0e-4f);
    EXPECT_NEAR (parameter->getValue(), GetParam().normalised, 1.0e-4f);
    EXPECT_EQ (parameter->getCurrentValueAsText(), GetParam().text);
}

// The linear rows can be worked out by hand: -38 dB is (-38 + 80) / 70 = 0.6, and 8:1 is (8 - 1) /
// 49 = 1/7. With one row for each parameter, the name alone is unique.
INSTANTIATE_TEST_SUITE_P (AllEight,
                          HostedParameterDefaults,
                          testing::Values (TextCase { 0, 0.6f, "-38.0 dB" },
                                           TextCase { 1, 0.8488f, "12000 Hz" },
                                           TextCase { 2, 0.2434f, "1.0 ms" },
                                           TextCase { 3, 0.4048f, "50 ms" },
                                           TextCase { 4, 1.0f / 7.0f, "8.0:1" },
                                           TextCase { 5, 0.0f, "Off" },
                                           TextCase { 6, 0.0f, "Bandpass" },
                                           TextCase { 7, 0.0f, "Off" }),
                          parameterNameOf);
