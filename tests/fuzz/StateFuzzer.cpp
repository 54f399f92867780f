// libFuzzer target: any bytes a host might hand to setStateInformation.
//
// Whatever the bytes, the processor must keep legal parameter values, save a state that restores
// to the same values (the tree around them may keep junk that the bytes carried), and go on
// processing finite audio. The load runs on a thread with a host's small stack, and besides
// libFuzzer's byte changes the mutator writes long runs of XML into the text: deep nesting,
// thousands of attributes or children, long values, blocks of several MB.
#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <pthread.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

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

namespace
{
    // A Windows host restores state on its message thread, whose stack is 1 MB; the instrumented
    // build needs more stack per frame than a release build, so a quarter of that stands for it.
    constexpr size_t hostStackBytes = 256 * 1024;

    struct Load
    {
        QUELLORAudioProcessor& processor;
        const juce::uint8* data;
        size_t size;
    };

    void* runLoad (void* load)
    {
        const auto& l = *static_cast<Load*> (load);
        l.processor.setStateInformation (l.data, (int) l.size);
        return nullptr;
    }

    void loadOnAHostStack (QUELLORAudioProcessor& processor, const juce::uint8* data, size_t size)
    {
        Load load { processor, data, size };
        pthread_attr_t attributes;
        pthread_attr_init (&attributes);
        pthread_attr_setstacksize (&attributes, hostStackBytes);

        pthread_t thread;
        require (pthread_create (&thread, &attributes, runLoad, &load) == 0, "no thread for the load");
        pthread_join (thread, nullptr);
        pthread_attr_destroy (&attributes);
    }

    constexpr juce::uint32 xmlMagic = 0x21324356;
    constexpr size_t headerBytes = 8;

    // Where a run of text goes: among an element's content, at the end of a parameter's start tag
    // (with its attributes), or at the start of a quoted value.
    enum class Place { content, tag, value };

    // A run: one piece, repeated, then what closes it, as often: tags, attributes, values and the
    // corners of JUCE's parser.
    struct Run
    {
        const char* piece;
        const char* closing;
        Place place;
    };

    constexpr Run runs[] = {
        { "<a>", "</a>", Place::content },
        { "<a>", "", Place::content },
        { "<PARAM id=\"ratio\" value=\"3\">", "</PARAM>", Place::content },
        { "<a b=\"/>\">", "</a>", Place::content },
        { "<a/>", "", Place::content },
        { "<PARAM id=\"ratio\" value=\"2\"/>", "", Place::content },
        { "&<a>", ";", Place::content },
        { "&", "", Place::content },
        { "&#x41;", "", Place::content },
        { "<!--<a>-->", "", Place::content },
        { "<![CDATA[<a>]]>", "", Place::content },
        { "</a>", "", Place::content },
        { " value=\"5\"", "", Place::tag },
        { " id=\"attack\"", "", Place::tag },
        { " a='<>' b=\"&amp;\"", "", Place::tag },
        { "0", "", Place::value },
        { "9e9", "", Place::value },
        { "\"", "", Place::value },
    };

    // Each kind of place as often as the others, whatever the number of runs of each kind.
    const Run& randomRun (std::minstd_rand& random)
    {
        const auto place = (Place) (random() % 3);

        for (;;)
            if (const auto& run = runs[(size_t) random() % std::size (runs)]; run.place == place)
                return run;
    }

    // A run's length: a power of two, up to 2^20 half the time and up to 2^10 otherwise, so that
    // most inputs stay small and fast.
    size_t runLength (std::minstd_rand& random)
    {
        return (size_t) 1 << (random() % (random() % 2 == 0 ? 21 : 11));
    }

    // A point of the given kind at or after `from`, or `from` itself where there is none.
    size_t placeFor (const std::string& text, size_t from, Place place)
    {
        if (place == Place::value)
        {
            const auto valueStart = text.find ("=\"", from);
            return valueStart == std::string::npos ? from : valueStart + 2;
        }

        if (place == Place::tag)
        {
            const auto param = text.find ("<PARAM", from);
            from = param != std::string::npos ? param : juce::jmin (from, text.find ("<PARAM"));
        }

        const auto tagEnd = text.find ('>', from);

        if (tagEnd == std::string::npos)
            return from;

        if (place == Place::content)
            return tagEnd + 1;

        return tagEnd > 0 && text[tagEnd - 1] == '/' ? tagEnd - 1 : tagEnd;
    }

    // Writes a run into the text of a block, mostly at its kind of place, and frames the text as
    // copyXmlToBinary does: the magic number, the text's length, the text and a zero byte.
    size_t writeRun (juce::uint8* data, size_t size, size_t maxSize, std::minstd_rand& random)
    {
        const auto framed = size > headerBytes && juce::ByteOrder::littleEndianInt (data) == xmlMagic;
        std::string text (reinterpret_cast<const char*> (data) + (framed ? headerBytes : 0), framed ? size - headerBytes : size);
        text.resize (std::strlen (text.c_str()));

        const auto& run = randomRun (random);
        const auto randomPoint = (size_t) random() % (text.size() + 1);
        const auto at = random() % 4 == 0 ? randomPoint : placeFor (text, randomPoint, run.place);

        const auto pieceBytes = std::strlen (run.piece) + std::strlen (run.closing);
        const auto room = maxSize - juce::jmin (maxSize, headerBytes + text.size() + 1);
        const auto count = juce::jmin (runLength (random), room / pieceBytes);

        std::string inserted;
        inserted.reserve (count * pieceBytes);

        for (size_t i = 0; i < count; ++i)
            inserted += run.piece;

        for (size_t i = 0; i < count; ++i)
            inserted += run.closing;

        text.insert (at, inserted);

        if (headerBytes + text.size() + 1 > maxSize)
            return size;

        const auto magic = juce::ByteOrder::swapIfBigEndian (xmlMagic);
        const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size());
        std::memcpy (data, &magic, 4);
        std::memcpy (data + 4, &length, 4);
        std::memcpy (data + headerBytes, text.data(), text.size());
        data[headerBytes + text.size()] = 0;
        return headerBytes + text.size() + 1;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);
extern "C" size_t LLVMFuzzerMutate (juce::uint8* data, size_t size, size_t maxSize);
extern "C" size_t LLVMFuzzerCustomMutator (juce::uint8* data, size_t size, size_t maxSize, unsigned int seed);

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
    loadOnAHostStack (loaded, data, size);
    requireLegalValues (loaded);

    const auto saved = stateOf (loaded);
    QUELLORAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    requireSameValues (loaded, restored);

    requireFiniteAudio (restored);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator (juce::uint8* data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random (seed);

    if (random() % 2 == 0)
        return LLVMFuzzerMutate (data, size, maxSize);

    return writeRun (data, size, maxSize, random);
}
