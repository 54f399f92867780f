// What an open window costs its host: the built QUELLOR.vst3 is loaded through JUCE's VST3 hosting,
// its audio runs at real-time pace on a thread of its own, and the host process's CPU time is read
// over the same stretch with the window closed and open, in silence and with noise playing.
//     QUELLOREditorCpuCost --bundle=PATH [--seconds=5]
// Needs a display; bench/editor-cpu.sh runs it under Xvfb.
#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <ctime>
#include <iostream>
#include <memory>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    double processCpuSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    // Blocks of silence or of white noise at -9 dBFS peak, one every block's duration, as an audio
    // device would ask for them.
    class RealTimeAudio : private juce::Thread
    {
    public:
        explicit RealTimeAudio (juce::AudioProcessor& processorToRun) :
            juce::Thread ("audio"),
            processor (processorToRun)
        {
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
            startThread (juce::Thread::Priority::highest);
        }

        ~RealTimeAudio() override
        {
            stopThread (1000);
            processor.releaseResources();
        }

        std::atomic<bool> noise { false };

    private:
        void run() override
        {
            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
            juce::MidiBuffer midi;
            juce::Random random (1);
            const auto period = std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate));
            auto due = std::chrono::steady_clock::now();

            while (! threadShouldExit())
            {
                buffer.clear();

                if (noise.load())
                    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                        for (int i = 0; i < blockSize; ++i)
                            buffer.setSample (channel, i, 0.35f * (2.0f * random.nextFloat() - 1.0f));

                processor.processBlock (buffer, midi);

                due += period;
                std::this_thread::sleep_until (due);
            }
        }

        juce::AudioProcessor& processor;
    };

    // The share of one core the process used while the host's message loop ran for `seconds`.
    double coreShareOver (double seconds)
    {
        const auto cpuBefore = processCpuSeconds();
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) * 0.001;
        return (processCpuSeconds() - cpuBefore) / wall;
    }

    std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle)
    {
        juce::AudioPluginFormatManager formats;
        formats.addFormat (new juce::VST3PluginFormat());

        juce::OwnedArray<juce::PluginDescription> types;
        juce::VST3PluginFormat().findAllTypesForFile (types, bundle.getFullPathName());

        if (types.size() != 1)
            return nullptr;

        juce::String error;
        return formats.createPluginInstance (*types.getFirst(), sampleRate, blockSize, error);
    }
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::File bundle;
    auto seconds = 5.0;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);

        if (argument.startsWith ("--bundle="))
            bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argument.fromFirstOccurrenceOf ("=", false, false));
        else if (argument.startsWith ("--seconds="))
            seconds = argument.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();
    }

    auto plugin = load (bundle);

    if (plugin == nullptr)
    {
        std::cerr << "usage: QUELLOREditorCpuCost --bundle=PATH [--seconds=5] (no plug-in loaded from '"
                  << bundle.getFullPathName() << "')" << std::endl;
        return 2;
    }

    RealTimeAudio audio (*plugin);
    std::cout << "Host CPU, share of one core, over " << seconds << " s each" << std::endl;
    std::cout << "signal    closed    open    open - closed" << std::endl;

    for (const auto withNoise : { false, true })
    {
        audio.noise = withNoise;
        const auto closed = coreShareOver (seconds);

        std::unique_ptr<juce::AudioProcessorEditor> window (plugin->createEditorIfNeeded());

        if (window == nullptr)
            return 1;

        // Away from the pointer, which Xvfb starts in the middle of its screen.
        window->setTopLeftPosition (20, 20);
        window->addToDesktop (0);
        window->setVisible (true);

        // The opening flash and the pointer highlight settle within a few seconds.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (6000);
        const auto open = coreShareOver (seconds);

        window.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

        std::cout << (withNoise ? "noise  " : "silence") << juce::String (closed * 100.0, 2).paddedLeft (' ', 9) << " %"
                  << juce::String (open * 100.0, 2).paddedLeft (' ', 6) << " %"
                  << juce::String ((open - closed) * 100.0, 2).paddedLeft (' ', 9) << " %" << std::endl;
    }

    return 0;
}
