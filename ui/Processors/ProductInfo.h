#pragma once

#include <juce_core/juce_core.h>

// The product's own names and web addresses, in one place for the processor, the settings and
// the editor. The addresses are placeholders of ours under a reserved domain: nothing answers
// there, so no page opens onto a site we do not run.
struct ProductInfo
{
    static constexpr const char* title = "KRELIX Sprax";
    // The maker's web site, opened from the maker's logo and the about box.
    static constexpr const char* makerWebAddress = "https://krelix.example";
    // Where the update check asks for the latest version unless the settings name another.
    static constexpr const char* updateServiceAddress = "https://updates.krelix.example/krlxsprax";

    // "major.minor.patch", the project's version.
    static const char* getVersion();
    // The page the header's update button opens, made from the product text ("krlxsprax") that
    // the plug-in entry hands the processor.
    static juce::String getUpdatePageAddress(const juce::String& productText);
};
