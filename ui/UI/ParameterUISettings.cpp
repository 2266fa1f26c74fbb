/*
 * Builds one control's settings by moving every string and list in. sectionColour and container
 * keep their defaults, and the given flags replace the default pair whole.
 */
#include "ui/UI/ParameterUISettings.h"

#include <utility>

ParameterUISettings::ParameterUISettings(std::string label, int type, std::vector<int> extraParameters, bool flag,
                                         std::vector<std::string> values, std::vector<bool> flags,
                                         std::vector<juce::Colour> colours)
    : label(std::move(label)),
      type(type),
      extraParameters(std::move(extraParameters)),
      flag(flag),
      values(std::move(values)),
      flags(std::move(flags)),
      colours(std::move(colours))
{
}
