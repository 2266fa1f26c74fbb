/*
 * Turns preset property-list files into a parameter value tree and back, and reads pack details
 * and category lists from the same format. Each reader takes a document from documentFromFile or
 * documentFromText, which refuse oversized text, entity declarations, late processing
 * instructions, malformed references and too many opening tags before the framework parses
 * anything. The readers walk the first child of the root as a run of key elements, each followed
 * by a value element, remembering the last key text and acting on the value after it. Writing
 * builds the same key-then-value layout, choosing a string or a real for each parameter from the
 * DSP parameter list.
 */
#include "ui/Preset/PresetParser.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "dsp/Common/Parameters/ParameterList.h"
#include "dsp/Common/ProcessBlock/Synths/ModulationHelper.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
const juce::Identifier idProperty("id");
const juce::Identifier valueProperty("value");
// Used both when writing and when reading, so a written category list reads back under the same
// key.
const char* const categoriesKey = "Categories";

// The dictionary: the root's first child, whatever its tag.
const juce::XmlElement* dictionaryOf(const juce::XmlElement* root)
{
    // A null root and a root with no children both give null, which every reader treats as an
    // empty document and answers with its defaults.
    return root != nullptr ? root->getFirstChildElement() : nullptr;
}

bool isTag(const juce::XmlElement& element, const char* tag)
{
    return element.getTagName() == tag;
}

Parameter* findDSPParameter(ParameterList* parameters, const juce::String& name)
{
    if (parameters == nullptr)
        return nullptr;
    // Converted once so each comparison is against the parameters' std::string names; the first
    // parameter with a matching name wins.
    const std::string key = name.toStdString();
    for (Parameter* parameter : parameters->getDSPParameters())
        if (parameter->name == key)
            return parameter;
    return nullptr;
}

// What follows a '&': a predefined entity or a numeric character reference, closed by ';'.
bool isWellFormedReference(juce::CharPointer_UTF8 p)
{
    // Each name includes its ';' and is compared without case, so "&AMP;" passes as well as
    // "&amp;".
    for (const char* name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        if (p.compareIgnoreCaseUpTo(juce::CharPointer_ASCII(name), (int) std::strlen(name)) == 0)
            return true;
    // Anything after '&' other than a predefined entity or '#' is refused.
    if (*p != '#')
        return false;
    ++p;
    const bool hex = *p == 'x' || *p == 'X';
    if (hex)
        ++p;
    int digits = 0;
    // Counts digits up to the first ';' or the end of the text. "&#;" and "&#x;" have no digits,
    // and text that ends before a ';' fails the final check.
    for (; !p.isEmpty() && *p != ';'; ++p, ++digits)
        if (hex ? juce::CharacterFunctions::getHexDigitValue(*p) < 0 : !juce::CharacterFunctions::isDigit(*p))
            return false;
    return digits > 0 && *p == ';';
}

// The index a stored value selects, kept inside count entries whatever the value is.
size_t truncatedIndex(float value, size_t count)
{
    // !(value > 0) also catches NaN, so NaN, zero and negatives all select entry 0.
    if (count == 0 || !(value > 0.0f))
        return 0;
    // Compared as a float before the cast, so huge values never overflow size_t. Example: with 5
    // entries, 2.7 gives 2 and 9 gives 4.
    if (value >= (float) (count - 1))
        return count - 1;
    return (size_t) value;
}

void addKeyAndValue(juce::XmlElement& dict, const juce::String& key, const char* valueTag, const juce::String& text)
{
    // The key and its value go in as adjacent siblings, because the readers pair each value with
    // the key just before it.
    dict.createNewChildElement("key")->addTextElement(key);
    dict.createNewChildElement(valueTag)->addTextElement(text);
}
} // namespace

bool PresetParser::parseNumber(const juce::String& text, double& result)
{
    // from_chars refuses a leading '+', so one is skipped here, and the whole trimmed text must be
    // consumed. Example: " 1.5 " gives 1.5, "1.5x" stops early and fails, "1e999" is out of range,
    // and "nan" parses but is not finite.
    const std::string s = text.trim().toStdString();
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    const auto [end, error] = std::from_chars(first, last, result);
    return error == std::errc() && end == last && std::isfinite(result);
}

