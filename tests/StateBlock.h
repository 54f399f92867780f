#pragma once

#include "PluginProcessor.h"

#include <juce_core/juce_core.h>

#include <optional>

// A text in the binary frame that the processor's state loader reads: the framework's XML magic
// number, the text's length (or a chosen one), the text and a closing zero.
inline juce::MemoryBlock blockWith (const juce::String& text, std::optional<int> declaredLength = {}, juce::uint32 magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt (declaredLength.value_or ((int) text.getNumBytesAsUTF8()));
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The processor's saved block, which shows any change a load made.
inline juce::MemoryBlock stateOf (QUELLORAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
