/*
 * Tests PresetParser in both directions. It writes a processor's parameter tree as a property-list
 * document: a lower-cased Categories array, then one key and a real or string value per tree
 * child. It also reads such documents back onto a copy of a base tree. A six-parameter list covers
 * each kind of value the format treats differently, and two catalogue tests run the full
 * FmParameterList through a write and read round trip. The fixture's read helper chains
 * documentFromText into valueTreeFromPreset, so any text that documentFromText refuses leaves
 * every base value in place. Other tests cover decoding bytes into text, refusing deep, huge or
 * dangerous XML, collecting extra keys, extracting categories and reading pack information.
 */
#include "ui/Preset/PresetParser.h"

#include "dsp/Common/Parameters/ParameterList.h"
#include "dsp/Common/ProcessBlock/Synths/ModulationHelper.h"
#include "instrument/dsp/FmParameterList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
// A few parameters of every kind the format treats differently: a plain number, a destination
// selector, a parameter stored as its display text, an on/off switch, an integer and a
// display-only value.
class SmallParameterList : public ParameterList
{
public:
    // Sized for the six entries added at indices 0 to 5 below.
    SmallParameterList() : ParameterList(6)
    {
        // The order of these entries gives their indices: None is 0, VibratoAmount 1 and Pitch 2.
        // The tests rely on Pitch being 2 and on Destination defaulting to 1.
        destinations.add("None", 0.0f, 0.0f);
        destinations.add("VibratoAmount", 1.0f, 1.0f);
        destinations.add("Pitch", 1.0f, 1.0f);
        // The three values 0, 1 and 2 carry the names Sine, Saw and Square. The tests show that a
        // StoredAsText parameter is written as its name, so 1 becomes "Saw", and that its name is
        // read back as its value.
        ParameterTemplate waveform({ 0.0f, 1.0f, 2.0f }, { NotSmoothed, StoredAsText }, nullptr);
        waveform.valueNames = { "Sine", "Saw", "Square" };

        add(0, "Volume", -60.0f, 12.0f, 0.0f, UnitDecibels, {});
        addTemplate(1, "Destination", ParameterTemplate(&destinations), 1.0f, 0);
        addTemplate(2, "Waveform", waveform, 0.0f, 0);
        add(3, "PolyMode", 0.0f, 1.0f, 1.0f, UnitOnOff, { NotSmoothed });
        // Peak is added with addUI and never appears among the DSP parameters. treeOf therefore
        // builds no child for it, the writer emits no key for it, and a Peak key in a document is
        // ignored.
        addUI(4, "Peak", 2);
        add(5, "Coarse", 0.0f, 48.0f, 1.0f, UnitInteger, {});
    }

    // Favourites play no part in the parser tests, so the override returns an empty list.
    std::vector<int64_t> getFavourites() override { return {}; }

    // This is a member rather than a local because the Destination template is handed its address.
    ModulationDestinationGroup destinations;
};

// The parameter tree as the processor holds it: one "PARAM" child per DSP parameter.
juce::ValueTree treeOf(ParameterList& parameters)
{
    // Every child is built from its parameter's defaultValue, in getDSPParameters order. For
    // SmallParameterList that gives Volume 0, Destination 1, Waveform 0, PolyMode 1 and Coarse 1.
    juce::ValueTree tree("Parameters");
    for (const Parameter* p : parameters.getDSPParameters())
        tree.appendChild(juce::ValueTree("PARAM", { { "id", juce::String(p->name) }, { "value", p->defaultValue } }),
                         nullptr);
    return tree;
}

float valueIn(const juce::ValueTree& tree, const char* name)
{
    // The lookup goes by the "id" property, matching the layout that treeOf builds.
    return (float) tree.getChildWithProperty("id", name)["value"];
}

juce::String plist(const juce::String& dictBody)
{
    // Wraps a dictionary body in an XML declaration, a version 1.0 plist root and a single dict.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + dictBody + "</dict></plist>";
}

class PresetParserTest : public ::testing::Test
{
protected:
    PresetParser::PresetData read(const juce::String& text)
    {
        // A refused text gives a null document, which is passed on to valueTreeFromPreset
        // unchanged.
        const auto document = PresetParser::documentFromText(text);
        return parser.valueTreeFromPreset(base, document.get(), &parameters);
    }

    std::vector<juce::String> categoriesOf(const juce::String& text)
    {
        const auto document = PresetParser::documentFromText(text);
        return parser.categoriesFromPreset(document.get());
    }

