/*
 * Sends NaN and both infinities to each float parameter through the host and checks that audio and
 * saved state stay finite. An in-process twin gets the same audio and the finite value that should
 * be in force, and the two outputs must match bit for bit. The run goes from a valid value to the
 * bad one, through a save and restore, and back to a valid value. Twin and bundle must be given
 * every change and every block in step, or their filters and fades would drift apart.
 */
#include "CaseName.h"
#include "HostedPlugin.h"
#include "PluginProcessor.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    struct HostedValueCase
    {
        // Owns its text, because the name is put together at run time from the parameter's name
        // and the value's.
        std::string name;
        int parameterIndex; // the host's index, the same as in Parameters::floatParameters
        float normalised;
    };

    void PrintTo (const HostedValueCase& c, std::ostream* os) { *os << c.name; }

    // Makes three cases for each float parameter. They are built when the tests are registered,
    // before any plug-in is loaded.
    std::vector<HostedValueCase> hostedValueCases()
    {
        const std::pair<const char*, float> values[] = { { "NaN", std::numeric_limits<float>::quiet_NaN() },
                                                          { "PlusInfinity", std::numeric_limits<float>::infinity() },
                                                          { "MinusInfinity", -std::numeric_limits<float>::infinity() } };
        std::vector<HostedValueCase> cases;

        for (size_t p = 0; p < Parameters::floatParameters.size(); ++p)
            for (const auto& [name, normalised] : values)
                cases.push_back ({ std::string (Parameters::floatParameters[p].name) + name, (int) p, normalised });

        return cases;
    }

    bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;

        return true;
    }

    // Compares bytes, which is stricter than ==: 0.0 and -0.0 count as different. The second
    // buffer must have at least the first one's channels and samples.
    bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }

    class HostedNonFiniteValue : public testing::TestWithParam<HostedValueCase> {};
} // namespace

// The bundle next to the in-process processor, which is sent the finite value the bundle should
// use: the last finite one in place of a NaN, the range's end that JUCE makes of an infinity.
TEST_P (HostedNonFiniteValue, AudioAndSavedStateStayFiniteAsIfTheLastFiniteValueHeld)
{
    const auto& c = GetParam();
    auto hosted = HostedPlugin::create (sampleRate, blockSize);
    ASSERT_NE (hosted, nullptr);
    QUELLORAudioProcessor twin;
    hosted->prepareToPlay (sampleRate, blockSize);
    twin.prepareToPlay (sampleRate, blockSize);

    // Takes two values because the bundle may be sent a NaN while the twin is sent what should
    // stand in for it.
    auto setOnBoth = [&] (float hostedValue, float twinValue)
    {
        hosted->getParameters()[c.parameterIndex]->setValueNotifyingHost (hostedValue);
        twin.getParameters()[c.parameterIndex]->setValueNotifyingHost (twinValue);
    };

    TestSignal signal (sampleRate);
    juce::AudioBuffer<float> hostedBuffer (2, blockSize), twinBuffer (2, blockSize);
    juce::MidiBuffer midi;

    // The input is copied to the twin before either side runs, since both process in place. A
    // failed ASSERT leaves only this lambda, not the whole test, and the text in `when` tells
    // which stage failed.
    const auto processBoth = [&] (int numBlocks, const char* when)
    {
        for (int block = 0; block < numBlocks; ++block)
        {
            signal.fill (hostedBuffer);
            twinBuffer.makeCopyOf (hostedBuffer, true);
            hosted->processBlock (hostedBuffer, midi);
            twin.processBlock (twinBuffer, midi);
            // Checked before the comparison, which would accept a NaN that both sides produced
            // with the same bits.
            ASSERT_TRUE (allFinite (hostedBuffer)) << when << ", block " << block;
            ASSERT_TRUE (sameSamples (hostedBuffer, twinBuffer)) << when << ", block " << block;
        }
    };

    // Off the default, so that a fall back to it would show.
    setOnBoth (0.4f, 0.4f);
    processBoth (4, "before");

    // Must be read before the next change. For a NaN it is what the twin holds after being set to
    // 0.4, including any snapping to a step; plus infinity gives 1 and minus infinity gives 0.
    const auto used = std::isnan (c.normalised) ? twin.getParameters()[c.parameterIndex]->getValue() : (c.normalised > 0.0f ? 1.0f : 0.0f);
    setOnBoth (c.normalised, used);
    processBoth (1, "the block the value arrived in");

    juce::MemoryBlock state;
    hosted->getStateInformation (state);
    const auto component = HostedPlugin::componentStateOf (state);
    // The framework's trailer after the XML does no harm, because the binary form starts with a
    // header that gives the text's length.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    ASSERT_NE (xml, nullptr);

    // Looks at every saved parameter, not just the one under test, so a bad value that spread to
    // another would show.
    for (const auto* param : xml->getChildIterator())
        EXPECT_TRUE (std::isfinite (param->getDoubleAttribute ("value")))
            << param->getStringAttribute ("id") << " saved as " << param->getStringAttribute ("value");

    auto restored = HostedPlugin::create (sampleRate, blockSize);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    // An exact comparison: saving and restoring must not shift the value at all.
    EXPECT_EQ (restored->getParameters()[c.parameterIndex]->getValue(), used);

    // Longer than the crossover's glide, which once carried a NaN on.
    setOnBoth (0.7f, 0.7f);
    // Eight blocks of 512 samples are 4096 samples, about 85 ms at 48 kHz. A NaN left in a filter
    // or a fade would show here although the parameter itself is valid again.
    processBoth (8, "after a valid value returned");

    hosted->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (FromTheHost, HostedNonFiniteValue, testing::ValuesIn (hostedValueCases()), CaseName());
