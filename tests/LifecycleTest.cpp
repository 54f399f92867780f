/*
 * Follows the processor from construction through preparing, processing and preparing again to
 * release. Tables of cases cover the bus layouts, the sizes that preparing chooses and the move
 * from one sample rate to another. The tests that process audio prepare through the harness first,
 * since a new processor has no channel records, and then look into its signal path. Two helpers
 * judge that path: one counts the frames of a crossover ramp, the other tells whether a channel
 * record is at rest.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
    // Steps of the crossover ramp: how many frames a new target takes to arrive.
    int rampSteps (const SplitBandPath& path)
    {
        // This has to be a copy: the ramp runs down on it while the path's own smoother stays as
        // it was, and the preparation test looks at that one afterwards.
        auto smoother = path.getFrequencySmoother();
        // JUCE starts no ramp for a target equal to the present one, so the target has to move.
        // How far it moves doesn't change the number of steps.
        smoother.setTargetValue (smoother.getTargetValue() + 1000.0f);

        int steps = 0;

        while (smoother.isSmoothing())
        {
            smoother.getNextValue();
            ++steps;
        }

        return steps;
    }

    // At rest the filter memories, the envelope and the reduction are exactly 0, but the gain is
    // 1, meaning no reduction. Filling a record with zeros would therefore not reset it.
    bool isReset (const ChannelState& record)
    {
        for (auto* section : { &record.lowPass1, &record.lowPass2, &record.highPass1, &record.highPass2 })
            if (section->s1 != 0.0f || section->s2 != 0.0f)
                return false;

        return record.envelope == 0.0f && record.gain == 1.0f && record.gainReductionDb.load() == 0.0f;
    }
}

TEST (Lifecycle, NewProcessorAnswersTheHostsQuestions)
{
    QUELLORAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "QUELLOR");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    // The records come with preparing, so there are none yet.
    EXPECT_TRUE (processor.getSignalPath().getChannelStates().empty());
    EXPECT_FALSE (processor.signalPresent.load());
    EXPECT_FLOAT_EQ (processor.getMeterGainReductionDb(), 0.0f);

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST (Lifecycle, ProgramCallsChangeNothing)
{
    QUELLORAudioProcessor processor;
    // With a single program, index 3 is out of range: program 0 stays current, and the name at 3
    // reads as empty.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Mine");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (3), "");
}

// Channel sets are made inside the test: JUCE objects in static test tables outlive its leak checks.
using ChannelSetMaker = juce::AudioChannelSet (*)();

struct LayoutCase
{
    const char* name;
    // A null maker leaves that side without any bus, which isn't the same as a bus that is there
    // but disabled.
    ChannelSetMaker input, output;
    bool accepted;
};

void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

class BusLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P (BusLayout, IsAcceptedOnlyWhenInputAndOutputMatchAndAreNotEmpty)
{
    const auto& c = GetParam();
    QUELLORAudioProcessor processor;
    QUELLORAudioProcessor::BusesLayout layout;

    if (c.input != nullptr)
        layout.inputBuses.add (c.input());

    if (c.output != nullptr)
        layout.outputBuses.add (c.output());

    EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted);
}

// The disabled pair matches on both sides and is still refused, so comparing input with output
// isn't enough.
INSTANTIATE_TEST_SUITE_P (Lifecycle, BusLayout, testing::Values (
    LayoutCase { "StereoToStereo", &juce::AudioChannelSet::stereo, &juce::AudioChannelSet::stereo, true },
    LayoutCase { "MonoToMono", &juce::AudioChannelSet::mono, &juce::AudioChannelSet::mono, true },
    LayoutCase { "FivePointOne", &juce::AudioChannelSet::create5point1, &juce::AudioChannelSet::create5point1, true },
    LayoutCase { "MonoToStereo", &juce::AudioChannelSet::mono, &juce::AudioChannelSet::stereo, false },
    LayoutCase { "StereoToMono", &juce::AudioChannelSet::stereo, &juce::AudioChannelSet::mono, false },
    LayoutCase { "DisabledBoth", &juce::AudioChannelSet::disabled, &juce::AudioChannelSet::disabled, false },
    LayoutCase { "NoBuses", nullptr, nullptr, false },
    LayoutCase { "OutputOnly", nullptr, &juce::AudioChannelSet::stereo, false }),
    CaseName());

struct PrepareCase
{
    int channels;
    double sampleRate;
    size_t expectedRecords;
    int expectedRampSteps;
};

void PrintTo (const PrepareCase& c, std::ostream* os) { *os << c.channels << " channels at " << c.sampleRate; }

class Preparation : public testing::TestWithParam<PrepareCase> {};

TEST_P (Preparation, SizesRecordsAndTheCrossoverRamp)
{
    const auto& c = GetParam();
    QUELLORAudioProcessor processor;
    harness::prepare (processor, juce::AudioChannelSet::canonicalChannelSet (c.channels), c.sampleRate);

    const auto& path = processor.getSignalPath();
    EXPECT_EQ (path.getChannelStates().size(), c.expectedRecords);
    EXPECT_EQ (rampSteps (path), c.expectedRampSteps);
    EXPECT_DOUBLE_EQ (path.getSampleRate(), c.sampleRate);
    // The crossover starts on the default frequency with no glide pending, so the first block
    // doesn't sweep towards it.
    EXPECT_FLOAT_EQ (path.getFrequencySmoother().getCurrentValue(), 12000.0f);
    EXPECT_FALSE (path.getFrequencySmoother().isSmoothing());

    for (const auto& record : path.getChannelStates())
        EXPECT_TRUE (isReset (record));
}

// The ramp lasts 50 ms: 48000 * 0.05 = 2400 frames, while 22050 * 0.05 = 1102.5 loses its
// fraction. One channel still gets two records; six channels get six.
INSTANTIATE_TEST_SUITE_P (Lifecycle, Preparation, testing::Values (
    PrepareCase { 1, 44100.0, 2, 2205 },
    PrepareCase { 2, 48000.0, 2, 2400 },
    PrepareCase { 6, 96000.0, 6, 4800 },
    PrepareCase { 2, 22050.0, 2, 1102 }));

TEST (Lifecycle, PreparingAgainEndsARampAtTheCurrentFrequency)
{
    QUELLORAudioProcessor processor;
    harness::prepare (processor, juce::AudioChannelSet::stereo(), 48000.0);
    // Set after preparing, so that the crossover has to glide from 12000 Hz instead of starting at
    // the new value.
    harness::setParameter (processor, "frequency", 4000.0f);

    // 256 frames are only part of the 2400 that a ramp takes at this rate, so preparing again
    // happens in mid-glide.
    harness::Audio audio (2, std::vector<float> (256, 0.0f));
    harness::process (processor, audio);
    ASSERT_TRUE (processor.getSignalPath().getFrequencySmoother().isSmoothing());

    processor.prepareToPlay (48000.0, 512);
    const auto& smoother = processor.getSignalPath().getFrequencySmoother();
    EXPECT_FALSE (smoother.isSmoothing());
    EXPECT_FLOAT_EQ (smoother.getCurrentValue(), 4000.0f);
    EXPECT_FLOAT_EQ (smoother.getTargetValue(), 4000.0f);
}

struct RepreparationCase
{
    const char* name;
    double firstRate, secondRate;
};

void PrintTo (const RepreparationCase& c, std::ostream* os) { *os << c.name; }

class Repreparation : public testing::TestWithParam<RepreparationCase> {};

TEST_P (Repreparation, ProcessesBitForBitAsAFreshInstance)
{
    const auto& c = GetParam();
    QUELLORAudioProcessor reprepared, fresh;
    harness::prepare (reprepared, juce::AudioChannelSet::stereo(), c.firstRate);
    // The warm-up leaves used filter memories, envelopes and gains behind. Whatever preparing
    // failed to clear or to recompute for the second rate would show up in the comparison with the
    // fresh instance.
    harness::Audio warmUp (2, harness::noiseBursts (12000, 0.6f, 2));
    harness::process (reprepared, warmUp);

    harness::prepare (reprepared, juce::AudioChannelSet::stereo(), c.secondRate);
    harness::prepare (fresh, juce::AudioChannelSet::stereo(), c.secondRate);

    harness::Audio audio (2, harness::noiseBursts (12000, 0.6f, 3));
    auto freshAudio = audio;
    harness::process (reprepared, audio);
    harness::process (fresh, freshAudio);

    // The default "Bandpass" mode reduces the octave above the crossover.
    ASSERT_LT (fresh.getSignalPath().getChannelStates()[0].octaveReductionDb, -1.0f);
    // Compared without a tolerance. The check on the reduction comes first because two signals
    // that passed through untouched would also be equal and prove little.
    EXPECT_EQ (audio, freshAudio);
}

// The last row keeps its rate: preparing must clear the state even when no rate changes.
INSTANTIATE_TEST_SUITE_P (Lifecycle, Repreparation, testing::Values (
    RepreparationCase { "From44kTo96k", 44100.0, 96000.0 },
    RepreparationCase { "From96kTo44k", 96000.0, 44100.0 },
    RepreparationCase { "AgainAt48k", 48000.0, 48000.0 }),
    CaseName());

TEST (Lifecycle, ReleaseResetsRecordsAndKeepsTheirNumberAndTheCrossover)
{
    QUELLORAudioProcessor processor;
    harness::prepare (processor, juce::AudioChannelSet::create5point1(), 48000.0);
    // The low threshold lets the noise drive the detector, so that there is something to reset;
    // the assertion before the release confirms it.
    harness::setParameter (processor, "threshold", -70.0f);
    harness::setParameter (processor, "frequency", 3000.0f);

    // 1000 frames stop the 2400-frame glide from 12000 to 3000 Hz partway. A release that jumped
    // to the target, or back to the default, would then differ from the value noted here.
    harness::Audio audio (6, harness::noiseBursts (1000, 0.8f, 7));
    harness::process (processor, audio);
    const auto smootherBefore = processor.getSignalPath().getFrequencySmoother().getCurrentValue();
    ASSERT_FALSE (isReset (processor.getSignalPath().getChannelStates()[0]));

    processor.releaseResources();

    const auto& path = processor.getSignalPath();
    ASSERT_EQ (path.getChannelStates().size(), 6u);

    for (const auto& record : path.getChannelStates())
        EXPECT_TRUE (isReset (record));

    EXPECT_FLOAT_EQ (path.getFrequencySmoother().getCurrentValue(), smootherBefore);
    EXPECT_DOUBLE_EQ (path.getSampleRate(), 48000.0);
    EXPECT_FLOAT_EQ (processor.getMeterGainReductionDb(), 0.0f);
}