    SmallParameterList parameters;
    // This is declared after parameters, so the list is already constructed when treeOf walks it.
    juce::ValueTree base = treeOf(parameters);
    PresetParser parser;
};
} // namespace

TEST_F(PresetParserTest, WritesCategoriesFirstThenOneValuePerTreeChildInTreeOrder)
{
    juce::ValueTree state = base.createCopy();
    // Each changed value differs from its default, so the expected output proves it came from this
    // state and not from the parameter list.
    state.getChildWithProperty("id", "Volume").setProperty("value", -6.0f, nullptr);
    // A fractional selector value of 2.7 lands on index 2 and is written as the name "Pitch".
    state.getChildWithProperty("id", "Destination").setProperty("value", 2.7f, nullptr);
    state.getChildWithProperty("id", "Waveform").setProperty("value", 1.0f, nullptr);
    state.getChildWithProperty("id", "Coarse").setProperty("value", 12.0f, nullptr);
    // No parameter is named Orphan, yet it is still written as a real, in its place after the
    // other tree children.
    state.appendChild(juce::ValueTree("PARAM", { { "id", "Orphan" }, { "value", 0.5f } }), nullptr);

    // The mixed-case categories come out lower-cased ("Keys" becomes "keys") ahead of every
    // parameter key.
    const std::unique_ptr<juce::XmlElement> root { parser.presetFromValueTree(state, &parameters, { "Keys", "pads" }) };
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "plist");
    EXPECT_EQ(root->getStringAttribute("version"), "1.0");
    ASSERT_EQ(root->getNumChildElements(), 1);
    const juce::XmlElement* dict = root->getFirstChildElement();
    EXPECT_EQ(dict->getTagName(), "dict");

    // Tag and text of every element of the dictionary, the array's strings included.
    std::vector<std::pair<juce::String, juce::String>> elements;
    for (const juce::XmlElement* e : dict->getChildIterator())
    {
        // An array records empty text of its own, and its strings follow straight after it as
        // "array/string" entries.
        elements.emplace_back(e->getTagName(), e->getTagName() == "array" ? juce::String() : e->getAllSubText());
        if (e->getTagName() == "array")
            for (const juce::XmlElement* s : e->getChildIterator())
                elements.emplace_back("array/" + s->getTagName(), s->getAllSubText());
    }
    const std::vector<std::pair<juce::String, juce::String>> expected {
        { "key", "Categories" }, { "array", "" },    { "array/string", "keys" }, { "array/string", "pads" },
        { "key", "Volume" },     { "real", "-6" },   { "key", "Destination" },   { "string", "Pitch" },
        { "key", "Waveform" },   { "string", "Saw" }, { "key", "PolyMode" },     { "real", "1" },
        { "key", "Coarse" },     { "real", "12" },   { "key", "Orphan" },        { "real", "0.5" },
    };
    EXPECT_EQ(elements, expected);
}

TEST_F(PresetParserTest, NoCategoriesWritesNoCategoriesKey)
{
    const std::unique_ptr<juce::XmlElement> root { parser.presetFromValueTree(base, &parameters, {}) };
    // With no categories, the dictionary's first child is the key of the first tree child, Volume.
    EXPECT_EQ(root->getFirstChildElement()->getFirstChildElement()->getAllSubText(), "Volume");
}

// The cases pin down six significant digits and an exponent for very small or large magnitudes.
// For example, 123456.7 rounds to "123457", 1e6 becomes "1e+06" and 1/3 becomes "0.333333".
TEST_F(PresetParserTest, RealsHaveSixSignificantDigits)
{
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        { 0.0f, "0" },           { 1.0f, "1" },        { 0.5f, "0.5" },         { 250.0f, "250" },
        { 0.00001f, "1e-05" },   { 1.0e6f, "1e+06" },  { 1.0f / 3.0f, "0.333333" }, { -12.00583f, "-12.0058" },
        { 6012.1602f, "6012.16" }, { 123456.7f, "123457" },
    };
    for (const auto& c : cases)
    {
        juce::ValueTree state("Parameters");
        // The state holds only a Volume child, so the dictionary is exactly one key and one value.
        state.appendChild(juce::ValueTree("PARAM", { { "id", "Volume" }, { "value", c.value } }), nullptr);
        const std::unique_ptr<juce::XmlElement> root { parser.presetFromValueTree(state, &parameters, {}) };
        // Child 0 is the Volume key, so child 1 is its value.
        const juce::XmlElement* value = root->getFirstChildElement()->getChildElement(1);
        EXPECT_EQ(value->getTagName(), "real");
        EXPECT_EQ(value->getAllSubText(), c.text) << c.value;
    }
}

