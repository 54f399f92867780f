#include "PluginProcessor.h"

#include "PluginEditor.h"

namespace
{
    constexpr float signalPresentRms = 0.001f;

    // Mean square in single precision, as the glow's signal test is specified in floats.
    float rmsOf (const float* samples, int numSamples) noexcept
    {
        if (numSamples <= 0)
            return 0.0f;

        float sum = 0.0f;

        for (int i = 0; i < numSamples; ++i)
            sum += samples[i] * samples[i];

        return std::sqrt (sum / (float) numSamples);
    }

    // JUCE's XML parser steps past the end of text that is not valid UTF-8 and reads beyond its
    // buffer, so a block whose text is not valid UTF-8 (never one that was saved) is refused first.
    // The text is the part that getXmlFromBinary decodes: from byte 8, as long as declared and present.
    bool holdsValidUtf8 (const void* data, int sizeInBytes) noexcept
    {
        if (sizeInBytes <= 8)
            return true;

        const auto* bytes = static_cast<const char*> (data);
        const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
        const auto textLength = juce::jmin (declaredLength, sizeInBytes - 8);

        return textLength <= 0 || juce::CharPointer_UTF8::isValidString (bytes + 8, textLength);
    }
}

QUELLORAudioProcessor::QUELLORAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "QUELLORParameters", createParameterLayout()),
      parameterRefs (parameters)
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

void QUELLORAudioProcessor::prepareToPlay (double sampleRate, int)
{
    path.prepare (sampleRate,
                  getTotalNumInputChannels(),
                  parameterRefs.frequency.get(),
                  (Parameters::FilterMode) parameterRefs.filterMode.getIndex());
    meterGainReductionDb.store (0.0f, std::memory_order_relaxed);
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
    return { parameterRefs.threshold.get(),
             parameterRefs.frequency.get(),
             parameterRefs.attack.get(),
             parameterRefs.release.get(),
             parameterRefs.ratio.get(),
             (Parameters::FilterMode) parameterRefs.filterMode.getIndex() };
}

void QUELLORAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto ins = getTotalNumInputChannels();

    for (auto ch = ins; ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (ins == 0)
        return;

    if (parameterRefs.bypass.get())
    {
        path.bypass();
        meterGainReductionDb.store (0.0f, std::memory_order_relaxed);
        return;
    }

    const auto channelsInBuffer = juce::jmin (ins, buffer.getNumChannels());
    path.process (buffer.getArrayOfWritePointers(), channelsInBuffer, numSamples, readSettings());

    const auto& records = path.getChannelStates();
    meterGainReductionDb.store (records.empty() ? 0.0f : records.front().gainReductionDb.load (std::memory_order_relaxed),
                                std::memory_order_relaxed);

    signalPresent.store (rmsOf (buffer.getReadPointer (0), numSamples) > signalPresentRms, std::memory_order_relaxed);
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
    const auto state = parameters.copyState();
    const auto xml = state.createXml();
    copyXmlToBinary (*xml, destData);
}

void QUELLORAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! holdsValidUtf8 (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    // Any letter case of the tag is accepted, as blobs from older sessions may carry one.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return;

    // A NaN or infinite value would reach the filters; such a parameter is treated as absent.
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->hasAttribute ("value") && ! std::isfinite (param->getDoubleAttribute ("value")))
            param->removeAttribute ("value");

    parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QUELLORAudioProcessor();
}
