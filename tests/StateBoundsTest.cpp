#include "ProcessorHarness.h"
#include "StateBlock.h"

#include <gtest/gtest.h>

#include <pthread.h>

// The worst shapes a project file can hand to setStateInformation: text nested far deeper than a
// saved block, and elements with a great many attributes. Hosts restore state on their message
// thread, whose stack is 1 MB on Windows; the loads here run on a thread with a quarter of that.
namespace
{
    constexpr size_t smallStackBytes = 256 * 1024;

    void* runWork (void* work)
    {
        (*static_cast<std::function<void()>*> (work))();
        return nullptr;
    }

    void runOnSmallStack (std::function<void()> work)
    {
        pthread_attr_t attributes;
        ASSERT_EQ (pthread_attr_init (&attributes), 0);
        ASSERT_EQ (pthread_attr_setstacksize (&attributes, smallStackBytes), 0);

        pthread_t thread;
        const auto started = pthread_create (&thread, &attributes, runWork, &work);
        pthread_attr_destroy (&attributes);
        ASSERT_EQ (started, 0);
        pthread_join (thread, nullptr);
    }

    void loadOnSmallStack (QUELLORAudioProcessor& processor, const juce::String& text)
    {
        const auto block = blockWith (text);
        runOnSmallStack ([&]
                         { processor.setStateInformation (block.getData(), (int) block.getSize()); });
    }

    juce::String repeated (const juce::String& piece, int times)
    {
        juce::MemoryOutputStream out;

        for (int i = 0; i < times; ++i)
            out << piece;

        return out.toString();
    }

    void changeEveryParameter (QUELLORAudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (0.75f);
    }

    const juce::String root = "QUELLORParameters";
    const juce::String ratioParam = "<PARAM id=\"ratio\" value=\"3.0\"/>";

    juce::String inRoot (const juce::String& content)
    {
        return "<" + root + ">" + ratioParam + content + "</" + root + ">";
    }