TEST_F(PresetParserTest, ReadsOnTopOfTheBaseTree)
{
    const float volume = 0.0f, destination = 1.0f, waveform = 0.0f, poly = 1.0f, coarse = 1.0f; // the defaults
    const struct
    {
        const char* what;
        juce::String text;
        std::map<const char*, float> expected; // parameters not named keep their defaults
    } cases[] = {
        { "any key order, a document type, integers",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict>"
          "<key>PolyMode</key><real>0</real><key>Coarse</key><integer>24</integer>"
          "<key>Categories</key><array><string>bass</string></array><key>Volume</key><real>-12.5</real>"
          "</dict></plist>",
          { { "PolyMode", 0.0f }, { "Coarse", 24.0f }, { "Volume", -12.5f } } },
        { "a destination by its name",
          plist("<key>Destination</key><string>Pitch</string>"), { { "Destination", 2.0f } } },
        { "a destination stored as its index", plist("<key>Destination</key><real>2</real>"),
          { { "Destination", 2.0f } } },
        { "an unknown destination keeps the base value", plist("<key>Destination</key><string>Nowhere</string>"),
          { { "Destination", destination } } },
        { "a text-stored value by its display text", plist("<key>Waveform</key><string>Square</string>"),
          { { "Waveform", 2.0f } } },
        { "an unknown display text reads as 0",
          plist("<key>Waveform</key><string>Noise</string><key>Coarse</key><real>3</real>"),
          { { "Waveform", 0.0f }, { "Coarse", 3.0f } } },
        { "unknown keys and display-only keys are ignored",
          plist("<key>Peak</key><real>0.7</real><key>Nonsense</key><real>5</real><key>Coarse</key><real>7</real>"),
          { { "Coarse", 7.0f } } },
        { "a value before any key pairs with the empty key", plist("<real>9</real><key>Coarse</key><real>2</real>"),
          { { "Coarse", 2.0f } } },
        { "only categories: all defaults", plist("<key>Categories</key><array><string>keys</string></array>"), {} },
        { "a string for a numeric parameter changes nothing", plist("<key>Volume</key><string>-3</string>"), {} },
        { "other value elements change nothing",
          plist("<key>PolyMode</key><false/><key>Volume</key><dict/><key>Coarse</key><data>AAAA</data>"), {} },
        { "a key without text, a value without text",
          plist("<key/><real>4</real><key>Coarse</key><real/><key>Volume</key><real> -3 </real>"),
          { { "Volume", -3.0f } } },
        { "values that are no finite numbers keep the base value",
          plist("<key>Volume</key><real>nan</real><key>Coarse</key><real>inf</real>"
                "<key>PolyMode</key><real>zero</real><key>Waveform</key><real>1e999</real>"),
          {} },
        { "numbers out of range are brought into range",
          plist("<key>Volume</key><real>1e30</real><key>Coarse</key><real>-7</real>"),
          { { "Volume", 12.0f }, { "Coarse", 0.0f } } },
        { "not XML", "this is no preset", {} },
        { "truncated inside a value", plist("<key>Volume</key><real>-3</real><key>Coarse</key><real>5</real>")
                                          .dropLastCharacters(23), {} },
        { "truncated in the closing tags keeps what is complete",
          plist("<key>Volume</key><real>-3</real><key>Coarse</key><real>5</real>").dropLastCharacters(10),
          { { "Volume", -3.0f }, { "Coarse", 5.0f } } },
        { "a root without children", "<plist version=\"1.0\"/>", {} },
        { "the first child is taken as the dictionary whatever its tag",
          "<plist><array><key>Coarse</key><real>6</real></array></plist>", { { "Coarse", 6.0f } } },
        { "empty", "", {} },
    };

    for (const auto& c : cases)
    {
        // Each case starts from the defaults, and only the parameters it names are overridden with
        // their expected values.
        const PresetParser::PresetData data = read(c.text);
        std::map<const char*, float> expected { { "Volume", volume },     { "Destination", destination },
                                                { "Waveform", waveform }, { "PolyMode", poly },
                                                { "Coarse", coarse } };
        for (const auto& [name, value] : c.expected)
            expected[name] = value;
        for (const auto& [name, value] : expected)
            EXPECT_EQ(valueIn(data.tree, name), value) << c.what << ": " << name;
        // The child count never changes, so unknown keys never add children to the copy.
        EXPECT_EQ(data.tree.getNumChildren(), base.getNumChildren()) << c.what;
        // The fixture's parser was built with no extra keys, so nothing is ever collected.
        EXPECT_TRUE(data.extras.empty()) << c.what;
    }
    // Reading works on a copy, so the fixture's base must still hold the Coarse default after
    // every case.
    EXPECT_EQ(valueIn(base, "Coarse"), coarse) << "the base tree itself is never changed";
}

