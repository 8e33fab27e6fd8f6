/*
 * Tests how FerrovexAudioProcessor saves and restores its parameters through the framework's
 * binary state block. The fixture holds one processor; helpers set values as a host would, read
 * the atomic values back in real units, and build blocks either through the framework's XML writer
 * or byte by byte so that malformed text can be fed in. Each test first moves every parameter off
 * its default where needed, then loads a block and compares all values, so a load that is refused,
 * or that only partly applies, shows up as a difference. The state loader applies values, clamps
 * them, carries unknown children and refuses malformed input.
 */
#include <gtest/gtest.h>

#include "FerrovexAudioProcessor.h"
#include "ParameterSetting.h"
#include "StateBlock.h"

using namespace qlon;

namespace
{
// A state block around any bytes, valid text or not.
juce::MemoryBlock blockOfBytes (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    // Writes the layout checked in blockHasTheFrameworksLayout: the number, the text length
    // without the closing zero byte, the text, then one zero byte; MemoryOutputStream writes each
    // int lowest byte first.
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return block;
}

juce::MemoryBlock blockFromText (const juce::String& xml)
{
    juce::MemoryBlock block;
    // Uses the framework's own writer, so the block has the layout a host would hand back.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    return block;
}

class StateTest : public ::testing::Test
{
protected:
    // A new processor is built for each test, so no state carries from one test to the next.
    FerrovexAudioProcessor processor;

    void set (const juce::String& id, float realValue)
    {
        // The value is given in the parameter's own unit, for example 12.3 for delay2_feed, not
        // normalised.
        setParameterAsHost (processor.parameters, id, realValue);
    }

    // Indexed by the parameter enumerators such as delay1_time, and read in real units, so it can
    // be compared with values written in the XML.
    float get (int index) const { return processor.parameterValues[(size_t) index]->load(); }

    std::vector<float> allValues() const
    {
        std::vector<float> values;
        for (int i = 0; i < numParameters; ++i)
            values.push_back (get (i));
        return values;
    }

    void load (const juce::MemoryBlock& block) { processor.setStateInformation (block.getData(), (int) block.getSize()); }

    void load (const juce::String& xml) { load (blockFromText (xml)); }

    // Parses back exactly what getStateInformation wrote, so child counts and attribute text can
    // be checked.
    std::unique_ptr<juce::XmlElement> savedXml()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    // Changes every parameter away from its default, so "unchanged" is not confused
    // with "reset to the default".
    void moveEveryParameter()
    {
        // A value below 0.5 goes to 0.8 and any other to 0.2, so each normalised value changes; a
        // default of 0.5, for example, becomes 0.2.
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (p->getValue() < 0.5f ? 0.8f : 0.2f);
    }
};
} // namespace

TEST_F (StateTest, blockHasTheFrameworksLayout)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    const auto size = block.getSize();

    // Nine bytes are the four-byte number, the four-byte length and the closing zero byte, so
    // anything larger holds some text.
    ASSERT_GT (size, 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length counts the text without its zero byte: a 100-byte block carries 91.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (size - 9));
    EXPECT_EQ (bytes[size - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8), size - 9);
    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?> <Ferrovex_State>)")) << text;
    // The saved text has no line breaks; the declaration and the root are joined by a space.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    // Every saved state carries the full set of 35 children, whatever was loaded.
    EXPECT_EQ (savedXml()->getNumChildElements(), 35);
}

TEST_F (StateTest, roundTripRestoresEveryValueExactly)
{
    moveEveryParameter();
    const auto expected = allValues();
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    FerrovexAudioProcessor second;
    second.setStateInformation (block.getData(), (int) block.getSize());

    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (second.parameterValues[(size_t) i]->load(), expected[(size_t) i]) << parameterIdFor (i);
}

TEST_F (StateTest, partialStateChangesOnlyWhatItHolds)
{
    moveEveryParameter();
    auto expected = allValues();

    // A state naming one parameter sets just that one; every other value stays where
    // moveEveryParameter put it.
    load (R"(<?xml version="1.0" encoding="UTF-8"?><Ferrovex_State><PARAM id="delay1_time" value="500"/></Ferrovex_State>)");

    expected[delay1_time] = 500.0f;
    EXPECT_EQ (allValues(), expected);
    // Saving still writes all 35 children after a partial load.
    EXPECT_EQ (savedXml()->getNumChildElements(), 35);
}