PresetParser::PresetParser() = default;

// String values under these keys are collected into PresetData::extras when a preset is read.
PresetParser::PresetParser(std::vector<juce::String> keys) : extraKeys(std::move(keys)) {}

PresetParser::~PresetParser() = default;

PresetParser::PresetData PresetParser::valueTreeFromPreset(juce::ValueTree base, juce::XmlDocument* document,
                                                           ParameterList* parameters)
{
    // Works on a copy, so the caller's base is untouched. Every key the document lacks or cannot
    // express keeps the base's value.
    PresetData data { base.createCopy(), {} };
    if (document == nullptr)
        return data;
    const std::unique_ptr<juce::XmlElement> root = document->getDocumentElement();
    const juce::XmlElement* dict = dictionaryOf(root.get());
    if (dict == nullptr)
        return data;

    // The first tree child and the first DSP parameter of each name, found once per read.
    struct Target
    {
        juce::ValueTree child;
        const Parameter* parameter = nullptr;
    };
    // Keyed by each child's id. emplace keeps the first child when ids repeat, and only the first
    // DSP parameter of a name is attached, so later duplicates never receive values.
    std::map<juce::String, Target> targets;
    for (const juce::ValueTree& child : data.tree)
        targets.emplace(child[idProperty].toString(), Target { child, nullptr });
    if (parameters != nullptr)
        for (const Parameter* parameter : parameters->getDSPParameters())
        {
            const auto found = targets.find(juce::String(parameter->name));
            if (found != targets.end() && found->second.parameter == nullptr)
                found->second.parameter = parameter;
        }

    // Keys are not cleared after use, so two value elements in a row both apply to the same key.
    juce::String key;
    for (const juce::XmlElement* element : dict->getChildIterator())
    {
        if (isTag(*element, "key"))
        {
            key = element->getAllSubText();
        }
        else if (isTag(*element, "real") || isTag(*element, "integer"))
        {
            // Numbers apply to any child with that id, even one with no DSP parameter. Unreadable
            // text leaves the base value.
            const auto target = targets.find(key);
            double number = 0.0;
            if (target == targets.end() || !parseNumber(element->getAllSubText(), number))
                continue;
            // Out-of-range values are brought into range here rather than left to whoever
            // applies the tree.
            if (const Parameter* parameter = target->second.parameter)
                number = juce::jlimit((double) parameter->minimum, (double) parameter->maximum, number);
            // Stored as a double with no undo manager, so reading a preset records no undo steps.
            target->second.child.setProperty(valueProperty, number, nullptr);
        }
        else if (isTag(*element, "string"))
        {
            // Empty strings are skipped before anything else, so they neither become extras nor
            // change a value.
            const juce::String text = element->getAllSubText();
            if (text.isEmpty())
                continue;
            // Extras are captured whether or not the key names a parameter; a later string under
            // the same key overwrites the earlier one.
            for (const juce::String& extraKey : extraKeys)
                if (extraKey == key)
                    data.extras[extraKey] = text;

            const auto target = targets.find(key);
            // Text can only be turned back into a number by a DSP parameter, so ids without one
            // ignore strings.
            if (target == targets.end() || target->second.parameter == nullptr)
                continue;
            const Parameter* parameter = target->second.parameter;
            juce::ValueTree child = target->second.child;
            if (parameter->destinationGroup != nullptr)
            {
                const std::string name = text.toStdString();
                const std::vector<ModulationDestination>& destinations = parameter->destinationGroup->destinations;
                // A destination name becomes its index, and a name missing from the group leaves
                // the value unchanged. Example: with destinations A, B and C, the text "B" stores
                // 1.
                for (size_t i = 0; i < destinations.size(); ++i)
                    if (destinations[i].name == name)
                    {
                        child.setProperty(valueProperty, (int) i, nullptr);
                        break;
                    }
            }
            else if (parameter->hasFlag(StoredAsText))
            {
                // The parameter converts its own text, and the result is truncated toward zero so
                // the stored value is whole: 2.9 becomes 2, -1.5 becomes -1.
                const float value = std::trunc(parameter->stringToIntValue(text.toStdString()));
                child.setProperty(valueProperty, (double) value, nullptr);
            }
        }
    }
    return data;
}