TEST_F(PresetParserTest, DeeplyNestedOrHugeDocumentsAreNotParsed)
{
    // 200000 nested opening tags test the depth limit. The second text adds 1<<20 spaces (1 MiB)
    // to an otherwise valid preset to test the size limit.
    const juce::String nested = juce::String::repeatedString("<a>", 200000);
    const juce::String huge = plist("<key>Coarse</key><real>5</real>") + juce::String::repeatedString(" ", 1 << 20);

    for (const juce::String& text : { nested, huge })
    {
        EXPECT_EQ(PresetParser::documentFromText(text), nullptr);
        // A refused document still yields a tree, and every value in it is the base value, here
        // Coarse 1.
        EXPECT_EQ(valueIn(read(text).tree, "Coarse"), 1.0f);
    }
    // Three hundred key and value pairs at one level are accepted, so the limits concern depth and
    // size, not the number of elements.
    juce::String wide = "<plist><dict>";
    for (int i = 0; i < 300; ++i)
        wide << "<key>Coarse</key><real>5</real>";
    EXPECT_NE(PresetParser::documentFromText(wide + "</dict></plist>"), nullptr);
}

TEST_F(PresetParserTest, DocumentsThatWouldHangOrCrashTheXmlReaderAreNotParsed)
{
    const struct
    {
        const char* what;
        juce::String text;
    } refused[] = {
        // The framework's reader rolls back before such an instruction inside text, forever.
        { "a processing instruction inside a key",
          plist("<key>Volum<?xml version=\"1.0\"?>>PitchBend</key><key>Coarse</key><real>5</real>") },
        { "a second declaration after the first", plist("") + "<?xml version=\"1.0\"?>" },
        // Entities expand recursively: one that names itself overflows the stack.
        { "a self-referencing entity",
          "<!DOCTYPE plist [<!ENTITY a \"&&a;\">]><plist><dict><key>&a;</key><real>5</real></dict></plist>" },
        // A character reference running into the end of the text makes the reader step past it.
        { "a text ending inside a character reference",
          "<plist version=\"1.0\"><dict><key>Coarse</key><real>5</real><key>Note</key><string>x&#xac" },
        { "an unknown entity that reads as markup with a reference cut short",
          "<plist><dict><key>Coarse</key><real>5</real><key>x</key><string>&<r a=\"&#x;</string></dict></plist>" },
        { "a bare ampersand", plist("<key>Coarse</key><real>5</real><key>x</key><string>A & B</string>") },
        { "any entity declaration, in any case",
          "<!DOCTYPE plist [<!entity c \"Coarse\">]><plist><dict><key>&c;</key><real>5</real></dict></plist>" },
    };
    for (const auto& c : refused)
    {
        EXPECT_EQ(PresetParser::documentFromText(c.text), nullptr) << c.what;
        // Refusal happens before any reading, so even the Coarse value that sits ahead of the bad
        // part stays at 1.
        EXPECT_EQ(valueIn(read(c.text).tree, "Coarse"), 1.0f) << c.what;
    }

    // Accepted in turn are whitespace before the declaration, a comment inside the dictionary, and
    // the standard character references, upper-case &AMP; included. In each case Coarse reads 5.
    const juce::String accepted[] = {
        "\n  <?xml version=\"1.0\" encoding=\"UTF-8\"?><plist><dict><key>Coarse</key><real>5</real></dict></plist>",
        "<plist><dict><!-- a comment --><key>Coarse</key><real>5</real></dict></plist>",
        "<plist><dict><key>Coarse</key><real>5</real><key>Note</key><string>&lt;?&AMP;&#x41;&#66;&quot;&apos;&gt;"
        "</string></dict></plist>",
    };
    for (const juce::String& text : accepted)
        EXPECT_EQ(valueIn(read(text).tree, "Coarse"), 5.0f) << text;
}

