/*
 * Tests what the processor saves as its state and how it takes blocks back: exact layout, round
 * trips, refused blocks, partial or odd XML, and values that are not finite. Most tests set known
 * values, load a block built from text or saved by another processor, and read the raw parameters
 * back. A refused block must leave the values as they were, while an accepted one replaces them
 * all, with defaults for what it does not name.
 */
#include "ProcessorHarness.h"
#include "StateBlock.h"

#include <gtest/gtest.h>

namespace
{
    // Values in the parameters' own units, with the two switches as 0 or 1. The initialisers below
    // are positional, so reordering the fields would silently move the numbers to other
    // parameters.
    struct Values
    {
        float threshold, frequency, attack, release, ratio, bypass, filterMode;
    };

    // Each value differs from its default below, so a parameter left out of a save or a load shows
    // up.
    constexpr Values changed { -61.5f, 4560.0f, 12.3f, 345.0f, 13.7f, 1.0f, 1.0f };
    // Written out by hand and not read from a processor, so a changed default fails the tests that
    // use them.
    constexpr Values defaults { -38.0f, 12000.0f, 1.0f, 50.0f, 8.0f, 0.0f, 0.0f };

    void apply (QUELLORAudioProcessor& processor, const Values& v)
    {
        harness::setParameter (processor, "threshold", v.threshold);
        harness::setParameter (processor, "frequency", v.frequency);
        harness::setParameter (processor, "attack", v.attack);
        harness::setParameter (processor, "release", v.release);
        harness::setParameter (processor, "ratio", v.ratio);
        harness::setParameter (processor, "bypass", v.bypass);
        harness::setParameter (processor, "filterMode", v.filterMode);
    }

    // The tolerances follow the size of the values: neighbouring floats near 12000 lie about 0.001
    // apart, so 1e-4 would demand an exact match there. The two switches are compared exactly.
    void expectHolds (QUELLORAudioProcessor& processor, const Values& v)
    {
        EXPECT_NEAR (harness::rawValue (processor, "threshold"), v.threshold, 1.0e-4f);
        EXPECT_NEAR (harness::rawValue (processor, "frequency"), v.frequency, 1.0e-2f);
        EXPECT_NEAR (harness::rawValue (processor, "attack"), v.attack, 1.0e-4f);
        EXPECT_NEAR (harness::rawValue (processor, "release"), v.release, 1.0e-3f);
        EXPECT_NEAR (harness::rawValue (processor, "ratio"), v.ratio, 1.0e-4f);
        EXPECT_EQ (harness::rawValue (processor, "bypass"), v.bypass);
        EXPECT_EQ (harness::rawValue (processor, "filterMode"), v.filterMode);
    }

