#pragma once

#include "Parameters.h"
#include "SplitBandPath.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class QUELLORAudioProcessor : public juce::AudioProcessor
{
public:
    QUELLORAudioProcessor();
    ~QUELLORAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    // The host's own bypass switch, when on: the same fade to the dry signal as "bypass".
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Channel 0's reduction in dB for the meter; 0 before the first preparation. Any thread may
    // read it while another prepares, since it never points into the resizable records.
    float getMeterGainReductionDb() const noexcept { return meterGainReductionDb.load (std::memory_order_relaxed); }

    // The path's records, for tests and tools on the thread that processes.
    const SplitBandPath& getSignalPath() const noexcept { return path; }

    // True when output channel 0 of the last processed block had an RMS above 0.001.
    std::atomic<bool> signalPresent { false };

    juce::AudioProcessorValueTreeState parameters;

private:
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    SplitBandPath::Settings readSettings() const noexcept;
    void process (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept;

    // The path on a copy of the input, in slices the copy holds; the input then fades towards
    // it as the dry weight falls.
    void processBeside (juce::AudioBuffer<float>& buffer, int numChannels, const SplitBandPath::Settings& settings, bool bypassed) noexcept;

    Parameters::Refs parameterRefs;
    Parameters::FiniteValues finiteValues;
    SplitBandPath path;
    std::atomic<float> meterGainReductionDb { 0.0f };

    // The dry signal's weight in the output, 1 while bypassed; it fades as the filter mode does.
    // While either bypass switch is on or the fade runs, the path keeps processing a copy of the
    // input, so that a return meets settled filters and a current envelope.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> dryWeight;
    juce::AudioBuffer<float> processedCopy;
    std::vector<float> sliceDryWeights;
    bool fadeStartsSettled = true; // the first block after preparing has nothing to fade from

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUELLORAudioProcessor)
};