juce::XmlElement* PresetParser::presetFromValueTree(juce::ValueTree state, ParameterList* parameters,
                                                    std::vector<juce::String> categories)
{
    // The caller owns the returned element.
    auto* plist = new juce::XmlElement("plist");
    plist->setAttribute("version", "1.0");
    juce::XmlElement* dict = plist->createNewChildElement("dict");

    // Categories come first and are lowercased. Without categories the key is left out altogether,
    // and reading then gives an empty list.
    if (!categories.empty())
    {
        dict->createNewChildElement("key")->addTextElement(categoriesKey);
        juce::XmlElement* array = dict->createNewChildElement("array");
        for (const juce::String& category : categories)
            array->createNewChildElement("string")->addTextElement(category.toLowerCase());
    }
    // Lets a derived parser add its own key-value pairs ahead of the parameter values; the base
    // adds none.
    addExtraElementsToPreset(dict);

    for (const juce::ValueTree& child : state)
    {
        const juce::String name = child[idProperty].toString();
        // Narrowed to float, so the written text carries float precision.
        const float value = (float) child[valueProperty];
        const Parameter* parameter = findDSPParameter(parameters, name);
        // A destination parameter writes the name of the entry its value selects, so an
        // out-of-range value writes the first or last name. An empty group falls through to the
        // checks below.
        if (parameter != nullptr && parameter->destinationGroup != nullptr
            && parameter->destinationGroup->size() > 0)
        {
            const auto& destinations = parameter->destinationGroup->destinations;
            addKeyAndValue(*dict, name, "string", destinations[truncatedIndex(value, destinations.size())].name);
        }
        else if (parameter != nullptr && parameter->hasFlag(StoredAsText))
        {
            // Truncated as on reading, so the text written and the value read back agree.
            addKeyAndValue(*dict, name, "string", parameter->stringFromValue(std::trunc(value)));
        }
        else
        {
            // Every other case, including ids with no DSP parameter, is written as a real number.
            addKeyAndValue(*dict, name, "real", juce::String(value));
        }
    }
    return plist;
}

// Base hook: adds nothing.
void PresetParser::addExtraElementsToPreset(juce::XmlElement*) {}

PackInfo PresetParser::packInfoFromPlist(juce::XmlDocument* document)
{
    // kind is set before anything is read, so a null or empty document still gives a pack with
    // default fields.
    PackInfo info;
    info.kind = PackInfo::Pack;
    if (document == nullptr)
        return info;
    const std::unique_ptr<juce::XmlElement> root = document->getDocumentElement();
    const juce::XmlElement* dict = dictionaryOf(root.get());
    if (dict == nullptr)
        return info;

    juce::String key;
    // Once a desktop description is seen, later general descriptions are ignored, and a desktop
    // one replaces any general one, whichever came first.
    bool hasDesktopDescription = false;
    for (const juce::XmlElement* element : dict->getChildIterator())
    {
        if (isTag(*element, "key"))
        {
            key = element->getAllSubText();
            // The marker key alone sets the flag, whatever value follows it.
            if (key == "KrelixPack")
                info.isMakerPack = true;
        }
        else if (isTag(*element, "string"))
        {
            // Only string elements are read; a repeated key keeps its last value.
            const juce::String text = element->getAllSubText();
            if (key == "PackName")
                info.name = text;
            else if (key == "PackDescription" && !hasDesktopDescription)
                info.description = text;
            else if (key == "PackDescription_desktop")
            {
                info.description = text;
                hasDesktopDescription = true;
            }
            else if (key == "WebURL")
                info.webLink = juce::URL(text);
        }
    }
    return info;
}

// Base hook: adds no state.
void PresetParser::getExtraStateInformation(juce::ValueTree*) {}

// Base hook: reads no state.
void PresetParser::setExtraStateInformation(juce::XmlElement*) {}

