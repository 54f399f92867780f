// libFuzzer target: any bytes a host might hand to setStateInformation.
//
// Whatever the bytes, the processor must keep legal parameter values, save a state that restores
// to the same values (the tree around them may keep junk that the bytes carried), and go on
// processing finite audio.
#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
    void require (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "state fuzzer: %s\n", what);
            std::abort();
        }
    }

    juce::MemoryBlock stateOf (QUELLORAudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    void requireLegalValues (QUELLORAudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            const auto value = parameter->getValue();
            require (value >= 0.0f && value <= 1.0f, "a parameter left its normalised range");
        }
    }

    void requireSameValues (QUELLORAudioProcessor& a, QUELLORAudioProcessor& b)
    {
        for (int i = 0; i < a.getParameters().size(); ++i)
            require (a.getParameters()[i]->getValue() == b.getParameters()[i]->getValue(), "a restored value differs from the saved one");
    }

    void requireFiniteAudio (QUELLORAudioProcessor& processor)
    {
        constexpr int numSamples = 64;
        processor.prepareToPlay (44100.0, numSamples);

        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::MidiBuffer midi;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, 0.8f * std::sin (0.9f * (float) i + (float) ch));

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                require (std::isfinite (buffer.getSample (ch, i)), "restored settings produced non-finite audio");
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Parameters and their tree need JUCE's message manager, as they have in a host. One processor
    // made first creates JUCE's lazily built statics, so the shutdown registered after it runs
    // before they are destroyed at exit.
    juce::initialiseJuce_GUI();
    QUELLORAudioProcessor {};
    std::atexit (juce::shutdownJuce_GUI);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    QUELLORAudioProcessor loaded;
    loaded.setStateInformation (data, (int) size);
    requireLegalValues (loaded);

    const auto saved = stateOf (loaded);
    QUELLORAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    requireSameValues (loaded, restored);

    requireFiniteAudio (restored);
    return 0;
}
