/*
 * Turns the floatParameters table and two hand-added parameters into the layout the host sees,
 * then gives typed, NaN-proof access to the result. createLayout must run first, since Refs finds
 * its parameters by ID in the tree built from that layout. FiniteValues then takes its pointers
 * from Refs and listens to the float parameters. Table order, host index and array slot are the
 * same number throughout, so a parameter's index leads straight to its fallback value.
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

        // The ID must belong to a parameter that createLayout added with this exact type; the
        // assertion checks that in debug builds only.
        template <typename ParameterType>
        ParameterType& lookUp (juce::AudioProcessorValueTreeState& tree, const char* id)
        {
            auto* parameter = dynamic_cast<ParameterType*> (tree.getParameter (id));
            jassert (parameter != nullptr);
            return *parameter;
        }
    }

    // The unnamed int is the host's maximum length, which these texts ignore: -38 reads "-38.0 dB"
    // however short the limit.
    juce::String thresholdToText (float valueDb, int) { return withSuffix (valueDb, 1, " dB"); }
    juce::String frequencyToText (float valueHz, int) { return withSuffix (valueHz, 0, " Hz"); }
    juce::String attackToText (float valueMs, int)    { return withSuffix (valueMs, 1, " ms"); }
    juce::String releaseToText (float valueMs, int)   { return withSuffix (valueMs, 0, " ms"); }
    juce::String ratioToText (float ratio, int)       { return withSuffix (ratio, 1, ":1"); }

    juce::StringArray filterModeChoices()
    {
        // The order must match FilterMode, because the choice index is cast straight to that enum.
        return { "Bandpass", "Highpass" };
    }

    juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        // Nothing may be added before this loop, or host indices would no longer match table rows.
        for (const auto& spec : floatParameters)
        {
            // A skew below 1 gives low values more of the travel: for frequency, halfway is 1000 +
            // 19000 * 0.5^(1/0.3), about 2885 Hz before snapping.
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

    FiniteValues::FiniteValues (const Refs& refs)
        : parameters { &refs.threshold, &refs.frequency, &refs.attack, &refs.release, &refs.ratio }
    {
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            jassert (parameters[i]->getParameterID() == floatParameters[i].id && parameters[i]->getParameterIndex() == (int) i);
            // Stored before the listener is added, so a callback or reader never meets an unset
            // slot.
            lastFinite[i].store (floatParameters[i].defaultValue, std::memory_order_relaxed);
            parameters[i]->addListener (this);
        }
    }

    FiniteValues::~FiniteValues()
    {
        // The parameters must still exist here, so this object has to go before the tree that owns
        // them.
        for (auto* parameter : parameters)
            parameter->removeListener (this);
    }

    // Accepts only the five float parameters, as the index is not checked.
    float FiniteValues::of (const juce::AudioParameterFloat& parameter) const noexcept
    {
        const auto value = parameter.get();
        return std::isfinite (value) ? value : lastFinite[(size_t) parameter.getParameterIndex()].load (std::memory_order_relaxed);
    }

    void FiniteValues::parameterValueChanged (int parameterIndex, float)
    {
        // The ignored argument is normalised to 0..1, while get() returns real units such as 12000
        // Hz.
        const auto value = parameters[(size_t) parameterIndex]->get();

        if (std::isfinite (value))
            lastFinite[(size_t) parameterIndex].store (value, std::memory_order_relaxed);
    }
}
