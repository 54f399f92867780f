#include "PluginProcessor.h"

#include "PluginEditor.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

namespace
{
    constexpr float signalPresentRms = 0.001f;

    // Root mean square in single precision, as the glow's signal test is specified in floats.
    // Eight running sums side by side fill two vector registers instead of waiting on one
    // sum; the result differs from a single running sum only in its last bits.
    float rmsOf (const float* samples, int numSamples) noexcept
    {
        if (numSamples <= 0)
            return 0.0f;

        constexpr int numSums = 8;
        std::array<float, numSums> sums {};
        int i = 0;

        for (; i + numSums <= numSamples; i += numSums)
            for (int j = 0; j < numSums; ++j)
                sums[(size_t) j] += samples[i + j] * samples[i + j];

        for (; i < numSamples; ++i)
            sums[0] += samples[i] * samples[i];

        const auto sum = ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
        return std::sqrt (sum / (float) numSamples);
    }

    // JUCE's XML parser goes wrong on two kinds of text that no saved block holds: it reads past the
    // end of text that is not valid UTF-8, and it loops for ever on a processing instruction ("<?")
    // inside an element. Blocks with such text are refused before they reach it. The text is what
    // getXmlFromBinary decodes: from byte 8, as long as declared and present, up to a zero byte.
    bool isSafeToParse (const void* data, int sizeInBytes)
    {
        if (sizeInBytes <= 8)
            return true;

        const auto* bytes = static_cast<const char*> (data);
        const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
        const auto textLength = juce::jmin (declaredLength, sizeInBytes - 8);

        if (textLength <= 0)
            return true;

        if (! juce::CharPointer_UTF8::isValidString (bytes + 8, textLength))
            return false;

        // Only the XML declaration at the very start may be one.
        const std::string_view text (bytes + 8, ::strnlen (bytes + 8, (size_t) textLength));
        const auto afterDeclaration = text.substr (0, 2) == "<?" ? 2 : 0;
        return text.find ("<?", (size_t) afterDeclaration) == std::string_view::npos;
    }

    // The number that a stored value starts with, or NaN when it starts with none or one out of
    // range. JUCE's own reader overflows an int on a long exponent, so the standard one reads it.
    double numberAtTheStartOf (const juce::String& text)
    {
        const auto trimmed = text.trimStart();
        const auto* start = trimmed.toRawUTF8();
        double value = 0.0;
        const auto [end, error] = std::from_chars (start, start + std::strlen (start), value);
        return error == std::errc() ? value : std::numeric_limits<double>::quiet_NaN();
    }

    // XmlElement reads the first of two equal attributes, the value tree made from it the last.
    void keepFirstOfEachAttribute (juce::XmlElement& element)
    {
        juce::StringArray names, values;

        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            if (! names.contains (element.getAttributeName (i)))
            {
                names.add (element.getAttributeName (i));
                values.add (element.getAttributeValue (i));
            }
        }

        element.removeAllAttributes();

        for (int i = 0; i < names.size(); ++i)
            element.setAttribute (names[i], values[i]);
    }
}

QUELLORAudioProcessor::QUELLORAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "QUELLORParameters", createParameterLayout()),
      parameterRefs (parameters),
      finiteValues (parameterRefs)
{
}

QUELLORAudioProcessor::~QUELLORAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout QUELLORAudioProcessor::createParameterLayout()
{
    return Parameters::createLayout();
}

const juce::String QUELLORAudioProcessor::getName() const
{
    return "QUELLOR";
}

void QUELLORAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    path.prepare (sampleRate,
                  getTotalNumInputChannels(),
                  finiteValues.of (parameterRefs.frequency),
                  (Parameters::FilterMode) parameterRefs.filterMode.getIndex());
    meterGainReductionDb.store (0.0f, std::memory_order_relaxed);

    // A larger block than announced is processed in slices of this copy.
    const auto sliceFrames = juce::jmax (maximumExpectedSamplesPerBlock, 1);
    processedCopy.setSize ((int) path.getChannelStates().size(), sliceFrames);
    sliceDryWeights.resize ((size_t) sliceFrames);
    dryWeight.reset (sampleRate, SplitBandPath::modeFadeSeconds);
    fadeStartsSettled = true;
}

void QUELLORAudioProcessor::releaseResources()
{
    path.reset();
    meterGainReductionDb.store (0.0f, std::memory_order_relaxed);
}

bool QUELLORAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainIn = layouts.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.getMainInputChannelSet();
    const auto mainOut = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.getMainOutputChannelSet();

    return mainOut == mainIn && mainOut.size() > 0;
}

SplitBandPath::Settings QUELLORAudioProcessor::readSettings() const noexcept
{
    return { finiteValues.of (parameterRefs.threshold),
             finiteValues.of (parameterRefs.frequency),
             finiteValues.of (parameterRefs.attack),
             finiteValues.of (parameterRefs.release),
             finiteValues.of (parameterRefs.ratio),
             (Parameters::FilterMode) parameterRefs.filterMode.getIndex() };
}

void QUELLORAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void QUELLORAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

void QUELLORAudioProcessor::process (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto ins = getTotalNumInputChannels();

    for (auto ch = ins; ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (ins == 0)
        return;

    const auto bypassed = hostBypassed || parameterRefs.bypass.get();
    dryWeight.setTargetValue (bypassed ? 1.0f : 0.0f);

    if (fadeStartsSettled)
    {
        dryWeight.setCurrentAndTargetValue (dryWeight.getTargetValue());
        fadeStartsSettled = false;
    }

    const auto settings = readSettings();
    const auto channelsInBuffer = juce::jmin (ins, buffer.getNumChannels());

    if (bypassed || dryWeight.isSmoothing())
        processBeside (buffer, juce::jmin (channelsInBuffer, processedCopy.getNumChannels()), settings, bypassed);
    else
        path.process (buffer.getArrayOfWritePointers(), channelsInBuffer, numSamples, settings);

    const auto& records = path.getChannelStates();
    const auto reductionDb = bypassed || records.empty() ? 0.0f : records.front().gainReductionDb.load (std::memory_order_relaxed);
    meterGainReductionDb.store (reductionDb, std::memory_order_relaxed);

    signalPresent.store (rmsOf (buffer.getReadPointer (0), numSamples) > signalPresentRms, std::memory_order_relaxed);
}

void QUELLORAudioProcessor::processBeside (juce::AudioBuffer<float>& buffer, int numChannels,
                                           const SplitBandPath::Settings& settings, bool bypassed) noexcept
{
    const auto sliceCapacity = processedCopy.getNumSamples();

    if (numChannels == 0 || sliceCapacity == 0)
        return;

    for (int start = 0; start < buffer.getNumSamples(); start += sliceCapacity)
    {
        const auto numFrames = juce::jmin (sliceCapacity, buffer.getNumSamples() - start);

        for (int ch = 0; ch < numChannels; ++ch)
            processedCopy.copyFrom (ch, 0, buffer, ch, start, numFrames);

        path.process (processedCopy.getArrayOfWritePointers(), numChannels, numFrames, settings);

        // Settled in bypass, the input stays as it is.
        if (bypassed && ! dryWeight.isSmoothing())
            continue;

        for (int i = 0; i < numFrames; ++i)
            sliceDryWeights[(size_t) i] = dryWeight.getNextValue();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* output = buffer.getWritePointer (ch, start);
            const auto* processed = processedCopy.getReadPointer (ch);

            for (int i = 0; i < numFrames; ++i)
            {
                const auto dry = sliceDryWeights[(size_t) i];
                output[i] = processed[i] * (1.0f - dry) + output[i] * dry;
            }
        }
    }
}

double QUELLORAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool QUELLORAudioProcessor::acceptsMidi() const { return false; }
bool QUELLORAudioProcessor::producesMidi() const { return false; }
bool QUELLORAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* QUELLORAudioProcessor::createEditor()
{
    return new QUELLORAudioProcessorEditor (*this);
}

bool QUELLORAudioProcessor::hasEditor() const { return true; }

int QUELLORAudioProcessor::getNumPrograms() { return 1; }
int QUELLORAudioProcessor::getCurrentProgram() { return 0; }
void QUELLORAudioProcessor::setCurrentProgram (int) {}

const juce::String QUELLORAudioProcessor::getProgramName (int index)
{
    // VST3 validators reject a program without a name.
    return index == 0 ? "Default" : juce::String();
}

void QUELLORAudioProcessor::changeProgramName (int, const juce::String&) {}

void QUELLORAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();

    // A NaN from the host is saved as the value the path uses in its place.
    for (const auto& spec : Parameters::floatParameters)
    {
        auto param = state.getChildWithProperty ("id", spec.id);

        if (param.isValid() && ! std::isfinite ((double) param.getProperty ("value")))
            param.setProperty ("value", finiteValues.of (*dynamic_cast<juce::AudioParameterFloat*> (parameters.getParameter (spec.id))), nullptr);
    }

    const auto xml = state.createXml();
    copyXmlToBinary (*xml, destData);
}

void QUELLORAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! isSafeToParse (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    // Any letter case of the tag is accepted, as blobs from older sessions may carry one.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return;

    // Every child counts, not only "PARAM": the parameter tree finds its values by "id" alone. Each
    // keeps the first of any repeated attribute and its value read once as a number, so that the
    // next save holds what is restored now. A NaN or infinite value would reach the filters; such
    // a parameter is treated as absent.
    for (auto* param : xml->getChildIterator())
    {
        keepFirstOfEachAttribute (*param);

        if (! param->hasAttribute ("value"))
            continue;

        const auto value = numberAtTheStartOf (param->getStringAttribute ("value"));
        param->removeAttribute ("value");

        if (std::isfinite (value))
            param->setAttribute ("value", value);
    }

    parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QUELLORAudioProcessor();
}
