#include "AllocationCounter.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    struct RealtimeCase
    {
        const char* name;
        int channels;
        float mode;
    };

    void PrintTo (const RealtimeCase& c, std::ostream* os) { *os << c.name; }

    class Realtime : public testing::TestWithParam<RealtimeCase> {};
}

TEST_P (Realtime, ProcessBlockAllocatesNothing)
{
    const auto& c = GetParam();
    QUELLORAudioProcessor processor;
    harness::setParameter (processor, "filterMode", c.mode);
    harness::setParameter (processor, "threshold", -60.0f);
    harness::prepare (processor, juce::AudioChannelSet::canonicalChannelSet (c.channels), 48000.0);

    // Every block size gets its own buffer up front: the test itself must not allocate either.
    juce::AudioBuffer<float> fullBlock (c.channels, 512), raggedBlock (c.channels, 77), largerThanAnnounced (c.channels, 1500);
    juce::MidiBuffer midi;
    auto& frequency = *processor.parameters.getParameter ("frequency");
    auto& mode = *processor.parameters.getParameter ("filterMode");
    auto& bypass = *processor.parameters.getParameter ("bypass");

    // Blocks of every kind: a steady crossover, a ramp, a mode fade, both
    // bypass switches fading each way and settled, a ragged size, one larger than announced.
    const allocations::CountingScope scope;

    for (int block = 0; block < 60; ++block)
    {
        auto& buffer = block == 35 ? raggedBlock : (block == 27 || block == 46 ? largerThanAnnounced : fullBlock);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.9f * (float) (i + block * 512)));

        if (block == 10)
            frequency.setValue (0.2f);

        if (block == 20)
            mode.setValue (1.0f - c.mode);

        bypass.setValue (block >= 25 && block < 30 ? 1.0f : 0.0f);

        if (block >= 40 && block < 48)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
    }

    EXPECT_EQ (scope.allocations(), 0);
}

INSTANTIATE_TEST_SUITE_P (Realtime, Realtime, testing::Values (
    RealtimeCase { "MonoBandpass", 1, 0.0f },
    RealtimeCase { "MonoHighpass", 1, 1.0f },
    RealtimeCase { "StereoBandpass", 2, 0.0f },
    RealtimeCase { "StereoHighpass", 2, 1.0f },
    RealtimeCase { "FivePointOneBandpass", 6, 0.0f },
    RealtimeCase { "FivePointOneHighpass", 6, 1.0f }),
    CaseName());

TEST (Concurrency, MeterReadsStayValidWhilePreparingAndProcessing)
{
    // One thread polls as the editor's timer does; the other re-prepares with changing
    // channel counts and processes, so the records are resized under the reader.
    QUELLORAudioProcessor processor;
    harness::setParameter (processor, "threshold", -70.0f);
    std::atomic<bool> done { false };
    std::atomic<long> polls { 0 };

    std::thread meter ([&]
    {
        while (! done.load())
        {
            const auto reduction = processor.getMeterGainReductionDb();
            const auto signal = processor.signalPresent.load (std::memory_order_relaxed);
            EXPECT_TRUE (reduction <= 0.0f && reduction >= -100.0f) << reduction;
            juce::ignoreUnused (signal);
            ++polls;
        }
    });

    // Under load the poller may start late; the resizing only proves something while it polls.
    while (polls.load() == 0)
        std::this_thread::yield();

    juce::MidiBuffer midi;

    for (int round = 0; round < 60; ++round)
    {
        const auto channels = 1 + round % 6;
        processor.setPlayConfigDetails (channels, channels, 48000.0, 256);
        processor.prepareToPlay (48000.0, 256);

        juce::AudioBuffer<float> buffer (channels, 256);

        for (int block = 0; block < 4; ++block)
        {
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, std::sin (0.7f * (float) i));

            processor.processBlock (buffer, midi);
        }
    }

    done = true;
    meter.join();
    EXPECT_GT (polls.load(), 0);
}
