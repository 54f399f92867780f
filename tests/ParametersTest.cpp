/*
 * Compares the parameters a host sees with the rows of the shared table. The fixture finds a
 * parameter by its place in host order, and its tests run once for each row. The remaining tests
 * cover the number of parameters, the text functions called directly, the filter mode's raw value
 * and the snapping of values that the host sends.
 */
#include "ParameterTable.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
    // Google Test builds a new fixture for each test, so each row starts from an untouched
    // processor.
    class HostParameter : public testing::TestWithParam<ParameterRow>
    {
    protected:
        QUELLORAudioProcessor processor;

        juce::RangedAudioParameter& parameter()
        {
            auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[GetParam().index]);
            EXPECT_NE (p, nullptr);
            return *p;
        }

        juce::String textAt (float normalised) { return parameter().getText (normalised, 1024); }
    };
}

TEST_P (HostParameter, HasItsIdNameAndPlaceInHostOrder)
{
    const auto& c = GetParam();
    auto& p = parameter();
    EXPECT_EQ (p.getParameterID(), c.id);
    EXPECT_EQ (p.getName (100), c.name);
    EXPECT_EQ (p.getLabel(), "");
    EXPECT_EQ (p.getParameterIndex(), c.index);
    // The lookup by ID must end at the very object found by index, which ties the ID to its place.
    EXPECT_EQ (processor.parameters.getParameter (c.id), &p);
    EXPECT_TRUE (p.isAutomatable());
    EXPECT_FALSE (p.isMetaParameter());
}

TEST_P (HostParameter, StartsAtItsDefault)
{
    const auto& c = GetParam();
    EXPECT_FLOAT_EQ (harness::rawValue (processor, c.id), c.defaultRaw);
    // The table rounds to four decimals, hence the tolerance. For the threshold, from -80 to -10
    // dB, the default is (-38 + 80) / 70 = 0.6.
    EXPECT_NEAR (parameter().getDefaultValue(), c.defaultNormalised, 1.0e-4);
    EXPECT_NEAR (parameter().getValue(), c.defaultNormalised, 1.0e-4);
}

TEST_P (HostParameter, ShowsItsValueTexts)
{
    const auto& c = GetParam();
    EXPECT_EQ (textAt (0.0f), c.textAtStart);
    EXPECT_EQ (textAt (1.0f), c.textAtEnd);
    EXPECT_EQ (textAt (parameter().getDefaultValue()), c.textAtDefault);
    EXPECT_EQ (parameter().getCurrentValueAsText(), c.textAtDefault);

    // A null entry skips the check, as for the bypass and the filter mode, which have only two
    // positions.
    if (c.textAtMiddle != nullptr)
    {
        EXPECT_EQ (textAt (0.5f), c.textAtMiddle);
    }

    if (c.textAtQuarter != nullptr)
    {
        EXPECT_EQ (textAt (0.25f), c.textAtQuarter);
    }
}

INSTANTIATE_TEST_SUITE_P (Parameters, HostParameter, testing::ValuesIn (parameterRows), ParameterIdName());

TEST (Parameters, HostSeesExactlySevenOfItsOwn)
{
    QUELLORAudioProcessor processor;
    EXPECT_EQ (processor.getParameters().size(), 7);
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}

TEST (Parameters, ValueTextsKeepFractionsAndIgnoreTheLengthLimit)
{
    EXPECT_EQ (Parameters::frequencyToText (1234.5f, 100), "1234.5 Hz");
    EXPECT_EQ (Parameters::releaseToText (12.5f, 100), "12.5 ms");
    // The text has 8 characters against a limit of 4 and still comes out whole.
    EXPECT_EQ (Parameters::frequencyToText (12000.0f, 4), "12000 Hz");
    EXPECT_EQ (Parameters::thresholdToText (-45.04f, 2), "-45.0 dB");
    EXPECT_EQ (Parameters::attackToText (25.46f, 0), "25.5 ms");
    EXPECT_EQ (Parameters::ratioToText (8.0f, 1), "8.0:1");
}

TEST (Parameters, FilterModeRawValueIsTheChoiceIndex)
{
    QUELLORAudioProcessor processor;
    auto* mode = processor.parameters.getParameter ("filterMode");

    mode->setValueNotifyingHost (1.0f);
    EXPECT_FLOAT_EQ (harness::rawValue (processor, "filterMode"), 1.0f);
    EXPECT_EQ (mode->getCurrentValueAsText(), "Highpass");

    mode->setValueNotifyingHost (0.0f);
    EXPECT_FLOAT_EQ (harness::rawValue (processor, "filterMode"), 0.0f);
    EXPECT_EQ (mode->getCurrentValueAsText(), "Bandpass");
}

TEST (Parameters, HostValuesSnapToTheInterval)
{
    QUELLORAudioProcessor processor;

    // Frequency lands on multiples of 10 Hz and release on whole milliseconds: 0.5 gives 2890 Hz
    // and 100 ms.
    for (auto normalised : { 0.013f, 0.377f, 0.5f, 0.911f })
    {
        processor.parameters.getParameter ("frequency")->setValueNotifyingHost (normalised);
        processor.parameters.getParameter ("release")->setValueNotifyingHost (normalised);
        const auto frequency = harness::rawValue (processor, "frequency");
        const auto release = harness::rawValue (processor, "release");
        EXPECT_FLOAT_EQ (std::fmod (frequency, 10.0f), 0.0f) << frequency;
        EXPECT_FLOAT_EQ (release, std::round (release)) << release;
    }
}
