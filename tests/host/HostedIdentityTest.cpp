/*
 * Checks what a host learns about the plug-in without playing audio: its description, its bus
 * layouts and its parameters. Most tests load a fresh instance of their own, so a value changed in
 * one cannot leak into another. Expected answers come from literals, from an in-process processor
 * or from the shared parameter table, which ties the bundle to the same rows as the in-process
 * tests.
 */
#include "HostedPlugin.h"
#include "ParameterTable.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // The mask clears only the sign bit: a hash of 0xffffffff becomes 0x7fffffff, while a hash
    // below 0x80000000 is left as it is. The cast comes first so that the masking is done on an
    // unsigned number.
    juce::uint32 vst3ParameterIdFor (const char* parameterId)
    {
        // JUCE's VST3 layer publishes each managed parameter under the hash of its ID, with the top
        // bit cleared for hosts that mishandle negative IDs.
        return (juce::uint32) juce::String (parameterId).hashCode() & 0x7fffffffu;
    }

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

// Where the expected value is read from the in-process processor, changing the processor changes
// both sides together. The name, the latency and the channel counts are literals, so a deliberate
// change to those has to be made here too.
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
    // The answer expected from the plug-in when the host proposes this pair of channel counts.
    bool accepted;
};

class HostedLayouts : public testing::TestWithParam<LayoutCase>
{
};

TEST_P (HostedLayouts, AcceptsOnlyEqualNonEmptyMainBuses)
{
    auto hosted = HostedPlugin::create();
    ASSERT_NE (hosted, nullptr);

    EXPECT_EQ (hosted->checkBusesLayoutSupported (HostedPlugin::mainBuses (GetParam().inputChannels, GetParam().outputChannels)),
               GetParam().accepted);
}

// Three equal pairs that must be accepted and two unequal ones, one in each direction, that must
// be refused. The last argument makes the case name the end of the test's name, so names must be
// unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P (Layouts,
                          HostedLayouts,
                          testing::Values (LayoutCase { "StereoToStereo", 2, 2, true },
                                           LayoutCase { "MonoToMono", 1, 1, true },
                                           LayoutCase { "SurroundToSurround", 6, 6, true },
                                           LayoutCase { "MonoToStereo", 1, 2, false },
                                           LayoutCase { "StereoToMono", 2, 1, false }),
                          [] (const auto& test) { return std::string (test.param.name); });

// Pins the order of the parameters and their published IDs. Hosts store automation against these
// IDs, so renaming a parameter's ID string changes its hash and fails here.
TEST (HostedParameters, SevenInOrderThenTheHostBypass)
{
    auto hosted = HostedPlugin::create();
    ASSERT_NE (hosted, nullptr);

    const auto parameters = hosted->getParameters();
    // A fatal check, because the lines below index up to 7 without testing the size again.
    ASSERT_EQ (parameters.size(), 8);

    for (const auto& row : parameterRows)
    {
        SCOPED_TRACE (row.id);
        EXPECT_EQ (parameters[row.index]->getName (100), row.name);
        // The host side gives the ID as decimal text, hence the conversion of the number to a
        // string.
        EXPECT_EQ (hosted->getHostedParameter (row.index)->getParameterID(), juce::String (vst3ParameterIdFor (row.id)));
        EXPECT_TRUE (parameters[row.index]->isAutomatable());
    }

    EXPECT_EQ (parameters[7]->getName (100), "Bypass");
    // In decimal this ID reads "1652125811". It is a fixed number and not a hash of a parameter
    // name.
    EXPECT_EQ (hosted->getHostedParameter (7)->getParameterID(), juce::String (vst3BypassParameterId));
    // Compares pointers: the bypass the host is handed must be the very object at index 7, not
    // another one with the same name.
    EXPECT_EQ (hosted->getBypassParameter(), parameters[7]);
}

TEST (HostedParameters, HostBypassStartsOffAndShowsOffAndOn)
{
    auto hosted = HostedPlugin::create();
    ASSERT_NE (hosted, nullptr);

    const auto* bypass = hosted->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getDefaultValue(), 0.0f);
    EXPECT_EQ (bypass->getValue(), 0.0f);
    // The current text and the text for a given value are separate calls, so both are checked for
    // the off state.
    EXPECT_EQ (bypass->getCurrentValueAsText(), "Off");
    EXPECT_EQ (bypass->getText (0.0f, 1024), "Off");
    EXPECT_EQ (bypass->getText (1.0f, 1024), "On");
}

// The rows the in-process parameter tests read, as the host sees them through the bundle.
class HostedParameter : public testing::TestWithParam<ParameterRow>
{
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the helpers below can
    // dereference the instance without a check of their own.
    void SetUp() override
    {
        hosted = HostedPlugin::create();
        ASSERT_NE (hosted, nullptr);
    }

    // The reference points into the hosted instance and is valid only while the fixture holds it.
    const juce::AudioProcessorParameter& parameter() const { return *hosted->getParameters()[GetParam().index]; }
    juce::String textAt (float normalised) const { return parameter().getText (normalised, 1024); }

    std::unique_ptr<juce::AudioPluginInstance> hosted;
};

TEST_P (HostedParameter, StartsAtItsDefault)
{
    const auto& row = GetParam();
    // Normalised values are compared with a small tolerance, while the text must match exactly.
    EXPECT_NEAR (parameter().getDefaultValue(), row.defaultNormalised, 1.0e-4f);
    EXPECT_NEAR (parameter().getValue(), row.defaultNormalised, 1.0e-4f);
    EXPECT_EQ (parameter().getCurrentValueAsText(), row.textAtDefault);
}

TEST_P (HostedParameter, ShowsThePluginsTexts)
{
    // Asks for the text at chosen positions without moving the parameter, so the order of these
    // checks does not matter.
    const auto& row = GetParam();
    EXPECT_EQ (textAt (0.0f), row.textAtStart);
    EXPECT_EQ (textAt (1.0f), row.textAtEnd);
    EXPECT_EQ (textAt (parameter().getDefaultValue()), row.textAtDefault);

    // A null text means that the row states nothing for this position, and the check is left out.
    if (row.textAtMiddle != nullptr)
    {
        EXPECT_EQ (textAt (0.5f), row.textAtMiddle);
    }

    if (row.textAtQuarter != nullptr)
    {
        EXPECT_EQ (textAt (0.25f), row.textAtQuarter);
    }
}

// One set of tests for each row of the table, so a new row is covered without a change here.
INSTANTIATE_TEST_SUITE_P (Parameters, HostedParameter, testing::ValuesIn (parameterRows), ParameterIdName());