TEST_F(PresetParserTest, BytesAreTextUpToTheFirstZeroAndOnlyWhenValidUtf8)
{
    const char withZero[] = "<plist/>\0garbage";
    // sizeof counts the whole array with its terminator, yet the text stops at the first zero
    // byte.
    EXPECT_EQ(PresetParser::textFromBytes(withZero, sizeof(withZero)), "<plist/>");
    const char broken[] = { '<', 'a', '>', (char) 0xe2, (char) 0x82 };
    // The bytes end partway through a multi-byte UTF-8 sequence, so the whole text is rejected as
    // empty rather than cut short.
    EXPECT_EQ(PresetParser::textFromBytes(broken, sizeof(broken)), "");
    EXPECT_EQ(PresetParser::textFromBytes("", 0), "");
    const juce::String accented = juce::String::fromUTF8("<key>Caf\xc3\xa9</key>");
    // Valid multi-byte UTF-8 passes through unchanged.
    EXPECT_EQ(PresetParser::textFromBytes(accented.toRawUTF8(), accented.getNumBytesAsUTF8()), accented);
}

TEST_F(PresetParserTest, ExtraKeysCollectTheirStrings)
{
    // Coarse is both an extra key and a parameter here.
    PresetParser withExtras({ "Author", "Coarse" });
    const auto document =
        PresetParser::documentFromText(plist("<key>Author</key><string>Someone</string><key>Coarse</key>"
                                             "<string>12</string><key>Author</key><string/>"));
    const PresetParser::PresetData data = withExtras.valueTreeFromPreset(base, document.get(), &parameters);
    // The later, empty Author string leaves "Someone" in place, and Coarse's string is collected
    // as an extra.
    EXPECT_EQ(data.extras, (std::map<juce::String, juce::String> { { "Author", "Someone" }, { "Coarse", "12" } }));
    // A string does not set a numeric parameter, so Coarse keeps its base value of 1.
    EXPECT_EQ(valueIn(data.tree, "Coarse"), 1.0f);
}