TEST_F (StateTest, childWithoutValueKeepsTheParameter)
{
    set ("delay2_feed", 12.3f);
    // A child with no value attribute is skipped, and 2.6 for mix_mode is snapped to the nearest
    // whole step, 3.
    load (R"(<Ferrovex_State><PARAM id="delay2_feed"/><PARAM id="mix_mode" value="2.6"/></Ferrovex_State>)");

    EXPECT_FLOAT_EQ (get (delay2_feed), 12.3f);
    EXPECT_FLOAT_EQ (get (mix_mode), 3.0f);

    // Children that name the same parameter apply in order; one without a value leaves
    // the parameter where the ones before it put it.
    load (R"(<Ferrovex_State><PARAM id="delay2_feed"/><PARAM id="delay2_feed"/>
               <PARAM id="delay1_time" value="500"/><PARAM id="delay1_time"/></Ferrovex_State>)");

    EXPECT_FLOAT_EQ (get (delay2_feed), 12.3f);
    EXPECT_FLOAT_EQ (get (delay1_time), 500.0f);
}

TEST_F (StateTest, valuesAreClampedSnappedAndNonNumbersReadAsZero)
{
    load (R"(<Ferrovex_State>
               <PARAM id="delay1_time" value="5000"/>
               <PARAM id="delay2_time" value="abc"/>
               <PARAM id="delay1_feed" value="33.33"/>
               <PARAM id="master_amp" value="-1000"/>
               <PARAM id="delay1_damp" value="nan"/>
               <PARAM id="env1_sens" value="1e400"/>
               <PARAM id="env2_sens" value="1e4000000000000"/>
               <PARAM id="env1_attack" value="1e-4000000000000"/>
               <PARAM id="lfo2_rate" value="1e0000000000001"/>
             </Ferrovex_State>)");

    // 5000 lies above the top of the range and is clamped to 2000.
    EXPECT_FLOAT_EQ (get (delay1_time), 2000.0f);
    // "abc" reads as 0, which lies below the range and is raised to its lowest value, 1.
    EXPECT_FLOAT_EQ (get (delay2_time), 1.0f);
    // 33.33 is snapped to 33.3, within the tolerance given.
    EXPECT_NEAR (get (delay1_feed), 33.3f, 1.0e-4f);
    EXPECT_FLOAT_EQ (get (master_amp), -36.0f);
    EXPECT_FLOAT_EQ (get (delay1_damp), 100.0f);
    // 1e400 overflows a double and the long exponent of env2_sens cannot be read in full; both end
    // at the top of the range, 24.
    EXPECT_FLOAT_EQ (get (env1_sens), 24.0f);
    EXPECT_FLOAT_EQ (get (env2_sens), 24.0f);
    // The tiny value reads as 0 and is raised to the lowest attack, 1.
    EXPECT_FLOAT_EQ (get (env1_attack), 1.0f);
    // An exponent of one written with many leading zeros still gives 10.
    EXPECT_FLOAT_EQ (get (lfo2_rate), 10.0f);
}

TEST_F (StateTest, unknownChildrenAreCarriedThroughAndIdsMatchWithCase)
{
    // The root tag is accepted in any case, but parameter ids must match exactly, so DELAY1_TIME
    // is not delay1_time.
    load (R"(<FERROVEX_STATE><PARAM id="DELAY1_TIME" value="700"/><PARAM id="future_knob" value="7"/></FERROVEX_STATE>)");

    // delay1_time keeps the 120 it had before the load.
    EXPECT_FLOAT_EQ (get (delay1_time), 120.0f);

    const auto xml = savedXml();
    EXPECT_EQ (xml->getTagName(), "Ferrovex_State");
    // The 35 own children plus the two unmatched ones, which are saved back unchanged.
    EXPECT_EQ (xml->getNumChildElements(), 37);

    auto* upper = xml->getChildByAttribute ("id", "DELAY1_TIME");
    auto* future = xml->getChildByAttribute ("id", "future_knob");
    ASSERT_NE (upper, nullptr);
    ASSERT_NE (future, nullptr);
    EXPECT_EQ (upper->getStringAttribute ("value"), "700");
    EXPECT_EQ (future->getStringAttribute ("value"), "7");
}

