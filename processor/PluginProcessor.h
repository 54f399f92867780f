#pragma once

#include "Parameters.h"
#include "SplitBandPath.h"

#include <juce_audio_processors/juce_audio_processors.h>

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
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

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

    Parameters::Refs parameterRefs;
    Parameters::FiniteValues finiteValues;
    SplitBandPath path;
    std::atomic<float> meterGainReductionDb { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUELLORAudioProcessor)
};