std::vector<juce::String> PresetParser::categoriesFromPreset(juce::XmlDocument* document)
{
    std::vector<juce::String> categories;
    if (document == nullptr)
        return categories;
    const std::unique_ptr<juce::XmlElement> root = document->getDocumentElement();
    const juce::XmlElement* dict = dictionaryOf(root.get());
    if (dict == nullptr)
        return categories;

    juce::String key;
    for (const juce::XmlElement* element : dict->getChildIterator())
    {
        if (isTag(*element, "key"))
        {
            key = element->getAllSubText();
        }
        else if (isTag(*element, "array") && key == categoriesKey)
        {
            // Only the first array under the categories key is read. Entries of any tag count, and
            // empty ones are dropped.
            for (const juce::XmlElement* entry : element->getChildIterator())
            {
                const juce::String text = entry->getAllSubText();
                if (text.isNotEmpty())
                    categories.push_back(text.toLowerCase());
            }
            // Later arrays are never looked at, even under the same key.
            break;
        }
    }
    return categories;
}

std::unique_ptr<juce::XmlDocument> PresetParser::documentFromText(const juce::String& text)
{
    // Measured in UTF-8 bytes, the same limit documentFromFile applies to raw bytes.
    if (text.getNumBytesAsUTF8() > maximumFileSize)
        return nullptr;
    // The framework's reader loops forever on a processing instruction inside an element's
    // text, expands entities declared in the document recursively and without bound, and reads
    // past the end of its buffer when a character reference is cut short (at the end of the
    // text, or of an unknown "entity" it goes on to parse as markup). Well-formed files of ours
    // hold none of these: one XML declaration in front at most, no entity declarations, and
    // only the predefined and numeric references, each closed by a ';'.
    if (text.containsIgnoreCase("<!ENTITY"))
        return nullptr;
    // Counts every '<' not followed by '/', including comments and declarations, so the count is
    // an upper bound on the number of elements.
    int openings = 0;
    // A '<?' is allowed only while everything before it is whitespace, which admits one leading
    // declaration. The '<' itself then ends the run, so any later '<?' is refused.
    bool onlyWhitespaceSoFar = true;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        // getAndAdvance leaves p on the next character, so *p below is the character after '<' or
        // '&'.
        const juce::juce_wchar c = p.getAndAdvance();
        if (c == '<')
        {
            if (*p == '?' && !onlyWhitespaceSoFar)
                return nullptr;
            // Example: the 2049th opening tag refuses the whole text.
            if (*p != '/' && ++openings > maximumElementCount)
                return nullptr;
        }
        else if (c == '&' && !isWellFormedReference(p))
        {
            return nullptr;
        }
        // Updated after the checks, so the first '<' still sees only whitespace before it.
        onlyWhitespaceSoFar = onlyWhitespaceSoFar && juce::CharacterFunctions::isWhitespace(c);
    }
    return std::make_unique<juce::XmlDocument>(text);
}

std::unique_ptr<juce::XmlDocument> PresetParser::documentFromFile(const juce::File& file)
{
    // Only the file's bytes are read here; the document is built from text.
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return nullptr;
    juce::MemoryBlock bytes;
    // One byte over the limit is requested, so an over-long file shows up as too large instead of
    // being silently cut short.
    in.readIntoMemoryBlock(bytes, (ssize_t) maximumFileSize + 1);
    if (bytes.getSize() > maximumFileSize)
        return nullptr;
    // Undecodable bytes give empty text rather than null.
    return documentFromText(textFromBytes(bytes.getData(), bytes.getSize()));
}

juce::String PresetParser::textFromBytes(const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    // Stops at the first zero byte. Example: 10 bytes with a zero at index 4 decode only the first
    // 4.
    size_t length = 0;
    while (length < size && bytes[length] != 0)
        ++length;
    // Broken UTF-8 is no file of ours; decoding it could read past the end of the bytes.
    if (length == 0 || length > maximumFileSize || !juce::CharPointer_UTF8::isValidString(bytes, (int) length))
        return {};
    // Length is at most size and at most the limit here, so the int cast cannot overflow.
    return juce::String::fromUTF8(bytes, (int) length);
}