    // Skips the 8 header bytes (magic and length) and leaves out the closing zero, so a block of
    // 109 bytes gives 100 bytes of text. The block must hold at least 9 bytes.
    juce::String xmlTextOf (const juce::MemoryBlock& block)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    // The same around bytes that a juce::String would not hold as they are.
    juce::MemoryBlock blockWithBytes (const char* text)
    {
        juce::MemoryOutputStream out;
        // writeInt stores the low byte first, which gives the 56 43 32 21 that the layout test
        // expects.
        out.writeInt (0x21324356);
        // The length counts the text without the closing zero. As strlen finds it, the text cannot
        // hold a zero byte itself.
        out.writeInt ((int) std::strlen (text));
        out.write (text, std::strlen (text));
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    void load (QUELLORAudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

}

TEST (State, RoundTripRestoresAllSevenValuesIntoANewProcessor)
{
    QUELLORAudioProcessor saved;
    apply (saved, changed);
    const auto block = stateOf (saved);

    // A second processor, so that the block is the only way the values can get across.
    QUELLORAudioProcessor restored;
    load (restored, block);
    expectHolds (restored, changed);
}

TEST (State, BlockHasTheFrameworkLayoutOnOneLine)
{
    QUELLORAudioProcessor processor;
    const auto block = stateOf (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // Comes first because the reads below and xmlTextOf count on the header and the closing zero
    // being there.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The whole text is compared, which pins the order of the parameters (alphabetical by id), the
    // spacing and the way numbers are written as well as the values.
    const auto text = xmlTextOf (block);
    EXPECT_EQ (text,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QUELLORParameters>"
               "<PARAM id=\"attack\" value=\"1.0\"/>"
               "<PARAM id=\"bypass\" value=\"0.0\"/>"
               "<PARAM id=\"filterMode\" value=\"0.0\"/>"
               "<PARAM id=\"frequency\" value=\"12000.0\"/>"
               "<PARAM id=\"ratio\" value=\"8.0\"/>"
               "<PARAM id=\"release\" value=\"50.0\"/>"
               "<PARAM id=\"threshold\" value=\"-38.0\"/>"
               "</QUELLORParameters>");
}

// A normalised frequency would lie between 0 and 1, far from the 4560 expected here.
TEST (State, StoresRealValuesNotNormalisedOnes)
{
    QUELLORAudioProcessor processor;
    apply (processor, changed);
    const auto xml = juce::parseXML (xmlTextOf (stateOf (processor)));
    ASSERT_NE (xml, nullptr);

    auto* frequency = xml->getChildByAttribute ("id", "frequency");
    ASSERT_NE (frequency, nullptr);
    EXPECT_NEAR (frequency->getDoubleAttribute ("value"), 4560.0, 1.0e-2);
    EXPECT_EQ (xml->getChildByAttribute ("id", "filterMode")->getDoubleAttribute ("value"), 1.0);
}

// Blocks are made inside the test: JUCE objects in static test tables outlive its leak checks.
struct RejectedBlock
{
    const char* name;
    // A plain function pointer, so the lambdas in the table below cannot capture anything.
    juce::MemoryBlock (*make)();
};

// GoogleTest finds this through the argument's type, so it must stay in the namespace of
// RejectedBlock. Without it, a failing case would be printed as raw bytes.
void PrintTo (const RejectedBlock& c, std::ostream* os) { *os << c.name; }

class StateRejection : public testing::TestWithParam<RejectedBlock> {};

TEST_P (StateRejection, LeavesEveryParameterAsItWas)
{
    QUELLORAudioProcessor processor;
    // Starting away from the defaults tells a refused block from one that resets the parameters.
    apply (processor, changed);
    load (processor, GetParam().make());
    expectHolds (processor, changed);
}

namespace
{
    // Names the threshold alone, at -20. That is neither the default (-38) nor the changed value
    // (-61.5), so a test can tell whether the block was loaded, reset or ignored.
    juce::String defaultText()
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QUELLORParameters>"
               "<PARAM id=\"threshold\" value=\"-20.0\"/></QUELLORParameters>";
    }

    // The count must not exceed the block's size, as that many bytes are copied from its start.
    juce::MemoryBlock firstBytes (const juce::MemoryBlock& block, size_t count)
    {
        return { block.getData(), count };
    }

    // A block that parses, but whose text ends in a byte that no UTF-8 text holds: JUCE's parser
    // reads past the end of such text, so it must not get there. Likewise a processing instruction
    // inside an element, on which it can loop for ever (this one it would parse).
    juce::MemoryBlock withInvalidUtf8After (const juce::String& text)
    {
        // The declared length is one more than the text, so it takes in the byte that becomes
        // 0xff. For 100 bytes of text it says 101, and the 0xff sits at offset 108, right behind
        // the text.
        auto block = blockWith (text, (int) text.getNumBytesAsUTF8() + 1);
        auto* bytes = static_cast<char*> (block.getData());
        bytes[block.getSize() - 1] = (char) 0xff;
        block.append ("", 1);
        return block;
    }
}

// Most cases carry a readable threshold of -20, so accepting one would move the parameter.
// EightBytes keeps the header without any text. CutShortXml keeps 32 characters after the header
// and so ends inside the XML declaration, while its length field still states the full text.
// WrongMagic differs from the real number by one in the lowest byte.
INSTANTIATE_TEST_SUITE_P (State, StateRejection, testing::Values (
    RejectedBlock { "Empty", [] { return juce::MemoryBlock(); } },
    RejectedBlock { "EightBytes", [] { return firstBytes (blockWith (defaultText()), 8); } },
    RejectedBlock { "WrongMagic", [] { return blockWith (defaultText(), {}, 0x21324357); } },
    RejectedBlock { "ZeroLength", [] { return blockWith (defaultText(), 0); } },
    RejectedBlock { "NegativeLength", [] { return blockWith (defaultText(), -5); } },
    RejectedBlock { "CutShortXml", [] { return firstBytes (blockWith (defaultText()), 40); } },
    RejectedBlock { "NotXml", [] { return blockWith ("threshold=-20"); } },
    RejectedBlock { "OtherRootTag", [] { return blockWith ("<OtherPlugin><PARAM id=\"threshold\" value=\"-20.0\"/></OtherPlugin>"); } },
    RejectedBlock { "InvalidUtf8", [] { return withInvalidUtf8After (defaultText()); } },
    RejectedBlock { "OverlongUtf8InAName", [] { return blockWithBytes ("<QUELLORParameters><PARAM id=\"threshold\" value=\"-20.0\"/><\xc1\xb2/></QUELLORParameters>"); } },
    RejectedBlock { "InstructionInsideTheRoot", [] { return blockWith ("<QUELLORParameters><?pi?><PARAM id=\"threshold\" value=\"-20.0\"/></QUELLORParameters>"); } }),
    CaseName());

// Too large a length is tolerated, unlike the zero and negative ones in the table above: the load
// goes by the bytes it was handed.
TEST (State, DeclaredLengthBeyondTheDataIsCutToTheData)
{
    QUELLORAudioProcessor processor;
    load (processor, blockWith (defaultText(), 100000));
    EXPECT_FLOAT_EQ (harness::rawValue (processor, "threshold"), -20.0f);
}

TEST (State, RootTagInOtherLetterCaseIsAcceptedAndKept)
{
    QUELLORAudioProcessor processor;
    load (processor, blockWith ("<quellorparameters><PARAM id=\"ratio\" value=\"20.0\"/></quellorparameters>"));
    EXPECT_FLOAT_EQ (harness::rawValue (processor, "ratio"), 20.0f);
    // The next save repeats the tag as it was loaded, so a saved block need not have the usual
    // spelling.
    EXPECT_TRUE (xmlTextOf (stateOf (processor)).contains ("<quellorparameters>"));
}

TEST (State, ParametersMissingFromTheBlockReturnToTheirDefaults)
{
    QUELLORAudioProcessor processor;
    apply (processor, changed);
    load (processor, blockWith (defaultText()));

    // Six parameters are absent from the block and must go back to their defaults, not stay at the
    // changed values.
    auto expected = defaults;
    expected.threshold = -20.0f;
    expectHolds (processor, expected);
}

// Found by the state fuzzer: with a repeated attribute the parameter took the first value while
// the next save kept the other, so saving and loading again changed the setting.
TEST (State, ValueReadFromTheBlockIsTheOneTheNextSaveHolds)
{
    QUELLORAudioProcessor processor;
    // Number reading stops at the first letter, so "2io" gives 2 where the second value would give
    // 8. The first id counts likewise: the second element sets bypass and leaves ratio at its
    // default of 8.
    load (processor, blockWith ("<QUELLORParameters><PARAM id=\"attack\" value=\"2io\" value=\"8l0\"/>"
                                "<PARAM id=\"bypass\" id=\"ratio\" value=\"1.0\"/></QUELLORParameters>"));

    QUELLORAudioProcessor restored;
    load (restored, stateOf (processor));
    EXPECT_FLOAT_EQ (harness::rawValue (processor, "attack"), 2.0f);
    EXPECT_FLOAT_EQ (harness::rawValue (restored, "attack"), 2.0f);
    EXPECT_EQ (harness::rawValue (restored, "bypass"), 1.0f);
    EXPECT_FLOAT_EQ (harness::rawValue (restored, "ratio"), 8.0f);
    // Comparing the whole state also catches leftovers in the tree that the parameter values would
    // not show.
    EXPECT_TRUE (stateOf (restored) == stateOf (processor));
}

// Here the block names all the parameters, so the defaults come from stored values and not from
// missing entries.
TEST (State, SavedDefaultsRestoreDefaultsOverChangedValues)
{
    QUELLORAudioProcessor fresh;
    const auto block = stateOf (fresh);

    QUELLORAudioProcessor processor;
    apply (processor, changed);
    load (processor, block);
    expectHolds (processor, defaults);
}

// The parameter is the text put into the value attributes.
class NonFiniteStateValue : public testing::TestWithParam<const char*> {};

// The parameter tree matches its children by "id" alone, whatever their tag (the fuzzer found the
// second element's case).
TEST_P (NonFiniteStateValue, FallsBackToTheDefaultAndKeepsTheAudioFinite)
{
    QUELLORAudioProcessor processor;
    apply (processor, changed);
    // The changed values switch bypass on, and the audio check at the end is about audio that is
    // not bypassed.
    harness::setParameter (processor, "bypass", 0.0f);
    load (processor, blockWith (juce::String ("<QUELLORParameters><PARAM id=\"frequency\" value=\"") + GetParam()
                                + "\"/><OTHER id=\"threshold\" value=\"" + GetParam() + "\"/></QUELLORParameters>"));

    EXPECT_FLOAT_EQ (harness::rawValue (processor, "frequency"), 12000.0f);
    EXPECT_FLOAT_EQ (harness::rawValue (processor, "threshold"), -38.0f);

    // Prepared only after the load, so that processing starts from the values the block left
    // behind.
    harness::prepare (processor, juce::AudioChannelSet::stereo(), 48000.0);
    harness::Audio audio (2, harness::noiseBursts (4096, 0.5f, 2));
    harness::process (processor, audio);
    EXPECT_TRUE (std::isfinite (harness::peak (audio[0])));
}

// The last is out of range too, and its exponent overflowed an int in JUCE's number reader.
INSTANTIATE_TEST_SUITE_P (State, NonFiniteStateValue, testing::Values ("nan", "inf", "-inf", "1e4005555555555"));
