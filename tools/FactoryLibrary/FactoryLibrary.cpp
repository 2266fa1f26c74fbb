/*
 * Turns a folder of text preset sources into the ZIP archive the plug-in embeds. readSources reads
 * each pack folder into FactoryPackSource records and collects syntax errors on the way. validate
 * checks those records against an FmParameterList that the library owns. writeArchive refuses to
 * write anything unless validation passes. It then emits, per pack, an info plist, a generated
 * picture and one preset file per preset, and the preset files are rendered through the plug-in's
 * own PresetParser via treeFor. Every entry carries the same timestamp, and the picture is seeded
 * only from the pack's folder name, so the same sources give the same archive bytes.
 */
#include "tools/FactoryLibrary/FactoryLibrary.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "dsp/Common/Parameters/ParameterList.h"
#include "dsp/Common/ProcessBlock/Synths/ModulationHelper.h"
#include "instrument/dsp/FmParameterList.h"
#include "ui/Preset/PresetParser.h"

#include <cmath>
#include <map>
#include <set>

namespace
{
// Only files with this extension inside a pack folder are read as presets; any other file there is
// ignored.
const char* const presetExtension = ".preset";
const char* const packInfoSource = "pack.info";
// The keys validate accepts in a pack.info; any other key is reported as unknown.
const juce::StringArray packInfoKeys { "PackName", "PackDescription", "PackDescription_desktop", "WebURL",
                                       "KrelixPack", "Colours" };
// Each of these must be present with a non-empty value. The one accepted key left out of this list
// may be omitted.
const juce::StringArray requiredPackInfoKeys { "PackName", "PackDescription", "PackDescription_desktop", "WebURL",
                                               "Colours" };
// Width and height in pixels of the square picture drawn for each pack.
constexpr int packImageSize = 256;

// A fixed stamp keeps the archive identical from build to build.
juce::Time archiveTime() { return juce::Time(2026, 0, 1, 12, 0, 0, 0, false); }

// Linear search by exact, case-sensitive name over the DSP parameters only; null when none
// matches, which validate reports as an unknown parameter.
Parameter* findDSPParameter(const ParameterList& parameters, const juce::String& name)
{
    const std::string key = name.toStdString();
    for (Parameter* parameter : parameters.getDSPParameters())
        if (parameter->name == key)
            return parameter;
    return nullptr;
}

// The character filter runs first, so text such as "12 dB" or "0x10" is rejected before any
// conversion is tried.
bool parseNumber(const juce::String& text, double& result)
{
    const juce::String trimmed = text.trim();
    if (!trimmed.containsOnly("+-.0123456789eE") || trimmed.isEmpty())
        return false;
    result = trimmed.getDoubleValue();
    // Rejects an overflow such as "1e999", which passes the character filter but converts to
    // infinity.
    return std::isfinite(result);
}

// Integer and on/off parameters take only whole values; every other unit accepts fractions.
bool isWholeValued(const Parameter& parameter)
{
    return parameter.unit == UnitInteger || parameter.unit == UnitOnOff;
}

// The value a text stands for, or an explanation of why it stands for none.
bool valueFromText(const Parameter& parameter, const juce::String& text, double& value, juce::String& why)
{
    // A parameter that selects a modulation destination is written by destination name, and its
    // value is that name's index, for example the third destination gives 2.
    if (parameter.destinationGroup != nullptr)
    {
        const std::string name = text.trim().toStdString();
        const auto& destinations = parameter.destinationGroup->destinations;
        for (size_t i = 0; i < destinations.size(); ++i)
            if (destinations[i].name == name)
            {
                value = (double) i;
                return true;
            }
        why = "names no destination of " + juce::String(parameter.name);
        return false;
    }
    // For ordinary parameters the checks run in order: a number, then inside the inclusive range,
    // then whole where the unit demands it. Only the first failure is explained.
    if (!parseNumber(text, value))
    {
        why = "is no number";
        return false;
    }
    if (value < parameter.minimum || value > parameter.maximum)
    {
        why = "lies outside " + juce::String(parameter.minimum) + " to " + juce::String(parameter.maximum);
        return false;
    }
    // For example, 2.5 for an integer parameter fails here even though it lies inside the range.
    if (isWholeValued(parameter) && value != std::floor(value))
    {
        why = "is not a whole number";
        return false;
    }
    return true;
}

bool parseLine(const juce::String& rawLine, juce::String& key, juce::String& value)
{
    // Everything from the first '#' onward is dropped, so a value cannot itself contain '#'.
    const juce::String line = rawLine.upToFirstOccurrenceOf("#", false, false).trim();
    // A blank or comment-only line counts as well formed but leaves key untouched; the caller
    // starts from an empty key and skips it.
    if (line.isEmpty())
        return true;
    // The value is split at the first '=', so "A = b = c" gives key "A" and value "b = c".
    if (!line.contains("="))
        return false;
    key = line.upToFirstOccurrenceOf("=", false, false).trim();
    value = line.fromFirstOccurrenceOf("=", false, false).trim();
    // "= 3" has an empty key and is rejected like a line without '='.
    return key.isNotEmpty();
}

// Returns the well-formed entries in file order, duplicates included, and appends one error per
// malformed line to errors.
std::vector<std::pair<juce::String, juce::String>> parseLines(const juce::String& text, const juce::String& origin,
                                                              juce::StringArray& errors)
{
    std::vector<std::pair<juce::String, juce::String>> entries;
    juce::StringArray lines;
    lines.addLines(text);
    // Error positions are 1-based, as in "pack.info:4: not a …".
    for (int i = 0; i < lines.size(); ++i)
    {
        juce::String key, value;
        if (!parseLine(lines[i], key, value))
            errors.add(origin + ":" + juce::String(i + 1) + ": not a \"Key = value\" line");
        else if (key.isNotEmpty())
            entries.emplace_back(key, value);
    }
    return entries;
}

// A small deterministic generator: the picture of a pack depends on its name only.
struct FigureRandom
{
    // This is the xorshift32 generator with shifts 13, 17 and 5. A zero state would stay zero for
    // ever, so the seed is forced odd by or-ing in 1.
    explicit FigureRandom(const juce::String& seedText) : state((juce::uint32) seedText.hashCode() | 1u) {}
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Yields one of 10000 steps in [0, 0.9999]. It never yields 1, so callers multiplying by n
        // and flooring get 0 to n-1.
        return (float) (state % 10000u) / 10000.0f;
    }
    juce::uint32 state;
};

