/*
 * Returns the version text and builds the update page address from the maker's web address.
 */
#include "ui/Processors/ProductInfo.h"

const char* ProductInfo::getVersion()
{
    return SPRAX_VERSION;
}

juce::String ProductInfo::getUpdatePageAddress(const juce::String& productText)
{
    return juce::String(makerWebAddress) + "/update/" + productText;
}
