#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The seven host parameters: IDs, the one layout table, value texts and typed access.
namespace Parameters
{
    namespace ID
    {
        inline constexpr const char* threshold  = "threshold";
        inline constexpr const char* frequency  = "frequency";
        inline constexpr const char* attack     = "attack";
        inline constexpr const char* release    = "release";
        inline constexpr const char* ratio      = "ratio";
        inline constexpr const char* bypass     = "bypass";
        inline constexpr const char* filterMode = "filterMode";
    }

    juce::String thresholdToText (float valueDb, int maximumLength);
    juce::String frequencyToText (float valueHz, int maximumLength);
    juce::String attackToText (float valueMs, int maximumLength);
    juce::String releaseToText (float valueMs, int maximumLength);
    juce::String ratioToText (float ratio, int maximumLength);

    struct FloatParameterSpec
    {
        const char* id;
        const char* name;
        float start, end, interval, skew, defaultValue;
        juce::String (*toText) (float, int);
    };

    // Host order: the float parameters come first, then "bypass" and "filterMode".
    inline constexpr std::array<FloatParameterSpec, 5> floatParameters {{
        { ID::threshold, "Threshold", -80.0f,    -10.0f, 0.1f, 1.0f,    -38.0f, thresholdToText },
        { ID::frequency, "Frequency", 1000.0f, 20000.0f, 10.0f, 0.3f, 12000.0f, frequencyToText },
        { ID::attack,    "Attack",       0.1f,   100.0f, 0.1f, 0.3f,      1.0f, attackToText },
        { ID::release,   "Release",      1.0f,  1000.0f, 1.0f, 0.3f,     50.0f, releaseToText },
        { ID::ratio,     "Ratio",        1.0f,    50.0f, 0.1f, 1.0f,      8.0f, ratioToText },
    }};

    inline constexpr const char* bypassName = "Bypass";
    inline constexpr const char* filterModeName = "Filter Mode";

    // Choice indices of "filterMode"; the raw value is the index.
    enum class FilterMode
    {
        bandpass = 0,
        highpass = 1
    };

    juce::StringArray filterModeChoices();

    juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // Typed references, looked up once so the audio thread never searches the tree.
    struct Refs
    {
        explicit Refs (juce::AudioProcessorValueTreeState& tree);

        juce::AudioParameterFloat& threshold;
        juce::AudioParameterFloat& frequency;
        juce::AudioParameterFloat& attack;
        juce::AudioParameterFloat& release;
        juce::AudioParameterFloat& ratio;
        juce::AudioParameterBool& bypass;
        juce::AudioParameterChoice& filterMode;
    };

    // The float parameters as the path and a saved state may use them. JUCE's normalisation
    // clamps infinities to the range's ends but lets a NaN from the host through, so a value
    // that is not finite reads as the parameter's last finite one, its default before any.
    // The listener keeps those on whichever thread sets a value, so any thread may read them.
    class FiniteValues : private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit FiniteValues (const Refs& refs);
        ~FiniteValues() override;

        float of (const juce::AudioParameterFloat& parameter) const noexcept;

    private:
        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int, bool) override {}

        // In the table's order, which is also the host's.
        std::array<juce::AudioParameterFloat*, floatParameters.size()> parameters;
        std::array<std::atomic<float>, floatParameters.size()> lastFinite;
    };
}