// Only the six-digit form is accepted, with or without a leading '#'; anything else, including an
// empty text, gives fallback.
juce::Colour colourFromText(const juce::String& text, juce::Colour fallback)
{
    const juce::String hex = text.trim().trimCharactersAtStart("#");
    if (hex.length() != 6 || !hex.containsOnly("0123456789abcdefABCDEF"))
        return fallback;
    // Alpha is forced to opaque, for example "#ff8800" becomes 0xffff8800.
    return juce::Colour((juce::uint32) (0xff000000u | (juce::uint32) hex.getHexValue32()));
}
} // namespace

// Returns the value of the first entry with this exact key, or an empty string when the key is
// absent.
juce::String FactoryPackSource::getInfo(const juce::String& key) const
{
    for (const auto& [k, v] : info)
        if (k == key)
            return v;
    return {};
}

const juce::StringArray& FactoryLibrary::getCategoryNames()
{
    // Validation compares against these names ignoring case, and presetText lower-cases a preset's
    // categories before writing them.
    static const juce::StringArray names { "Arpeggiator", "Bass", "Drum", "Experimental", "Fxs",
                                           "Keys",        "Lead", "Mpe",  "Pads",         "Sequence" };
    return names;
}

FactoryLibrary::FactoryLibrary() : parameters(std::make_unique<FmParameterList>()) {}

FactoryLibrary::~FactoryLibrary() = default;

FactoryPresetSource FactoryLibrary::parsePreset(const juce::String& name, const juce::String& text,
                                                const juce::String& origin, juce::StringArray& errors)
{
    // Unknown keys and bad values are not checked here: they are kept as text for validate to
    // report.
    FactoryPresetSource preset;
    preset.name = name;
    preset.origin = origin;
    for (auto& [key, value] : parseLines(text, origin, errors))
    {
        // A "Categories" line is comma-separated and may occur more than once; each occurrence
        // adds its names.
        if (key == "Categories")
            preset.categories.addTokens(value, ",", "");
        else
            preset.values.emplace_back(key, value);
    }
    // "Keys, , Pads" yields exactly "Keys" and "Pads" after trimming and dropping empty entries.
    preset.categories.trim();
    preset.categories.removeEmptyStrings();
    return preset;
}

