#include "ComponentTestSupport.h"
#include "EditorDriver.h"
#include "ProcessorHarness.h"

#include <benchmark/benchmark.h>

// The window as the host's message loop drives it: a full paint, and frames that tick its timers
// and then paint what they asked to repaint, the way a window's peer paints its dirty region.
namespace
{
    // Long past the opening flash and the pointer highlight's rise.
    constexpr int framesToSettle = 300;

    struct OpenWindow
    {
        OpenWindow()
        {
            harness::prepare (processor, juce::AudioChannelSet::stereo(), 48000.0);
            driver.finishOpening();
            driver.frame (framesToSettle);
        }

        // One frame's worth of audio, three blocks of white noise or of silence.
        void play (bool noise)
        {
            for (auto& channel : audio)
                for (auto& sample : channel)
                    sample = noise ? 0.35f * (2.0f * random.nextFloat() - 1.0f) : 0.0f;

            harness::process (processor, audio);
        }

        QUELLORAudioProcessor processor;
        QUELLORAudioProcessorEditor editor { processor };
        EditorDriver driver { editor };
        harness::Audio audio { std::vector<float> (1536), std::vector<float> (1536) };
        juce::Random random { 1 };
    };

    void fullPaint (benchmark::State& state)
    {
        const auto scale = (float) state.range (0) / 100.0f;
        OpenWindow window;
        juce::Image frame (juce::Image::ARGB, juce::roundToInt (400 * scale), juce::roundToInt (400 * scale), true);

        for (auto _ : state)
        {
            juce::Graphics g (frame);
            g.addTransform (juce::AffineTransform::scale (scale));
            window.editor.paintEntireComponent (g, true);
            benchmark::ClobberMemory();
        }
    }

    void frames (benchmark::State& state, bool noise)
    {
        OpenWindow window;
        auto& repaints = RepaintCounter::installOn (window.editor);
        juce::Image frame (juce::Image::ARGB, 400, 400, true);
        double repaintedPixels = 0;

        for (auto _ : state)
        {
            state.PauseTiming();
            window.play (noise);
            repaints.reset();
            state.ResumeTiming();

            window.driver.frame();

            if (! repaints.area.isEmpty())
            {
                for (const auto& r : repaints.area)
                {
                    frame.clear (r);
                    repaintedPixels += r.getWidth() * r.getHeight();
                }

                juce::LowLevelGraphicsSoftwareRenderer context (frame, {}, repaints.area);
                juce::Graphics g (context);
                window.editor.paintEntireComponent (g, true);
            }

            benchmark::ClobberMemory();
        }

        state.counters["pixels"] = benchmark::Counter (repaintedPixels / (double) state.iterations());
    }

    void idleFrame (benchmark::State& state) { frames (state, false); }
    void playingFrame (benchmark::State& state) { frames (state, true); }
}

// Argument: the display scale in percent.
BENCHMARK (fullPaint)->Name ("Editor/FullPaint")->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (idleFrame)->Name ("Editor/Frame/Idle")->Unit (benchmark::kMillisecond);
BENCHMARK (playingFrame)->Name ("Editor/Frame/Noise")->Unit (benchmark::kMillisecond);
