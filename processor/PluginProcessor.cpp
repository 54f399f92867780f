#include "PluginProcessor.h"

#include "PluginEditor.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <vector>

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

    // The deepest a block may nest. A saved block is two levels deep (the root and its
    // parameters); JUCE's parser descends recursively, one stack frame per level, so a deeper
    // text could take as much stack as it likes.
    constexpr int maxNestingDepth = 16;

    // A saved value is a number or a name. Saving writes any other character as a reference
    // ("&lt;" and the like), and for each reference the parser copies the value read so far, so a
    // quoted value with more of those characters or references than this is refused: what loads
    // then saves a block that loads again, in time linear in its size.
    constexpr int maxEscapedPerValue = 64;

    // Follows JUCE's XmlDocument through a text as it reads it (comments, CDATA, quoted values and
    // their references, closing tags), without building anything, and tells whether the parser
    // would stay within maxNestingDepth levels. Text on which the parser stops with an error is
    // refused too: it restores nothing anyway, and the walk need not follow the parser further.
    class ParserWalk
    {
    public:
        explicit ParserWalk (juce::CharPointer_UTF8 text) : input (text) {}

        bool staysWithinTheDepthBound()
        {
            skipNextWhiteSpace(); // and the XML declaration

            // Entities declared in a document type expand, recursively, into text that is read again.
            if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
                return false;

            skipNextWhiteSpace();

            if (outOfData || *input != '<')
                return true;

            for (int openElements = 0;;)
            {
                if (openElements == maxNestingDepth)
                    return false;

                const auto tag = readStartTag();

                if (tag != Tag::closed && tag != Tag::opened)
                    return tag == Tag::endOfText;

                if (tag == Tag::opened)
                    ++openElements;

                // The innermost open element's content, and its parent's as each one closes.
                auto next = Content::closingTag;

                while (openElements > 0 && (next = readContent (openElements)) == Content::closingTag)
                    --openElements;

                if (openElements == 0)
                    return true;

                if (next != Content::childElement)
                    return false;
            }
        }

    private:
        enum class Tag
        {
            opened,
            closed,
            endOfText,
            broken
        };
        enum class Content
        {
            childElement,
            closingTag,
            broken
        };

        juce::CharPointer_UTF8 input;
        bool outOfData = false;
        juce::CharPointer_UTF8 unknownEntity { nullptr };
        int unknownEntityLength = 0;

        static bool isIdentifierChar (juce::juce_wchar c) noexcept
        {
            if (c < 160)
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.';

            return juce::CharacterFunctions::isLetterOrDigit (c);
        }

        void skipIdentifier() noexcept
        {
            while (isIdentifierChar (*input))
                ++input;
        }

        juce::juce_wchar readNextChar() noexcept
        {
            const auto c = input.getAndAdvance();

            if (c == 0)
            {
                outOfData = true;
                --input;
            }

            return c;
        }

        // Skips to just after `end`, or reports that the text ends first.
        bool skipPast (const char* end) noexcept
        {
            const auto found = input.indexOf (juce::CharPointer_ASCII (end));

            if (found < 0)
                return false;

            input += found + (int) std::strlen (end);
            return true;
        }

        void skipNextWhiteSpace() noexcept
        {
            for (;;)
            {
                input.incrementToEndOfWhitespace();

                if (input.isEmpty())
                {
                    outOfData = true;
                    return;
                }

                if (*input != '<' || !(input[1] == '?' || (input[1] == '!' && input[2] == '-' && input[3] == '-')))
                    return;

                const auto isComment = input[1] == '!';
                input += isComment ? 4 : 2;

                if (! skipPast (isComment ? "-->" : "?>"))
                {
                    outOfData = true;
                    return;
                }
            }
        }

        // After a '&'. False where the parser would read past the end of the text. A name it does
        // not know (between '&' and ';') is what the parser makes of it; it is kept for the caller.
        bool readEntity() noexcept
        {
            unknownEntity = juce::CharPointer_UTF8 (nullptr);
            unknownEntityLength = 0;
            ++input;

            for (const auto* known : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                const auto length = (int) std::strlen (known);

                if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (known), length) == 0)
                {
                    input += length;
                    return true;
                }
            }

            if (*input == '#')
            {
                ++input;

                if (*input == 'x' || *input == 'X')
                {
                    ++input;

                    for (int numChars = 0; *input != ';'; ++input)
                        if (juce::CharacterFunctions::getHexDigitValue (*input) < 0 || ++numChars > 8)
                            break;

                    // The parser steps over whatever ends the digits, the end of the text too.
                    if (*input == 0)
                        return false;

                    ++input;
                }
                else if (*input >= '0' && *input <= '9')
                {
                    for (int numChars = 0;; ++input)
                    {
                        if (*input == 0)
                            return true;

                        if (*input == ';' || ++numChars > 12)
                            break;
                    }

                    ++input;
                }

                return true;
            }

            const auto semicolon = input.indexOf ((juce::juce_wchar) ';');

            if (semicolon < 0)
            {
                outOfData = true;
                return true;
            }

            unknownEntity = input;
            unknownEntityLength = semicolon;
            input += semicolon + 1;
            return true;
        }

        // The characters XmlElement writes as they are; it writes any other as a reference.
        static bool isSavedAsItIs (juce::juce_wchar c) noexcept
        {
            return c < 128 && (juce::CharacterFunctions::isLetterOrDigit ((char) c) || std::strchr (" .,;:-()_+=?!$#@[]/|*%~{}'\\", (int) c) != nullptr);
        }

        static int savedAsReferences (juce::CharPointer_UTF8 text, int length) noexcept
        {
            int count = 0;

            for (int i = 0; i < length; ++i)
                count += isSavedAsItIs (text.getAndAdvance()) ? 0 : 1;

            return count;
        }

        // At the opening quote; false on an error, a read past the end, or more than
        // maxEscapedPerValue references and characters saved as references.
        bool readQuotedString() noexcept
        {
            const auto quote = readNextChar();

            for (int escaped = 0; ! outOfData;)
            {
                const auto c = readNextChar();

                if (c == quote)
                    return true;

                --input;

                // The value takes an unknown reference's name as it stands.
                if (c == '&')
                {
                    if (! readEntity())
                        return false;

                    escaped += 1 + savedAsReferences (unknownEntity, unknownEntityLength);

                    if (escaped > maxEscapedPerValue)
                        return false;

                    continue;
                }

                for (;; ++input)
                {
                    if (*input == quote)
                    {
                        ++input;
                        return true;
                    }

                    if (*input == '&')
                        break;

                    if (*input == 0 || (! isSavedAsItIs (*input) && ++escaped > maxEscapedPerValue))
                        return false;
                }
            }

            return true;
        }

        // At the '<' of an element: its name and attributes, up to where its content starts.
        Tag readStartTag() noexcept
        {
            ++input;

            if (! isIdentifierChar (*input))
            {
                skipNextWhiteSpace();

                if (! isIdentifierChar (*input))
                    return Tag::broken;
            }

            for (skipIdentifier();;)
            {
                skipNextWhiteSpace();

                if (*input == '/' && input[1] == '>')
                {
                    input += 2;
                    return Tag::closed;
                }

                if (*input == '>')
                {
                    ++input;
                    return Tag::opened;
                }

                if (! isIdentifierChar (*input))
                    return outOfData ? Tag::endOfText : Tag::broken;

                skipIdentifier();
                skipNextWhiteSpace();

                if (readNextChar() != '=')
                    return Tag::broken;

                skipNextWhiteSpace();

                // A value without quotes ends the element, without an error.
                if (*input != '"' && *input != '\'')
                    return Tag::closed;

                if (! readQuotedString())
                    return Tag::broken;

                if (outOfData)
                    return Tag::endOfText;
            }
        }

        // An unknown entity in text that starts with '<' is parsed as elements where it stands.
        // References inside it can make the parser read past its end; its values are bounded as a
        // whole by what a save writes as references, its tags included.
        bool unknownEntityIsSafeAt (int openElements) const noexcept
        {
            if (unknownEntity.getAddress() == nullptr || unknownEntityLength < 2 || *unknownEntity != '<')
                return true;

            int levels = 0;
            auto p = unknownEntity;

            for (int i = 0; i < unknownEntityLength; ++i)
            {
                const auto c = p.getAndAdvance();

                if (c == '&')
                    return false;

                levels += c == '<' ? 1 : 0;
            }

            return openElements + levels <= maxNestingDepth
                && savedAsReferences (unknownEntity, unknownEntityLength) <= maxEscapedPerValue;
        }

        // The content of the innermost open element, up to its closing tag or a child's start tag.
        Content readContent (int openElements) noexcept
        {
            for (;;)
            {
                const auto beforeWhiteSpace = input;
                skipNextWhiteSpace();

                if (outOfData)
                    return Content::broken;

                if (*input == '<')
                {
                    if (input[1] == '/')
                    {
                        skipPast (">");
                        return Content::closingTag;
                    }

                    if (input[1] != '!' || juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) != 0)
                        return Content::childElement;

                    input += 9;

                    if (! skipPast ("]]>"))
                        return Content::broken;

                    continue;
                }

                // Text, from where its white space began, up to the next tag.
                for (input = beforeWhiteSpace; *input != '<' || (input[1] == '!' && input[2] == '-' && input[3] == '-');)
                {
                    if (*input == '<')
                    {
                        input += 4;

                        if (! skipPast ("-->"))
                            return Content::broken;
                    }
                    else if (*input == 0)
                    {
                        return Content::broken;
                    }
                    else if (*input == '&')
                    {
                        // After a '&' without a ';' the parser fails, and each further '&' costs
                        // it a search to the end of the text.
                        if (! readEntity() || outOfData || ! unknownEntityIsSafeAt (openElements))
                            return Content::broken;
                    }
                    else
                    {
                        ++input;
                    }
                }
            }
        }
    };

    // JUCE's UTF-8 check lets through what UTF-8 forbids: overlong forms, surrogates and code
    // points past U+10FFFF. Its strings read them as other bytes, so a name holding one is saved
    // as text that the next load refuses.
    bool holdsForbiddenUtf8 (std::string_view text)
    {
        for (size_t i = 0; i < text.size(); ++i)
        {
            const auto lead = (juce::uint8) text[i];
            const auto next = i + 1 < text.size() ? (juce::uint8) text[i + 1] : 0;

            if (lead == 0xc0 || lead == 0xc1 || lead >= 0xf5 || (lead == 0xe0 && next < 0xa0)
                || (lead == 0xed && next >= 0xa0) || (lead == 0xf0 && next < 0x90) || (lead == 0xf4 && next >= 0x90))
                return true;
        }

        return false;
    }

    // JUCE's XML parser goes wrong on text that no saved block holds: it reads past the end of text
    // that is not valid UTF-8, it loops for ever on a processing instruction ("<?") inside an
    // element, and its stack and time grow without bound on text nested deeply (see ParserWalk).
    // Blocks with such text are refused before they reach it. The text is what getXmlFromBinary
    // decodes: from byte 8, as long as declared and present, up to a zero byte.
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

        if (text.find ("<?", (size_t) afterDeclaration) != std::string_view::npos || holdsForbiddenUtf8 (text))
            return false;

        // The walk needs the zero byte that the block may not hold.
        const std::string terminated (text);
        return ParserWalk (juce::CharPointer_UTF8 (terminated.c_str())).staysWithinTheDepthBound();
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

    // An element with a handful of attributes is checked in place; one with more is simply made
    // again, which costs less than finding out whether it has to be.
    bool mayRepeatAnAttribute (const juce::XmlElement& element)
    {
        constexpr int handful = 8;

        if (element.getAttributeName (handful).isNotEmpty())
            return true;

        for (int i = 1; element.getAttributeName (i).isNotEmpty(); ++i)
            for (int j = 0; j < i; ++j)
                if (element.getAttributeName (i) == element.getAttributeName (j))
                    return true;

        return false;
    }

    // A value quoted so that the parser reads it back as it is: between the quote it holds fewer
    // of (it may hold many of the other, but only a few references made either), byte by byte,
    // since String::replace copies the whole text once for every match.
    void writeQuoted (juce::MemoryOutputStream& out, const juce::String& value)
    {
        const auto* bytes = value.toRawUTF8();
        const auto* end = bytes + std::strlen (bytes);
        const auto quote = std::count (bytes, end, '"') <= std::count (bytes, end, '\'') ? '"' : '\'';

        out.writeByte (quote);

        for (const auto* c = bytes; c != end; ++c)
        {
            if (*c == '&')
                out << "&amp;";
            else if (*c == quote)
                out << (quote == '"' ? "&quot;" : "&apos;");
            else
                out.writeByte (*c);
        }

        out.writeByte (quote);
    }

    // XmlElement reads the first of two equal attributes, the value tree made from it the last.
    // XmlElement finds an attribute by walking its list, so the list is taken apart once from its
    // head and made again by JUCE's parser, which appends without a search.
    void keepFirstOfEachAttribute (juce::XmlElement& element)
    {
        if (! mayRepeatAnAttribute (element))
            return;

        juce::MemoryOutputStream text;
        text << "<" << element.getTagName();
        std::unordered_set<juce::String> seen;

        while (element.getAttributeName (0).isNotEmpty())
        {
            const auto name = element.getAttributeName (0);

            if (seen.insert (name).second)
            {
                text << " " << name << "=";
                writeQuoted (text, element.getAttributeValue (0));
            }

            element.removeAttribute (name); // the first of that name is the head
        }

        text << "/>";
        const auto rebuilt = juce::parseXML (text.toString());

        if (rebuilt == nullptr)
        {
            jassertfalse; // names are the parser's own, and values are escaped
            return;
        }

        // Copying over an element deletes its children; they are taken out first and put back.
        std::vector<juce::XmlElement*> children;

        while (auto* child = element.getFirstChildElement())
        {
            element.removeChildElement (child, false);
            children.push_back (child);
        }

        element = *rebuilt;

        for (auto child = children.rbegin(); child != children.rend(); ++child)
            element.prependChildElement (*child);
    }

    // The parameter tree holds no text, and JUCE asserts on text between elements, which no save
    // writes. The scan has bounded the depth, so the recursion is bounded too.
    void dropTextElements (juce::XmlElement& element)
    {
        element.deleteAllTextElements();

        for (auto* child : element.getChildIterator())
            dropTextElements (*child);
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

    dropTextElements (*xml);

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