std::vector<FactoryPackSource> FactoryLibrary::readSources(const juce::File& folder, juce::StringArray& errors)
{
    std::vector<FactoryPackSource> packs;
    // A missing source folder is reported and yields no packs. validate then also reports that the
    // library holds no pack.
    if (!folder.isDirectory())
    {
        errors.add(folder.getFullPathName() + ": no such folder");
        return packs;
    }
    // Only direct subfolders are read, sorted so that pack order and archive order do not depend
    // on file-system order.
    juce::Array<juce::File> packFolders = folder.findChildFiles(juce::File::findDirectories, false);
    packFolders.sort();
    for (const juce::File& packFolder : packFolders)
    {
        FactoryPackSource pack;
        pack.folder = packFolder.getFileName();
        pack.origin = packFolder.getFullPathName();
        const juce::File infoFile = packFolder.getChildFile(packInfoSource);
        // A pack without info is still read with its presets, so validate can also report each
        // missing required key.
        if (!infoFile.existsAsFile())
            errors.add(pack.origin + ": no " + packInfoSource);
        else
            pack.info = parseLines(infoFile.loadFileAsString(), infoFile.getFullPathName(), errors);

        // Preset files are sorted by name as well, and each preset takes its name from the file
        // name without its extension.
        juce::Array<juce::File> files = packFolder.findChildFiles(juce::File::findFiles, false,
                                                                  juce::String("*") + presetExtension);
        files.sort();
        for (const juce::File& file : files)
            pack.presets.push_back(parsePreset(file.getFileNameWithoutExtension(), file.loadFileAsString(),
                                               file.getFullPathName(), errors));
        packs.push_back(std::move(pack));
    }
    return packs;
}

juce::StringArray FactoryLibrary::validate(const std::vector<FactoryPackSource>& packs) const
{
    juce::StringArray errors;
    // The map spans every pack, so two presets whose names differ only in case clash even when
    // they sit in different packs. The value is where the first one came from, for the error
    // message.
    std::map<juce::String, juce::String> presetNames; // upper-cased, as the library looks them up
    std::set<juce::String> packNames;

    if (packs.empty())
        errors.add("the library holds no pack");
    for (const FactoryPackSource& pack : packs)
    {
        // The folder name becomes a path segment in the archive, so it must be non-empty and free
        // of slashes, backslashes and double quotes.
        if (pack.folder.isEmpty() || pack.folder.containsAnyOf("/\"\\"))
            errors.add(pack.origin + ": the pack folder name \"" + pack.folder + "\" cannot be an archive folder");
        // Pack names are compared upper-cased, so "Bass" and "BASS" collide.
        if (!packNames.insert(pack.folder.toUpperCase()).second)
            errors.add(pack.origin + ": a second pack named " + pack.folder);
        // A key given with an empty value counts as lacking.
        for (const juce::String& key : requiredPackInfoKeys)
            if (pack.getInfo(key).isEmpty())
                errors.add(pack.origin + ": the pack information lacks " + key);
        for (const auto& [key, value] : pack.info)
            if (!packInfoKeys.contains(key))
                errors.add(pack.origin + ": unknown pack information key " + key);
        if (pack.presets.empty())
            errors.add(pack.origin + ": the pack holds no preset");

        for (const FactoryPresetSource& preset : pack.presets)
        {
            const juce::String where = preset.origin.isNotEmpty() ? preset.origin : preset.name;
            if (preset.name.trim().isEmpty())
                errors.add(where + ": a preset needs a name");
            if (preset.name.containsAnyOf("/\""))
                errors.add(where + ": the name \"" + preset.name + "\" holds a slash or a double quote");
            // emplace leaves an existing entry in place, so existing->second names the first
            // preset that used the name.
            const auto [existing, isNew] = presetNames.emplace(preset.name.toUpperCase(), where);
            if (!isNew)
                errors.add(where + ": the name " + preset.name + " is taken by " + existing->second);

            if (preset.categories.isEmpty())
                errors.add(where + ": no category");
            // Category names are compared ignoring case, so "pads" is accepted for "Pads".
            for (const juce::String& category : preset.categories)
                if (!getCategoryNames().contains(category, true))
                    errors.add(where + ": unknown category " + category);

            std::set<juce::String> keys;
            for (const auto& [key, text] : preset.values)
            {
                // An unknown key is reported once and skips the remaining checks, so an unknown
                // key given twice is reported as unknown twice rather than as a duplicate.
                const Parameter* parameter = findDSPParameter(*parameters, key);
                if (parameter == nullptr)
                {
                    errors.add(where + ": unknown parameter " + key);
                    continue;
                }
                // The duplicate check comes before the value check, so a repeated key whose value
                // is also bad produces both messages.
                if (!keys.insert(key).second)
                    errors.add(where + ": " + key + " is given twice");
                double value = 0.0;
                juce::String why;
                if (!valueFromText(*parameter, text, value, why))
                    errors.add(where + ": " + key + " = " + text + " " + why);
            }
        }
    }
    return errors;
}

