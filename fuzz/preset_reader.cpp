// Reads arbitrary bytes as a preset file of the instrument, as the library reads user files and
// archive entries, and checks that whatever was read is a usable parameter tree.

#include "dsp/Common/Parameters/ParameterList.h"
#include "instrument/dsp/FmParameterList.h"
#include "ui/Preset/PresetParser.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{
juce::ValueTree defaultTree(ParameterList& parameters)
{
    juce::ValueTree tree("Parameters");
    for (const Parameter* p : parameters.getDSPParameters())
        tree.appendChild(juce::ValueTree("PARAM", { { "id", juce::String(p->name) }, { "value", p->defaultValue } }),
                         nullptr);
    return tree;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FmParameterList parameters;
    static const juce::ValueTree base = defaultTree(parameters);
    static PresetParser parser;

    const auto document = PresetParser::documentFromText(PresetParser::textFromBytes(data, size));
    const PresetParser::PresetData read = parser.valueTreeFromPreset(base, document.get(), &parameters);
    for (const juce::String& category : parser.categoriesFromPreset(document.get()))
        if (category.isEmpty() || category != category.toLowerCase())
            __builtin_trap();

    // Every parameter keeps its place and holds a finite value inside its range.
    const auto& dsp = parameters.getDSPParameters();
    if (read.tree.getNumChildren() != (int) dsp.size())
        __builtin_trap();
    for (int i = 0; i < read.tree.getNumChildren(); ++i)
    {
        const juce::ValueTree child = read.tree.getChild(i);
        const Parameter* p = dsp[(size_t) i];
        if (child["id"].toString() != juce::String(p->name))
            __builtin_trap();
        const juce::var& value = child["value"];
        const double v = (double) value;
        if (!(value.isDouble() || value.isInt()) || !std::isfinite(v) || v < p->minimum || v > p->maximum)
            __builtin_trap();
    }
    return 0;
}
