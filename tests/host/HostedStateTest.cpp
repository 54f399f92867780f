/*
 * Checks that a saved session brings every value back, and pins the byte layout of what the
 * component saves. Both tests put the same values into the bundle and into an in-process
 * processor, which supplies the expected values and bytes. The processor has no host bypass, so
 * that one switch is checked separately.
 */
#include "HostedPlugin.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Off every default: the processor's bypass and "Highpass" on, then the host bypass on.
    constexpr float changedValues[] = { 0.2f, 0.3f, 0.7f, 0.9f, 0.55f, 1.0f, 1.0f, 1.0f };
    // The host sees one more, its bypass at index 7, so hosted instances are set with a count of 8
    // and in-process ones with this.
    constexpr int numProcessorParameters = 7;

    // The count must not exceed the table's eight entries or the processor's own parameters.
    void setAll (juce::AudioProcessor& processor, int count)
    {
        for (int i = 0; i < count; ++i)
            processor.getParameters()[i]->setValueNotifyingHost (changedValues[i]);
    }
} // namespace

TEST (HostedState, RoundTripRestoresEveryParameterIntoAFreshInstance)
{
    auto saving = HostedPlugin::create();
    ASSERT_NE (saving, nullptr);
    setAll (*saving, 8);

    juce::MemoryBlock state;
    saving->getStateInformation (state);

    auto restoring = HostedPlugin::create();
    ASSERT_NE (restoring, nullptr);
    restoring->setStateInformation (state.getData(), (int) state.getSize());

    // The host reads back the values as the plug-in snapped them to their steps.
    QUELLORAudioProcessor snapped;
    setAll (snapped, numProcessorParameters);

    for (int i = 0; i < numProcessorParameters; ++i)
        EXPECT_NEAR (restoring->getParameters()[i]->getValue(), snapped.getParameters()[i]->getValue(), 1.0e-6f) << "parameter " << i;

    // This starts at 0 in a fresh instance, so 1 can only have come from the state.
    EXPECT_EQ (restoring->getBypassParameter()->getValue(), 1.0f);
}

TEST (HostedState, ComponentStateIsTheProcessorBlobThenTheFrameworkTrailer)
{
    auto hosted = HostedPlugin::create();
    ASSERT_NE (hosted, nullptr);
    setAll (*hosted, 8);

    juce::MemoryBlock hostState;
    hosted->getStateInformation (hostState);
    const auto component = HostedPlugin::componentStateOf (hostState);

    QUELLORAudioProcessor reference;
    setAll (reference, numProcessorParameters);
    juce::MemoryBlock blob;
    reference.getStateInformation (blob);

    // Must come before the comparison, which reads the blob's full length from the component.
    ASSERT_GT (component.getSize(), blob.getSize());
    ASSERT_EQ (std::memcmp (component.getData(), blob.getData(), blob.getSize()), 0) << component.toString();

    // Eight zero bytes, the private tree, its length as a 64-bit little-endian number, the magic.
    const juce::String magic ("JUCEPrivateData");
    // Offsets are worked out from both ends. With a 1000-byte blob and a 40-byte tree the
    // component has 1071 bytes: zeros at 1000, tree at 1008, length at 1048 and the 15-byte magic
    // at 1056, with no terminator after it.
    const auto* bytes = static_cast<const char*> (component.getData());
    const auto trailerStart = blob.getSize();
    const auto magicStart = component.getSize() - (size_t) magic.length();
    const auto lengthStart = magicStart - sizeof (juce::int64);

    EXPECT_EQ (juce::String (juce::CharPointer_UTF8 (bytes + magicStart), (size_t) magic.length()), magic);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt64 (bytes + trailerStart), 0);

    const auto treeStart = trailerStart + sizeof (juce::int64);
    const auto treeLength = (size_t) juce::ByteOrder::littleEndianInt64 (bytes + lengthStart);
    // The stored length must fill the gap exactly (1008 + 40 = 1048 in that example). Being fatal,
    // it also keeps the read below inside the block.
    ASSERT_EQ (treeStart + treeLength, lengthStart);

    const auto privateTree = juce::ValueTree::readFromData (bytes + treeStart, treeLength);
    EXPECT_EQ (privateTree.getType().toString(), magic);
    // The host bypass is kept here: the blob before it matches that of a processor without one.
    EXPECT_TRUE ((bool) privateTree.getProperty ("Bypass"));
}
