/*
 * Drives one hosted instance from two threads at once, for each channel layout and sample rate. An
 * AudioRun starts its thread when constructed and processes random blocks under automation, while
 * runTheMessageThreadUntilDone saves, restores and opens windows on the calling thread. The done
 * flag ends that loop and makes the run's counters ready to read. Each run is joined before the
 * instance is prepared again or released.
 */
#include "HostScreen.h"
#include "HostedPlugin.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    constexpr double sampleRates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    constexpr int maxBlockSize = 1024;
    constexpr int blocksPerRun = 200;

    constexpr int numContinuousParameters = 5;
    constexpr int switchParameters[] = { 5, 6, 7 }; // bypass, filter mode, host bypass

    // The host's audio thread: blocks of random length, every parameter automated every block.
    class AudioRun
    {
    public:
        // One seed feeds both the signal and the random choices, so a run's blocks and automation
        // can be repeated, though the timing between the threads cannot.
        AudioRun (juce::AudioPluginInstance& instanceToDrive, int numChannelsToUse, double sampleRate, juce::int64 seed) :
            instance (instanceToDrive),
            numChannels (numChannelsToUse),
            signal (sampleRate, seed),
            random (seed),
            thread ([this] { run(); })
        {
        }

        // Waits for all the blocks, so the instance must outlive this object.
        ~AudioRun() { thread.join(); }

        bool isDone() const noexcept { return done.load(); }

        // These are plain ints that the audio thread writes, so read them only once isDone has
        // returned true.
        int nonFiniteSamples = 0;
        int blocksProcessed = 0;

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (numChannels, maxBlockSize);
            juce::MidiBuffer midi;
            const auto& parameters = instance.getParameters();

            for (int block = 0; block < blocksPerRun; ++block)
            {
                for (int i = 0; i < numContinuousParameters; ++i)
                    parameters[i]->setValue (random.nextFloat());

                // Switches flip now and then, so that most blocks run the full path.
                for (const auto index : switchParameters)
                    if (random.nextInt (8) == 0)
                        parameters[index]->setValue (parameters[index]->getValue() < 0.5f ? 1.0f : 0.0f);

                // Gives 1 to 1024 samples. The last argument keeps the first allocation, which was
                // made at the largest size, so shrinking and growing again allocates nothing.
                buffer.setSize (numChannels, 1 + random.nextInt (maxBlockSize), false, false, true);
                signal.fill (buffer);
                instance.processBlock (buffer, midi);

                for (int ch = 0; ch < numChannels; ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        nonFiniteSamples += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;

                ++blocksProcessed;
            }

            // Comes after the last counter update: the atomic store makes those writes visible to
            // a thread that sees true.
            done = true;
        }

        juce::AudioPluginInstance& instance;
        const int numChannels;
        TestSignal signal;
        juce::Random random;
        std::atomic<bool> done { false };
        // Must stay the last member: members are initialised in this order, and run uses the
        // others at once.
        std::thread thread;
    };

    // What the host's message thread does meanwhile: saves and restores the project, and opens
    // and closes the plug-in's window.
    int runTheMessageThreadUntilDone (juce::AudioPluginInstance& instance, const AudioRun& audio)
    {
        juce::MemoryBlock previous;
        instance.getStateInformation (previous);
        int cycles = 0;

        // Runs at least once, even if the audio has already finished, so the caller can expect
        // more than zero cycles.
        do
        {
            juce::MemoryBlock current;
            instance.getStateInformation (current);
            // Restores the state saved one cycle earlier, not the one just taken, so the settings
            // really jump while audio is running.
            instance.setStateInformation (previous.getData(), (int) previous.getSize());
            previous = current;

            // Owned by this pass of the loop, so the window closes and the editor is destroyed
            // before the next pass opens another.
            const std::unique_ptr<juce::AudioProcessorEditor> window (instance.createEditorIfNeeded());

            // Off the visible screen, where it covers no other test's window on a shared display.
            if (window != nullptr)
            {
                window->setTopLeftPosition (4000, 4000);
                window->addToDesktop (0);
                window->setVisible (true);
            }

            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            ++cycles;
        } while (! audio.isDone());

        return cycles;
    }
}

struct StressCase
{
    const char* name;
    int numChannels;
};

class HostStress : public testing::TestWithParam<StressCase>
{
};

TEST_P (HostStress, StaysFiniteThroughAutomationStateWindowsAndRestartsAtEverySampleRate)
{
    const HostScreen screen;
    ASSERT_TRUE (screen.isOpen()) << "needs a display (run under xvfb-run)";

    auto hosted = HostedPlugin::create();
    ASSERT_NE (hosted, nullptr);

    const auto numChannels = GetParam().numChannels;
    // The layout has to be set before prepareToPlay, which sets up the processing for it.
    ASSERT_TRUE (hosted->setBusesLayout (HostedPlugin::mainBuses (numChannels, numChannels)));

    // Goes up with every run, so the six rates with two runs each use seeds 1 to 12 and no two
    // runs repeat the same input.
    juce::int64 seed = 1;

    for (const auto sampleRate : sampleRates)
    {
        SCOPED_TRACE (sampleRate);

        // A host may prepare again without releasing first.
        hosted->prepareToPlay (sampleRate, maxBlockSize / 2);
        hosted->prepareToPlay (sampleRate, maxBlockSize);

        // The second run follows without a new prepareToPlay, so it starts from whatever the first
        // left in the processor.
        for (int run = 0; run < 2; ++run)
        {
            AudioRun audio (*hosted, numChannels, sampleRate, seed++);
            EXPECT_GT (runTheMessageThreadUntilDone (*hosted, audio), 0);
            EXPECT_EQ (audio.blocksProcessed, blocksPerRun);
            EXPECT_EQ (audio.nonFiniteSamples, 0);
        }

        hosted->releaseResources();
    }
}

INSTANTIATE_TEST_SUITE_P (Layouts,
                          HostStress,
                          testing::Values (StressCase { "Mono", 1 },
                                           StressCase { "Stereo", 2 },
                                           StressCase { "Surround", 6 }),
                          [] (const auto& test) { return std::string (test.param.name); });