    juce::String savedText (float ratio)
    {
        QUELLORAudioProcessor saved;
        harness::setParameter (saved, "ratio", ratio);
        const auto block = stateOf (saved);
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    juce::String tagsThatAreNotLevels()
    {
        const auto tags = repeated ("<a>", 20);
        return "<!-- " + tags + " --><![CDATA[" + tags + "]]><a b=\"" + tags + "\" c='>'/>";
    }

    // Beside the ratio parameter, empty elements nested down to the given level (the root's is 1).
    juce::String nestedTo (int level)
    {
        return inRoot (repeated ("<a>", level - 2) + "<a/>" + repeated ("</a>", level - 2));
    }
} // namespace

// Each holds a ratio parameter that a parser reaching it would restore. Beside plain nesting, the
// shapes the parser reads differently from what a glance suggests: a reference it does not know,
// which it parses again as elements, and a "/>" inside a quoted value, which closes nothing. Then
// references it reads badly: without a ';' after a '&' in text it fails, but only after searching
// the rest of the text from every further '&'; a hexadecimal one cut off by the end of an unknown
// reference, which it parses again, it reads past that end; and for each reference in a quoted
// value it copies the value read so far.
struct NamedText
{
    const char* name;
    juce::String (*make)();
};

void PrintTo (const NamedText& c, std::ostream* os) { *os << c.name; }

class StateBoundsRefusedText : public testing::TestWithParam<NamedText> {};

TEST_P (StateBoundsRefusedText, ReturnsOnASmallStackAndLeavesEveryParameterAsItWas)
{
    QUELLORAudioProcessor processor;
    changeEveryParameter (processor);
    const auto before = stateOf (processor);

    loadOnSmallStack (processor, GetParam().make());
    EXPECT_TRUE (stateOf (processor) == before);
}

INSTANTIATE_TEST_SUITE_P (StateBounds, StateBoundsRefusedText, testing::Values (
    NamedText { "FiveThousandLevels", [] { return nestedTo (5000); } },
    NamedText { "AMillionLevels", [] { return nestedTo (1000000); } },
    NamedText { "AMillionLevelsNeverClosed", [] { return "<" + root + ">" + ratioParam + repeated ("<a>", 1000000); } },
    NamedText { "FiveThousandLevelsInAnUnknownReference", [] { return inRoot ("&" + repeated ("<a>", 5000) + repeated ("</a>", 5000) + ";"); } },
    NamedText { "FiveThousandLevelsBehindQuotedCloses", [] { return inRoot (repeated ("<a b=\"/>\">", 5000) + repeated ("</a>", 5000)); } },
    NamedText { "OneLevelTooMany", [] { return nestedTo (17); } },
    NamedText { "EntityThatRefersToItself", [] { return "<!DOCTYPE r [<!ENTITY e \"&xe;\">]><" + root + " a=\"&e;\">" + ratioParam + "</" + root + ">"; } },
    NamedText { "AMillionReferencesWithoutAnEnd", [] { return inRoot (repeated ("&", 1000000)); } },
    NamedText { "HexadecimalReferenceAtTheEndOfAnUnknownOne", [] { return inRoot ("&<a>&#x;"); } },
    NamedText { "AValueOfFourHundredThousandReferences", [] { return inRoot ("<PARAM id=\"attack\" value=\"" + repeated ("&amp;", 400000) + "\"/>"); } }),
    CaseName());

// A real block never nests past its parameters; the bound leaves room for harmless nesting
// and for everything that only looks like a level.
class StateBoundsWithinTheBound : public testing::TestWithParam<NamedText> {};

TEST_P (StateBoundsWithinTheBound, StillRestores)
{
    QUELLORAudioProcessor processor;
    loadOnSmallStack (processor, GetParam().make());
    EXPECT_FLOAT_EQ (harness::rawValue (processor, "ratio"), 3.0f);
}

INSTANTIATE_TEST_SUITE_P (StateBounds, StateBoundsWithinTheBound, testing::Values (
    NamedText { "SavedBlock", [] { return savedText (3.0f); } },
    NamedText { "SixteenLevels", [] { return nestedTo (16); } },
    NamedText { "ThousandsOfSiblings", [] { return inRoot (repeated ("<a><b/></a>", 5000)); } },
    NamedText { "TagsInCommentsCdataAndValues", [] { return inRoot (tagsThatAreNotLevels()); } },
    NamedText { "ShallowUnknownReference", [] { return inRoot ("&<a><b/></a>;"); } },
    NamedText { "ReferencesInAValue", [] { return inRoot ("<a b=\"" + repeated ("&lt;&amp;&#x41;", 20) + "\"/>"); } }),
    CaseName());

// A parameter followed by many more attributes. XmlElement reads the first "value"; the load keeps
// it and the next save holds only it.
struct WideElement
{
    const char* name;
    juce::String (*extraAttribute) (int index);
    int count;
};

void PrintTo (const WideElement& c, std::ostream* os) { *os << c.name; }

class StateBoundsWideElement : public testing::TestWithParam<WideElement> {};

TEST_P (StateBoundsWideElement, RestoresTheFirstValue)
{
    juce::MemoryOutputStream text;
    text << "<" << root << "><PARAM id=\"ratio\" value=\"3.0\"";

    for (int i = 0; i < GetParam().count; ++i)
        text << " " << GetParam().extraAttribute (i) << "=\"5.0\"";

    text << "/></" << root << ">";

    QUELLORAudioProcessor processor;
    loadOnSmallStack (processor, text.toString());
    EXPECT_FLOAT_EQ (harness::rawValue (processor, "ratio"), 3.0f);

    QUELLORAudioProcessor restored;
    const auto saved = stateOf (processor);
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FLOAT_EQ (harness::rawValue (restored, "ratio"), 3.0f);
}

INSTANTIATE_TEST_SUITE_P (StateBounds, StateBoundsWideElement, testing::Values (
    WideElement { "SixtyThousandValues", [] (int) { return juce::String ("value"); }, 60000 },
    WideElement { "SixHundredThousandValues", [] (int) { return juce::String ("value"); }, 600000 },
    WideElement { "SixtyThousandValuesAndIds", [] (int i) { return juce::String (i % 2 == 0 ? "value" : "id"); }, 60000 },
    WideElement { "TwentyThousandNamesThenAValue", [] (int i) { return i == 19999 ? juce::String ("value") : "a" + juce::String (i); }, 20000 }),
    CaseName());

// Dropping a repeated attribute makes the element again; every other value must come through as
// it was, whatever quotes and ampersands it holds.
TEST (StateBounds, AttributesBesideARepeatKeepTheirValues)
{
    QUELLORAudioProcessor processor;
    loadOnSmallStack (processor, "<" + root + "><PARAM id=\"ratio\" value=\"3.0\" a='say \"so\" &amp; go' b=\"it's &quot;\" value=\"5\"/></" + root + ">");

    const auto saved = stateOf (processor);
    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9));
    ASSERT_NE (xml, nullptr);
    const auto* ratio = xml->getChildByAttribute ("id", "ratio");
    ASSERT_NE (ratio, nullptr);
    EXPECT_EQ (ratio->getStringAttribute ("a"), "say \"so\" & go");
    EXPECT_EQ (ratio->getStringAttribute ("b"), "it's \"");
    EXPECT_DOUBLE_EQ (ratio->getDoubleAttribute ("value"), 3.0);
}

// Saving writes a '<' in a value as a reference, and the next load counts those: whatever one
// load accepts, the block it saves must load again. A value takes an unknown reference's name
// as it stands, and an unknown reference that starts with '<' is parsed as elements (the fuzzer
// found the last two).
TEST (StateBounds, WhatLoadsSavesABlockThatLoadsAgain)
{
    const auto ratioWithNote = [] (const juce::String& note) { return "<PARAM id=\"ratio\" value=\"3.0\" note=\"" + note + "\"/>"; };

    for (const auto& content : { ratioWithNote (repeated ("<", 60)),
                                 ratioWithNote (repeated ("<", 100)),
                                 ratioWithNote ("&" + repeated ("<", 100) + ";"),
                                 "&" + ratioWithNote (repeated ("\t", 100)) + ";" })
    {
        QUELLORAudioProcessor loaded;
        loadOnSmallStack (loaded, "<" + root + ">" + content + "</" + root + ">");

        const auto saved = stateOf (loaded);
        QUELLORAudioProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_TRUE (stateOf (restored) == saved) << content;
    }
}