juce::ValueTree FactoryLibrary::treeFor(const FactoryPresetSource& preset) const
{
    juce::ValueTree state("Parameters");
    // Every DSP parameter gets a PARAM child at its default first, so a preset that names nothing
    // loads as the defaults.
    for (const Parameter* parameter : parameters->getDSPParameters())
    {
        juce::ValueTree child("PARAM");
        child.setProperty("id", juce::String(parameter->name), nullptr);
        child.setProperty("value", parameter->defaultValue, nullptr);
        state.appendChild(child, nullptr);
    }
    // Values apply in file order, and text that does not convert is skipped silently here;
    // validate is what rejects it.
    for (const auto& [key, text] : preset.values)
        if (const Parameter* parameter = findDSPParameter(*parameters, key))
        {
            double value = 0.0;
            juce::String why;
            if (valueFromText(*parameter, text, value, why))
                state.getChildWithProperty("id", key).setProperty("value", value, nullptr);
        }
    return state;
}

juce::String FactoryLibrary::presetText(const FactoryPresetSource& preset) const
{
    std::vector<juce::String> categories;
    for (const juce::String& category : preset.categories)
        categories.push_back(category.toLowerCase());
    // The ValueTree is turned into the preset's plist XML by the same parser the plug-in uses,
    // together with the lower-cased categories.
    PresetParser parser;
    const std::unique_ptr<juce::XmlElement> plist { parser.presetFromValueTree(treeFor(preset), parameters.get(),
                                                                                categories) };
    // The parser's result is dereferenced directly, so presetText depends on it returning an
    // element for a tree built by treeFor.
    return plist->toString();
}

juce::String FactoryLibrary::packInfoText(const FactoryPackSource& pack)
{
    juce::XmlElement plist("plist");
    plist.setAttribute("version", "1.0");
    juce::XmlElement* dict = plist.createNewChildElement("dict");
    // The flag is written as a boolean <true/> only for "yes" or "true" in any case; any other
    // value omits the key entirely.
    const juce::String maker = pack.getInfo("KrelixPack").toLowerCase();
    if (maker == "yes" || maker == "true")
    {
        dict->createNewChildElement("key")->addTextElement("KrelixPack");
        dict->createNewChildElement("true");
    }
    // These four keys are always written, as empty strings when absent. Colours is never written
    // here: drawPackImage is its only use.
    for (const char* key : { "PackName", "PackDescription", "PackDescription_desktop", "WebURL" })
    {
        dict->createNewChildElement("key")->addTextElement(key);
        dict->createNewChildElement("string")->addTextElement(pack.getInfo(key));
    }
    return plist.toString();
}