TEST_F (StateTest, unrecognisedBlocksChangeNothing)
{
    moveEveryParameter();
    const auto expected = allValues();
    const auto valid = blockFromText (R"(<Ferrovex_State><PARAM id="delay1_time" value="500"/></Ferrovex_State>)");

    // Overwrites bytes 4 to 7, the length field, lowest byte first on any machine.
    auto withLength = [&] (juce::uint32 length)
    {
        auto block = valid;
        static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return block;
    };
    auto withFirstByte = [&] (char c)
    {
        auto block = valid;
        static_cast<char*> (block.getData())[0] = c;
        return block;
    };

    struct Case { const char* what; juce::MemoryBlock block; };
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic", withFirstByte ('X') },
        { "zero length", withLength (0) },
        { "negative length", withLength (0x80000000u) },
        { "not xml", blockOfBytes ("not < xml") },
        { "another root", blockFromText (R"(<OtherPlugin><PARAM id="delay1_time" value="500"/></OtherPlugin>)") },
    };

    for (const auto& c : cases)
    {
        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (allValues(), expected) << c.what;
    }

    // A null pointer with a nonzero size must be ignored.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (allValues(), expected);
}

TEST_F (StateTest, lengthFieldLargerThanTheDataUsesWhatIsThere)
{
    auto block = blockFromText (R"(<Ferrovex_State><PARAM id="delay1_time" value="500"/></Ferrovex_State>)");
    // A length far past the end of the data; the loader reads only the bytes that are there and
    // still applies the value.
    static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian (0x7fffffffu);

    load (block);
    EXPECT_FLOAT_EQ (get (delay1_time), 500.0f);
}

TEST_F (StateTest, hostileTextNeverCrashesAndChangesNothingInvalid)
{
    moveEveryParameter();
    const auto expected = allValues();

    // Repeats the opening text 100000 times, building input nested far deeper than any state
    // holds.
    auto nested = [] (const std::string& level)
    {
        std::string text = R"(<Ferrovex_State><PARAM id="delay1_time" value="500"/>)";
        for (int i = 0; i < 100000; ++i)
            text += level;
        return text;
    };

    const std::string cases[] = {
        nested ("<Ferrovex_State>"),
        // Nesting that a count of '<' against "/>" in the bytes misses: closing marks in
        // text, attribute values and comments, and '<' in an overlong two-byte encoding,
        // which the framework's lenient decoder reads as '<'.
        nested ("<a>/>"),
        nested ("<a x=\"/>\">"),
        nested ("<a><!-- /> -->"),
        nested ("\xc0\xbc" "a>"),
        // The framework expands the entities a document type declaration defines without
        // any limit; this one refers to itself.
        std::string (R"(<!DOCTYPE Ferrovex_State [<!ENTITY e "&xe;">]>)"
                     R"(<Ferrovex_State><PARAM id="delay1_time" value="5&e;"/></Ferrovex_State>)"),
        // The framework's parser reads past the end of a text that ends inside a
        // hexadecimal character reference.
        std::string ("<Ferrovex_State><PARAM id=\"delay1_time\" value=\"500\"/>&#x3"),
        std::string ("<Ferrovex_State><PARAM id=\"delay1_time\" value=\"5\xff\xfe\"/></Ferrovex_State>"),
        std::string ("<Ferrovex_State><PARAM id=\"delay1_time\" value=\"500\"/>"),
        std::string ("<Ferrovex_State>\0<PARAM id=\"delay1_time\" value=\"500\"/></Ferrovex_State>", 72),
    };

    for (const auto& text : cases)
    {
        load (blockOfBytes (text));
        EXPECT_EQ (allValues(), expected);
    }

    // Seed 7 makes the run repeatable; about half of the blocks longer than four bytes get the
    // right number, so they reach the text checks.
    juce::Random random (7);
    for (int i = 0; i < 2000; ++i)
    {
        juce::MemoryBlock junk ((size_t) random.nextInt (200));
        random.fillBitsRandomly (junk.getData(), junk.getSize());
        if (junk.getSize() > 4 && random.nextBool())
            static_cast<juce::uint32*> (junk.getData())[0] = juce::ByteOrder::swapIfBigEndian (0x21324356u);
        load (junk);
    }
    // Checked once, after all 2000 loads.
    EXPECT_EQ (allValues(), expected);
}

