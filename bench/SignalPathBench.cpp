/*
 * Times one stereo noise block at a time through the whole processor (active or bypassed), the
 * split-band path in its baseline build, and the scalar reference loop. A static initialiser
 * registers the runs, with the family as the first part of each name. Every run builds its own
 * processing object and noise pool, then repeatedly copies a pool block, moves the crossover if
 * the case ramps, and processes the copy in place. All of them turn their iteration count into the
 * same two counters, so the families can be compared.
 */
#include "PluginProcessor.h"
#include "ScalarReferenceLoop.h"

#include <benchmark/benchmark.h>

#include <random>

// processBlock at 48 kHz in stereo blocks of 512 frames, also bypassed. A steady crossover stays at 6 kHz; a
// ramping one gets a new target every block, so a glide is always in progress. The loud
// signal keeps the high band far above the -40 dB threshold (reduction on every sample), the
// quiet one far below it.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numChannels = 2;
    constexpr int numBlocks = 64; // a pool of distinct input blocks, cycled
    constexpr float thresholdDb = -40.0f;
    constexpr float steadyHz = 6000.0f;
    // Picked by block index, so the target flips every block. In ScalarReferenceLoop a glide takes
    // 0.05 s, or 2400 frames, against 512 in a block: heading from 6000 to 4000 Hz, the first
    // block ends near 5573 Hz, then the target turns to 8000.
    constexpr float rampTargetsHz[] = { 4000.0f, 8000.0f };

    struct BenchCase
    {
        const char* name;
        bool ramping;
        float amplitude;
    };

    // Uniform noise of amplitude a has a mean square of a * a / 3, about -11 dB for 0.5 and -71 dB
    // for 0.0005 over the full band.
    constexpr BenchCase cases[] = {
        { "Steady/AboveThreshold", false, 0.5f },
        { "Ramp/AboveThreshold", true, 0.5f },
        { "Steady/BelowThreshold", false, 0.0005f },
        { "Ramp/BelowThreshold", true, 0.0005f },
    };

    struct Mode
    {
        const char* name;
        Parameters::FilterMode mode;
    };

    constexpr Mode modes[] = {
        { "Highpass", Parameters::FilterMode::highpass },
        { "Bandpass", Parameters::FilterMode::bandpass },
    };

    // White noise, channel after channel, block after block.
    juce::AudioBuffer<float> makeInput (float amplitude)
    {
        juce::AudioBuffer<float> input (numChannels, numBlocks * blockSize);
        // The fixed seed gives every run of one amplitude the same samples, so families differ in
        // the code timed and not in their input.
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-amplitude, amplitude);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (ch, i, noise (random));

        return input;
    }

    void copyBlock (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& input, int index)
    {
        // Processing overwrites the block, so without a fresh copy each pass would filter its own
        // output again. The index wraps: 65 reads pool block 1, from frame 512. The copy is timed,
        // equally in every family.
        for (int ch = 0; ch < numChannels; ++ch)
            block.copyFrom (ch, 0, input, ch, (index % numBlocks) * blockSize, blockSize);
    }

    void setCounters (benchmark::State& state)
    {
        const auto frames = (double) state.iterations() * blockSize;
        // Rate and invert together give seconds per frame: 1000 iterations are 512000 frames, and
        // if they take 5.12 ms this shows 10 ns, with 5 ns per sample-channel below.
        state.counters["frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["sample_channel"] = benchmark::Counter (frames * numChannels, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void setParameter (QUELLORAudioProcessor& processor, const char* id, float realValue)
    {
        auto* parameter = processor.parameters.getParameter (id);
        // Callers pass real units such as Hz or dB, while JUCE parameters take 0 to 1.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
    }

    // Bypassed, the path still runs on a copy of the block beside the untouched input.
    void processorBlocks (benchmark::State& state, BenchCase c, Mode mode, bool bypassed)
    {
        QUELLORAudioProcessor processor;
        setParameter (processor, Parameters::ID::threshold, thresholdDb);
        setParameter (processor, Parameters::ID::frequency, steadyHz);
        setParameter (processor, Parameters::ID::filterMode, (float) mode.mode);
        setParameter (processor, Parameters::ID::bypass, bypassed ? 1.0f : 0.0f);

        QUELLORAudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor.setBusesLayout (layout);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        // Looked up once here, which keeps the search by ID out of the timed loop.
        auto& frequency = *processor.parameters.getParameter (Parameters::ID::frequency);
        const auto input = makeInput (c.amplitude);
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;
        int index = 0;

        for (auto _ : state)
        {
            copyBlock (block, input, index);

            // setValue skips the host notification that setParameter makes, which would otherwise
            // be timed with the block.
            if (c.ramping)
                frequency.setValue (frequency.convertTo0to1 (rampTargetsHz[index % 2]));

            processor.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            ++index;
        }

        setCounters (state);
    }

    // The path alone in a chosen build: the SSE2 one is what processors without AVX2 run.
    void pathBlocks (benchmark::State& state, BenchCase c, Mode mode, SplitBandPath::InstructionSet instructionSet)
    {
        SplitBandPath path (instructionSet);
        path.prepare (sampleRate, numChannels, steadyHz, mode.mode);
        SplitBandPath::Settings settings { thresholdDb, steadyHz, 1.0f, 50.0f, 8.0f, mode.mode };

        const auto input = makeInput (c.amplitude);
        juce::AudioBuffer<float> block (numChannels, blockSize);
        int index = 0;

        for (auto _ : state)
        {
            copyBlock (block, input, index);

            if (c.ramping)
                settings.frequencyHz = rampTargetsHz[index % 2];

            path.process (block.getArrayOfWritePointers(), numChannels, blockSize, settings);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            ++index;
        }

        setCounters (state);
    }

    void referenceBlocks (benchmark::State& state, BenchCase c)
    {
        ScalarReferenceLoop reference;
        reference.prepare (sampleRate, numChannels, steadyHz);
        // Filled by position: 1 ms attack, 50 ms release, ratio 8. pathBlocks uses the same
        // numbers, but processorBlocks leaves these three at the processor's defaults, so the
        // ratios compare like with like only while those agree.
        ScalarReferenceLoop::Settings settings { thresholdDb, steadyHz, 1.0f, 50.0f, 8.0f };

        const auto input = makeInput (c.amplitude);
        juce::AudioBuffer<float> block (numChannels, blockSize);
        int index = 0;

        for (auto _ : state)
        {
            copyBlock (block, input, index);

            if (c.ramping)
                settings.frequencyHz = rampTargetsHz[index % 2];

            reference.process (block.getArrayOfWritePointers(), blockSize, settings);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            ++index;
        }

        setCounters (state);
    }

    // Initialising this constant registers the runs before main starts the library.
    const bool registered = []
    {
        for (const auto& c : cases)
        {
            for (const auto& mode : modes)
            {
                benchmark::RegisterBenchmark ((std::string ("SignalPath/") + mode.name + "/" + c.name).c_str(), processorBlocks, c, mode, false);
                benchmark::RegisterBenchmark ((std::string ("Bypassed/") + mode.name + "/" + c.name).c_str(), processorBlocks, c, mode, true);
                benchmark::RegisterBenchmark ((std::string ("SSE2Path/") + mode.name + "/" + c.name).c_str(),
                                              pathBlocks, c, mode, SplitBandPath::InstructionSet::baseline);
            }

            // Outside the mode loop because the reference has no filter mode: one run per case
            // serves both modes.
            benchmark::RegisterBenchmark ((std::string ("ScalarReference/") + c.name).c_str(), referenceBlocks, c);
        }

        return true;
    }();
}
