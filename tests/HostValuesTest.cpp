#include "AllocationCounter.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace
{
    using harness::Audio;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    struct HostValueCase
    {
        std::string name;
        size_t parameter; // in Parameters::floatParameters
        float normalised; // what the host sends
        bool beforeAnyFiniteValue;
    };

    void PrintTo (const HostValueCase& c, std::ostream* os) { *os << c.name; }

    std::vector<HostValueCase> hostValueCases (bool withInfinities)
    {
        struct Value
        {
            const char* name;
            float normalised;
        };

        const std::vector<Value> values { { "NaN", std::numeric_limits<float>::quiet_NaN() },
                                          { "PlusInfinity", std::numeric_limits<float>::infinity() },
                                          { "MinusInfinity", -std::numeric_limits<float>::infinity() } };
        std::vector<HostValueCase> cases;

        for (size_t p = 0; p < Parameters::floatParameters.size(); ++p)
            for (size_t v = 0; v < (withInfinities ? values.size() : 1); ++v)
                cases.push_back ({ std::string (Parameters::floatParameters[p].name) + values[v].name, p, values[v].normalised, ! withInfinities });

        return cases;
    }

    // The route JUCE's VST3 layer takes with a value from the host.
    void sendFromHost (QUELLORAudioProcessor& processor, size_t index, float normalised)
    {
        processor.parameters.getParameter (Parameters::floatParameters[index].id)->setValueNotifyingHost (normalised);
    }

    // Sibilance over noise, the noise's top above the default threshold, so the detector works.
    Audio input (int numFrames, int offset)
    {
        auto left = harness::noiseBursts (numFrames, 0.3f, 40u + (unsigned) offset);
        const auto tone = harness::sine (sampleRate, 6500.0f, 0.4f, numFrames, 0.01f * (float) offset);

        for (size_t i = 0; i < left.size(); ++i)
            left[i] += tone[i];

        return { left, tone };
    }

    void prepare (QUELLORAudioProcessor& processor)
    {
        harness::prepare (processor, juce::AudioChannelSet::stereo(), sampleRate, blockSize);
    }

    void expectAllFinite (const Audio& audio, const char* when)
    {
        for (size_t ch = 0; ch < audio.size(); ++ch)
            for (size_t i = 0; i < audio[ch].size(); ++i)
                ASSERT_TRUE (std::isfinite (audio[ch][i])) << when << ", channel " << ch << " frame " << i;
    }

    // Every stored value parses as a finite number.
    void expectFiniteState (const juce::MemoryBlock& state)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);

        for (const auto* param : xml->getChildIterator())
            EXPECT_TRUE (std::isfinite (param->getDoubleAttribute ("value")))
                << param->getStringAttribute ("id") << " saved as " << param->getStringAttribute ("value");
    }

    // Inside the range and off each default, so that falling back to the default would show.
    float offDefault (const Parameters::FloatParameterSpec& spec, float proportion)
    {
        return spec.start + proportion * (spec.end - spec.start);
    }

    class NonFiniteHostValue : public testing::TestWithParam<HostValueCase> {};
}

// The plug-in's processor next to a twin that is sent the finite value the first one should use:
// the last finite one in place of a NaN, the range's end that JUCE makes of an infinity.
TEST_P (NonFiniteHostValue, AudioAndSavedStateStayFiniteAsIfTheLastFiniteValueHeld)
{
    const auto& c = GetParam();
    const auto& spec = Parameters::floatParameters[c.parameter];
    QUELLORAudioProcessor processor, twin;

    for (auto* p : { &processor, &twin })
    {
        prepare (*p);

        if (! c.beforeAnyFiniteValue)
            harness::setParameter (*p, spec.id, offDefault (spec, 0.4f));
    }

    // Both take the same input: the plug-in's output must be finite and the twin's to the bit.
    const auto processBothAlike = [&] (int numFrames, int offset, const char* when)
    {
        auto block = input (numFrames, offset);
        auto twinBlock = block;
        harness::process (processor, block);
        harness::process (twin, twinBlock);
        expectAllFinite (block, when);
        EXPECT_EQ (block, twinBlock) << when;
    };

    processBothAlike (4 * blockSize, 0, "before the value arrived");

    const auto lastFinite = harness::rawValue (processor, spec.id);
    const auto used = std::isnan (c.normalised) ? lastFinite : (c.normalised > 0.0f ? spec.end : spec.start);
    sendFromHost (processor, c.parameter, c.normalised);
    harness::setParameter (twin, spec.id, used);

    processBothAlike (blockSize, 1, "the block the value arrived in");

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    expectFiniteState (state);

    QUELLORAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (harness::rawValue (restored, spec.id), used);

    // Preparing again meanwhile starts the path from the same finite values.
    processor.prepareToPlay (sampleRate, blockSize);
    twin.prepareToPlay (sampleRate, blockSize);
    processBothAlike (blockSize, 2, "after preparing again");

    // Longer than the crossover's glide, which once carried a NaN on.
    const auto valid = offDefault (spec, 0.7f);
    harness::setParameter (processor, spec.id, valid);
    harness::setParameter (twin, spec.id, valid);
    processBothAlike (8 * blockSize, 3, "after a valid value returned");
}

INSTANTIATE_TEST_SUITE_P (FromTheHost, NonFiniteHostValue, testing::ValuesIn (hostValueCases (true)), CaseName());

// Before the host has sent any finite value, a NaN reads as the parameter's default.
INSTANTIATE_TEST_SUITE_P (FirstValueFromTheHost, NonFiniteHostValue, testing::ValuesIn (hostValueCases (false)), CaseName());

TEST (Concurrency, StateSavedWhileNaNsArriveHoldsOnlyFiniteValues)
{
    // The host saves on its message thread while the audio thread takes NaNs and values in turn.
    QUELLORAudioProcessor processor;
    prepare (processor);
    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        for (int block = 0; block < 200; ++block)
        {
            for (size_t p = 0; p < Parameters::floatParameters.size(); ++p)
                sendFromHost (processor, p, block % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.1f * (float) (block % 10));

            auto audioBlock = input (blockSize, block);
            harness::process (processor, audioBlock);
            expectAllFinite (audioBlock, "a block between saves");
        }

        done = true;
    });

    int saves = 0;

    while (! done.load() || saves == 0)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        expectFiniteState (state);
        ++saves;
    }

    audio.join();
    EXPECT_GT (saves, 0);
}

TEST (NonFiniteHostValueRealtime, BlocksAfterNaNsFromTheHostAllocateNothing)
{
    QUELLORAudioProcessor processor;
    prepare (processor);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    long allocations = 0;

    for (int block = 0; block < 10; ++block)
    {
        // Outside the count: in Debug, JUCE's range reports the NaN through an allocating assertion.
        for (size_t p = 0; p < Parameters::floatParameters.size(); ++p)
            sendFromHost (processor, p, block % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.5f);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.9f * (float) (i + block * blockSize)));

        const allocations::CountingScope scope;
        processor.processBlock (buffer, midi);
        allocations += scope.allocations();
    }

    EXPECT_EQ (allocations, 0);
}