juce::Image FactoryLibrary::drawPackImage(const FactoryPackSource& pack)
{
    juce::StringArray colourTexts;
    // Colours may be separated by spaces or commas, for example "#1e90ff, #003366".
    colourTexts.addTokens(pack.getInfo("Colours"), " ,", "");
    colourTexts.removeEmptyStrings();
    // An index past the end of a StringArray gives an empty string, which colourFromText turns
    // into the fallback. A pack with no colours therefore still gets a picture.
    const juce::Colour first = colourFromText(colourTexts[0], juce::Colour(0xff2a6fdb));
    // Without a valid second colour, the gradient runs from the first colour to a darker shade of
    // it.
    const juce::Colour second = colourFromText(colourTexts[1], first.darker(0.8f));

    const float size = (float) packImageSize;
    juce::Image image(juce::Image::ARGB, packImageSize, packImageSize, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    // The gradient is diagonal, from the first colour at the top-left corner to the second at the
    // bottom-right.
    g.setGradientFill(juce::ColourGradient(first, 0.0f, 0.0f, second, size, size, false));
    g.fillAll();

    // A phase-modulated Lissajous figure: the same kind of curve the instrument makes, with
    // ratios and depth taken from the pack's name, so each pack has its own.
    FigureRandom random(pack.folder);
    // ratioX is a whole number from 1 to 4.
    const float ratioX = 1.0f + std::floor(random.next() * 4.0f);
    // ratioY always exceeds ratioX by 1 to 3, so it lies from 2 to 7 and the figure is never a
    // plain diagonal line.
    const float ratioY = ratioX + 1.0f + std::floor(random.next() * 3.0f);
    // The modulation depth lies in [0.5, 3.0).
    const float index = 0.5f + random.next() * 2.5f;
    // A whole number from 1 to 5. Because every ratio is whole, the point at i == points matches
    // the start point and the curve closes.
    const float modulatorRatio = 1.0f + std::floor(random.next() * 5.0f);
    for (int layer = 0; layer < 3; ++layer)
    {
        juce::Path figure;
        // The three layers shrink inward. With a 256-pixel image their half-extents are about
        // 102.4, 84.5 and 66.6 pixels.
        const float scale = size * (0.40f - 0.07f * (float) layer);
        const float phase = (float) layer * 0.35f;
        constexpr int points = 2400;
        // The loop runs to i <= points inclusive, so the last segment returns to the start point;
        // 2400 segments keep the curve smooth at this size.
        for (int i = 0; i <= points; ++i)
        {
            const float t = juce::MathConstants<float>::twoPi * (float) i / (float) points;
            const float x = std::sin(ratioX * t + phase);
            // The vertical sine is phase-modulated by a third sine, which is what bends the plain
            // Lissajous curve.
            const float y = std::sin(ratioY * t + index * std::sin(modulatorRatio * t));
            const juce::Point<float> p(size * 0.5f + scale * x, size * 0.5f + scale * y);
            if (i == 0)
                figure.startNewSubPath(p);
            else
                figure.lineTo(p);
        }
        // The layers fade and thin outward to inward: alpha 0.75, 0.55 and 0.35, with stroke
        // widths 2.2, 1.7 and 1.2.
        g.setColour(juce::Colours::white.withAlpha(0.75f - 0.2f * (float) layer));
        g.strokePath(figure, juce::PathStrokeType(2.2f - 0.5f * (float) layer));
    }
    // drawRect draws its 4-pixel border inside the given rectangle, so the frame stays within the
    // image.
    g.setColour(juce::Colours::black.withAlpha(0.25f));
    g.drawRect(0.0f, 0.0f, size, size, 4.0f);
    return image;
}

bool FactoryLibrary::writeArchive(const std::vector<FactoryPackSource>& packs, juce::OutputStream& out,
                                  juce::StringArray& errors) const
{
    // Any earlier errors the caller passes in also stop the write, since the check is on the whole
    // list.
    errors.addArray(validate(packs));
    if (!errors.isEmpty())
        return false;

    juce::ZipFile::Builder builder;
    // The stream keeps its own copy of the UTF-8 bytes. The builder takes ownership of the stream
    // and stores the text at the highest compression level, 9.
    const auto addText = [&builder](const juce::String& path, const juce::String& text)
    {
        auto* stream = new juce::MemoryInputStream(juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()), true);
        builder.addEntry(stream, 9, path, archiveTime());
    };
    // A directory entry is an empty stream whose path ends in '/', stored uncompressed.
    const auto addFolder = [&builder](const juce::String& path)
    { builder.addEntry(new juce::MemoryInputStream(nullptr, 0, false), 0, path, archiveTime()); };

    // Entries are added in this order — the root folder, then each pack's folder before its files
    // — so the archive lists every folder before its contents.
    addFolder("Presets/");
    for (const FactoryPackSource& pack : packs)
    {
        // The pack's folder name is used as it stands; validate has already rejected names that
        // would break the path.
        const juce::String folder = "Presets/" + pack.folder + "/";
        addFolder(folder);
        addText(folder + "packInfo.plist", packInfoText(pack));

        juce::MemoryOutputStream png;
        juce::PNGImageFormat format;
        // A failed image encoding stops the write with nothing sent to out, since the builder
        // writes only at the end.
        if (!format.writeImageToStream(drawPackImage(pack), png))
        {
            errors.add(pack.origin + ": the pack image could not be written");
            return false;
        }
        // PNG data is already compressed, so it is stored with level 0.
        builder.addEntry(new juce::MemoryInputStream(png.getMemoryBlock(), true), 0, folder + "packImage.png",
                         archiveTime());

        // Each preset file is the preset's name plus ".sprxs". Names that differ only in case were
        // rejected, so entries cannot collide on a case-insensitive file system.
        for (const FactoryPresetSource& preset : pack.presets)
            addText(folder + preset.name + ".sprxs", presetText(preset));
    }
    // The archive goes to out only here, in one step; any earlier failure leaves out untouched.
    if (!builder.writeToStream(out, nullptr))
    {
        errors.add("the archive could not be written");
        return false;
    }
    return true;
}