// The check before the framework's parser follows plain XML in all its forms, and
// refuses what the parser reads more leniently than XML allows.
TEST_F (StateTest, precheckReadsPlainXmlAndRefusesWhatTheParserMishandles)
{
    auto withDelayTime = [] (const std::string& before, const std::string& after = {})
    {
        return before + R"(<PARAM id="delay1_time" value="500"/>)" + after;
    };
    auto nestedIn = [&] (int levels)
    {
        std::string opening, closing;
        for (int i = 0; i < levels; ++i)
        {
            opening += "<level>";
            closing += "</level>";
        }
        return withDelayTime ("<Ferrovex_State>", opening + closing + "</Ferrovex_State>");
    };

    // Each of these must load: byte-order mark, declaration, comments, processing instructions,
    // CDATA, predefined and numeric entities, attributes and whitespace.
    const std::string read[] = {
        "\xef\xbb\xbf" + withDelayTime (R"(<?xml version="1.0" encoding="UTF-8"?><Ferrovex_State>)", "</Ferrovex_State>"),
        withDelayTime ("<!-- <a><b> --><?tool <c> ?><Ferrovex_State><![CDATA[<d><e>]]>", "<x a='&amp;&lt;&gt;&quot;&apos;&#60;&#x3C;'/></Ferrovex_State >"),
        withDelayTime ("<Ferrovex_State\n  version = \"1\" >text &amp; more", "</Ferrovex_State>"),
        nestedIn (StateBlock::maximumElementDepth - 1),
    };

    const std::string refused[] = {
        nestedIn (StateBlock::maximumElementDepth),
        withDelayTime ("<Ferrovex_State>&unknown;", "</Ferrovex_State>"),
        withDelayTime ("<Ferrovex_State a=\"<\">", "</Ferrovex_State>"),
        withDelayTime ("<Ferrovex_State a=\"&#0;\">", "</Ferrovex_State>"),
        withDelayTime ("<Ferrovex_State a=\"&#x110000;\">", "</Ferrovex_State>"),
        withDelayTime ("<Ferrovex_State a=\"&#xD800;\">", "</Ferrovex_State>"),
        withDelayTime ("<Ferrovex_State a=\"&#x;\">", "</Ferrovex_State>"),
        withDelayTime ("<!DOCTYPE Ferrovex_State><Ferrovex_State>", "</Ferrovex_State>"),
        // The framework's parser reads a processing instruction followed by text inside
        // an element for ever.
        withDelayTime ("<Ferrovex_State><?tool?>text", "</Ferrovex_State>"),
        // A name with an overlong encoding in it ('r' in two bytes) would be saved back
        // cut short, as text that is not UTF-8.
        withDelayTime ("<Ferrovex_State><PAR\xc1\xb2/>", "</Ferrovex_State>"),
        // An attribute given twice (also as binary data) would be saved back differently.
        withDelayTime ("<Ferrovex_State><x value=\"1\" value=\"2\"/>", "</Ferrovex_State>"),
        withDelayTime ("<Ferrovex_State><x value=\"1\" base64:value=\"MQ==\"/>", "</Ferrovex_State>"),
        withDelayTime ("< Ferrovex_State>", "</Ferrovex_State>"),
    };

    for (const auto& text : read)
    {
        // Reset to 120 before each case, so a case that loads shows as 500 and a refused one as
        // 120.
        set ("delay1_time", 120.0f);
        load (blockOfBytes (text));
        EXPECT_FLOAT_EQ (get (delay1_time), 500.0f) << text;
    }

    for (const auto& text : refused)
    {
        set ("delay1_time", 120.0f);
        load (blockOfBytes (text));
        EXPECT_FLOAT_EQ (get (delay1_time), 120.0f) << text;
    }
}

TEST_F (StateTest, restoringStateLeavesThePresetName)
{
    // Restoring state touches only parameters; the preset name stays as it was.
    processor.currentPresetName = "Init";
    load (R"(<Ferrovex_State><PARAM id="delay1_time" value="500"/></Ferrovex_State>)");
    EXPECT_EQ (processor.currentPresetName, "Init");
}
