/*
 * Builds the parameter layout from one table and resolves typed references into the tree made from
 * it. createLayout adds a float parameter per table row, then the bypass switch and the mode
 * choice; Refs needs a tree that already holds them all.
 */
#include "Parameters.h"

namespace Parameters
{
    namespace
    {
        // The number constructor with 0 places keeps a fraction (1234.5 stays 1234.5), as hosts expect.
        juce::String withSuffix (float value, int decimalPlaces, const char* suffix)
        {
            return juce::String ((double) value, decimalPlaces) + suffix;
        }

        template <typename ParameterType>
        ParameterType& lookUp (juce::AudioProcessorValueTreeState& tree, const char* id)
        {
            // The cast gives null for an unknown ID and also for a parameter of another type, so
            // both must agree with createLayout before the dereference below.
            auto* parameter = dynamic_cast<ParameterType*> (tree.getParameter (id));
            jassert (parameter != nullptr);
            return *parameter;
        }
    }

    // The length limit is ignored in these five, so -38 reads "-38.0 dB" however short a text is
    // requested.
    juce::String thresholdToText (float valueDb, int) { return withSuffix (valueDb, 1, " dB"); }
    juce::String frequencyToText (float valueHz, int) { return withSuffix (valueHz, 0, " Hz"); }
    juce::String attackToText (float valueMs, int)    { return withSuffix (valueMs, 1, " ms"); }
    juce::String releaseToText (float valueMs, int)   { return withSuffix (valueMs, 0, " ms"); }
    juce::String ratioToText (float ratio, int)       { return withSuffix (ratio, 1, ":1"); }

    // The order must follow FilterMode, because the processor casts the chosen index straight to
    // that enum.
    juce::StringArray filterModeChoices()
    {
        return { "Bandpass", "Highpass" };
    }

    juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        for (const auto& spec : floatParameters)
        {
            // A skew below 1 gives low values more of the travel: with 0.3, the middle of the
            // frequency range is 1000 + 19000 · 0.5^(1/0.3), about 2.9 kHz.
            layout.add (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID { spec.id, 0 },
                spec.name,
                juce::NormalisableRange<float> { spec.start, spec.end, spec.interval, spec.skew },
                spec.defaultValue,
                juce::AudioParameterFloatAttributes().withStringFromValueFunction (spec.toText)));
        }

        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ID::bypass, 0 }, bypassName, false));
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ID::filterMode, 0 },
                                                                  filterModeName,
                                                                  filterModeChoices(),
                                                                  (int) FilterMode::bandpass));
        return layout;
    }

    // Reads through these references see live values, and they are valid only while the parameters
    // exist.
    Refs::Refs (juce::AudioProcessorValueTreeState& tree)
        : threshold (lookUp<juce::AudioParameterFloat> (tree, ID::threshold)),
          frequency (lookUp<juce::AudioParameterFloat> (tree, ID::frequency)),
          attack (lookUp<juce::AudioParameterFloat> (tree, ID::attack)),
          release (lookUp<juce::AudioParameterFloat> (tree, ID::release)),
          ratio (lookUp<juce::AudioParameterFloat> (tree, ID::ratio)),
          bypass (lookUp<juce::AudioParameterBool> (tree, ID::bypass)),
          filterMode (lookUp<juce::AudioParameterChoice> (tree, ID::filterMode))
    {
    }
}
