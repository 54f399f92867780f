/*
 * Checks the stored seed files against the processor's own save and load. The default seed must
 * match a new processor's saved state byte for byte. The others are loaded over a state with each
 * parameter at the top of its range, and the state saved afterwards is compared with that start:
 * equal for rejected seeds, different for accepted ones.
 */
#include "PluginProcessor.h"
#include "StateBlock.h"

#include <gtest/gtest.h>

// The state fuzzer starts from these files: they must stay what their names say while the
// stored format lives on.
namespace
{
    juce::File seedsFolder()
    {
        return juce::File (QUELLOR_STATE_SEEDS_DIR);
    }

    juce::MemoryBlock contentsOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    // Every parameter away from its default, so that a load that changes anything shows.
    juce::MemoryBlock stateAtTheTopOfEveryRange()
    {
        QUELLORAudioProcessor processor;

        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (1.0f);

        return stateOf (processor);
    }

    juce::MemoryBlock stateAfterLoading (const juce::File& file)
    {
        QUELLORAudioProcessor processor;
        // The start goes in as a loaded block too, so the comparison with the directly saved state
        // also relies on a save and load at the top of the ranges being exact.
        const auto start = stateAtTheTopOfEveryRange();
        processor.setStateInformation (start.getData(), (int) start.getSize());

        const auto block = contentsOf (file);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        return stateOf (processor);
    }
}

TEST (StateSeeds, DefaultSeedIsTheSavedDefaultState)
{
    QUELLORAudioProcessor processor;
    EXPECT_TRUE (contentsOf (seedsFolder().getChildFile ("default.bin")) == stateOf (processor));
}

TEST (StateSeeds, EveryRejectedSeedLeavesTheParametersAlone)
{
    const auto seeds = seedsFolder().findChildFiles (juce::File::findFiles, false, "rejected-*.bin");
    // Without this floor, an empty or wrong folder would run the loop zero times and pass.
    ASSERT_GE (seeds.size(), 7);

    for (const auto& seed : seeds)
        EXPECT_TRUE (stateAfterLoading (seed) == stateAtTheTopOfEveryRange()) << seed.getFileName();
}

TEST (StateSeeds, EveryAcceptedSeedChangesTheParameters)
{
    const auto seeds = seedsFolder().findChildFiles (juce::File::findFiles, false, "accepted-*.bin");
    ASSERT_GE (seeds.size(), 2);

    for (const auto& seed : seeds)
        EXPECT_FALSE (stateAfterLoading (seed) == stateAtTheTopOfEveryRange()) << seed.getFileName();
}