TEST_F(PresetParserTest, CategoriesAreTheFirstCategoriesArrayInLowerCase)
{
    const struct
    {
        const char* what;
        juce::String text;
        std::vector<juce::String> expected;
    } cases[] = {
        { "lower-cased, in order, empty strings dropped",
          plist("<key>Categories</key><array><string>Keys</string><string/><string>PADS</string></array>"),
          { "keys", "pads" } },
        { "an array under another key is not it",
          plist("<key>Other</key><array><string>x</string></array><key>Categories</key>"
                "<array><string>lead</string></array><key>Categories</key><array><string>bass</string></array>"),
          { "lead" } },
        { "keys in alphabetical order with values around",
          plist("<key>Algorithm</key><real>3</real><key>Categories</key><array><string>mpe</string></array>"
                "<key>Volume</key><real>0</real>"),
          { "mpe" } },
        { "none", plist("<key>Coarse</key><real>2</real>"), {} },
        { "not XML", "{}", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(categoriesOf(c.text), c.expected) << c.what;
    // A null document gives no categories.
    EXPECT_TRUE(parser.categoriesFromPreset(nullptr).empty());
}

TEST_F(PresetParserTest, PackInformation)
{
    // The full case holds every key the pack reader uses, plus one key it ignores.
    const juce::String full = plist("<key>KrelixPack</key><false/><key>PackName</key><string>Bank A</string>"
                                    "<key>PackDescription_desktop</key><string>For the desktop</string>"
                                    "<key>PackDescription</key><string>Short</string>"
                                    "<key>WebURL</key><string>https://example.com/bank-a</string>"
                                    "<key>Ignored</key><string>x</string>");
    const struct
    {
        const char* what;
        juce::String text;
        bool maker;
        const char* name;
        const char* description;
        const char* link;
    } cases[] = {
        { "every key, desktop description first", full, true, "Bank A", "For the desktop", "https://example.com/bank-a" },
        { "desktop description after the plain one",
          plist("<key>PackDescription</key><string>Short</string>"
                "<key>PackDescription_desktop</key><string>Long</string>"),
          false, "", "Long", "" },
        { "no pack name leaves the name empty", plist("<key>PackDescription</key><string>Only</string>"), false, "",
          "Only", "" },
        { "not XML", "packInfo", false, "", "", "" },
        { "a root without children", "<plist/>", false, "", "", "" },
    };
    for (const auto& c : cases)
    {
        const auto document = PresetParser::documentFromText(c.text);
        const PackInfo info = parser.packInfoFromPlist(document.get());
        // The kind is Pack in every case, even for text that is not XML.
        EXPECT_EQ(info.kind, PackInfo::Pack) << c.what;
        EXPECT_EQ(info.isMakerPack, c.maker) << c.what;
        EXPECT_EQ(info.name, c.name) << c.what;
        EXPECT_EQ(info.description, c.description) << c.what;
        // The link is compared in its plain form, via toString(false).
        EXPECT_EQ(info.webLink.toString(false), c.link) << c.what;
    }
    // A null document gives an empty name.
    EXPECT_EQ(parser.packInfoFromPlist(nullptr).name, "");
}

TEST(PresetParserCatalogue, ADefaultPresetHoldsEveryHostParameterWithSelectorsAsNames)
{
    FmParameterList parameters;
    PresetParser parser;
    // The tree holds only the catalogue's defaults, and no categories are passed, so no Categories
    // key or array is written.
    const std::unique_ptr<juce::XmlElement> root { parser.presetFromValueTree(treeOf(parameters), &parameters, {}) };
    const juce::XmlElement* dict = root->getFirstChildElement();

    int keys = 0, strings = 0, reals = 0;
    size_t position = 0;
    for (const juce::XmlElement* e : dict->getChildIterator())
    {
        if (e->getTagName() == "key")
        {
            ++keys;
            ASSERT_LT(position, parameters.getDSPParameters().size());
            // The keys follow getDSPParameters order exactly, one per DSP parameter.
            EXPECT_EQ(e->getAllSubText(), juce::String(parameters.getDSPParameters()[position++]->name));
        }
        strings += e->getTagName() == "string";
        reals += e->getTagName() == "real";
    }
    // The 178 keys match the 178 host parameters checked in the layout tests. 14 strings plus 164
    // reals give one value per key.
    EXPECT_EQ(keys, 178);
    EXPECT_EQ(strings, 14);
    EXPECT_EQ(reals, 164);

    const juce::String text = root->toString(juce::XmlElement::TextFormat().singleLine());
    // A destination selector's default is written as the destination's name, not its index.
    EXPECT_TRUE(text.contains("<key>ModWheelDestination1</key><string>VibratoAmount</string>"));
}

TEST(PresetParserCatalogue, EveryParameterReadsBackWhatWasWritten)
{
    FmParameterList parameters;
    PresetParser parser;
    const juce::ValueTree defaults = treeOf(parameters);

    // A value other than the default for every parameter: whole values for integer, on/off and
    // list parameters, a six-digit value elsewhere (what the format keeps).
    juce::ValueTree state = defaults.createCopy();
    std::map<std::string, float> written;
    for (const Parameter* p : parameters.getDSPParameters())
    {
        float value = 0.0f;
        if (p->unit == UnitOnOff)
            value = p->defaultValue != 0.0f ? 0.0f : 1.0f;
        else if (p->unit == UnitInteger)
            value = std::trunc(p->defaultValue) == std::trunc(p->maximum) ? std::trunc(p->minimum) : std::trunc(p->maximum);
        else
            value = juce::String(p->minimum + 0.37f * (p->maximum - p->minimum)).getFloatValue();
        // Every written value must differ from its default, so a key that is silently skipped on
        // reading fails the check below.
        ASSERT_NE(value, p->defaultValue) << p->name;
        written[p->name] = value;
        state.getChildWithProperty("id", juce::String(p->name)).setProperty("value", value, nullptr);
    }

    const std::unique_ptr<juce::XmlElement> root { parser.presetFromValueTree(state, &parameters, { "lead" }) };
    // The document is turned into text and parsed again, so the test covers the full text path and
    // not just the XmlElement.
    const auto document = PresetParser::documentFromText(root->toString());
    const PresetParser::PresetData data = parser.valueTreeFromPreset(defaults, document.get(), &parameters);
    for (const Parameter* p : parameters.getDSPParameters())
        EXPECT_EQ(valueIn(data.tree, p->name.c_str()), written[p->name]) << p->name;
    // The one category survives the same round trip.
    EXPECT_EQ(parser.categoriesFromPreset(document.get()), (std::vector<juce::String> { "lead" }));
}
