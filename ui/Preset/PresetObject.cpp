/*
 * Constructs and destroys the browser entry that names a preset or folder.
 */
#include "ui/Preset/PresetObject.h"

PresetObject::PresetObject(juce::String objectName) : name(std::move(objectName)) {}

PresetObject::~PresetObject() = default;
