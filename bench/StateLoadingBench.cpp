#include "PluginProcessor.h"
#include "StateBlock.h"

#include <benchmark/benchmark.h>

#include <pthread.h>

// setStateInformation on the worst shapes a project file can hold, at 1 MB and 10 MB, against
// juce::parseXML of the same text in the same run: loading should cost about what parsing does.
// Deep text is refused before it is parsed; JUCE's parser itself needs a stack of hundreds of MB
// for it, so the reference runs on a thread that has one, and both are timed by the clock.
namespace
{
    struct Shape
    {
        const char* name;
        const char* head;
        const char* repeatedPiece;
        const char* tail;
        const char* closingPiece; // repeated as often as the piece, for nesting
    };

    constexpr Shape shapes[] = {
        { "DeepNesting", "<QUELLORParameters>", "<a>", "</QUELLORParameters>", "</a>" },
        { "ManyAttributes", "<QUELLORParameters><PARAM id=\"ratio\" value=\"3.0\"", " value=\"5.0\"", "/></QUELLORParameters>", "" },
        { "LongValue", "<QUELLORParameters><PARAM id=\"ratio\" value=\"3.", "0123456789", "\"/></QUELLORParameters>", "" },
        { "ManyChildren", "<QUELLORParameters>", "<PARAM id=\"ratio\" value=\"3.0\"/>", "</QUELLORParameters>", "" },
    };

    constexpr size_t sizesInMegabytes[] = { 1, 10 };

    juce::String textOf (const Shape& shape, size_t bytes)
    {
        const auto pieceBytes = std::strlen (shape.repeatedPiece) + std::strlen (shape.closingPiece);
        const auto count = bytes / pieceBytes;

        juce::MemoryOutputStream text;
        text << shape.head;

        for (size_t i = 0; i < count; ++i)
            text << shape.repeatedPiece;

        for (size_t i = 0; i < count && *shape.closingPiece != 0; ++i)
            text << shape.closingPiece;

        text << shape.tail;
        return text.toString();
    }

    void* parse (void* text)
    {
        benchmark::DoNotOptimize (juce::parseXML (*static_cast<const juce::String*> (text)));
        return nullptr;
    }

    // Enough for JUCE's recursive descent through 10 MB of nesting; only the pages it touches are used.
    void parseOnALargeStack (const juce::String& text)
    {
        pthread_attr_t attributes;
        pthread_attr_init (&attributes);
        pthread_attr_setstacksize (&attributes, (size_t) 2 << 30);

        pthread_t thread;
        if (pthread_create (&thread, &attributes, parse, const_cast<juce::String*> (&text)) == 0)
            pthread_join (thread, nullptr);

        pthread_attr_destroy (&attributes);
    }

    void setBytes (benchmark::State& state, const juce::String& text)
    {
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.getNumBytesAsUTF8());
    }

    void loadState (benchmark::State& state, const Shape& shape, size_t megabytes)
    {
        const auto text = textOf (shape, megabytes << 20);
        const auto block = blockWith (text);
        QUELLORAudioProcessor processor;

        for (auto _ : state)
            processor.setStateInformation (block.getData(), (int) block.getSize());

        setBytes (state, text);
    }

    void parseText (benchmark::State& state, const Shape& shape, size_t megabytes)
    {
        const auto text = textOf (shape, megabytes << 20);

        for (auto _ : state)
            parseOnALargeStack (text);

        setBytes (state, text);
    }

    const bool registered = []
    {
        for (const auto& shape : shapes)
        {
            for (const auto megabytes : sizesInMegabytes)
            {
                const auto name = std::string ("StateLoading/") + shape.name + "/" + std::to_string (megabytes) + "MB/";
                benchmark::RegisterBenchmark ((name + "setStateInformation").c_str(), loadState, shape, megabytes)->Unit (benchmark::kMillisecond)->UseRealTime();
                benchmark::RegisterBenchmark ((name + "parseXML").c_str(), parseText, shape, megabytes)->Unit (benchmark::kMillisecond)->UseRealTime();
            }
        }

        return true;
    }();
}
