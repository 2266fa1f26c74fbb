#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The plug-in's settings file, one file shared by every instance: it holds the favourites text
// and the address of the update service. Message thread only.
class AppProperties
{
public:
    AppProperties();
    ~AppProperties();

    AppProperties(const AppProperties&) = delete;
    AppProperties& operator=(const AppProperties&) = delete;

    // Stores the text and writes the file at once.
    void saveFavoritePresets(juce::String text);
    // Re-reads the file first, so favourites saved meanwhile by another instance are seen; the
    // empty text when there are none or the file cannot be read.
    juce::String retrieveFavoritePresets();

    // The update service's address: ours unless the file names another; an empty address
    // switches the update check off.
    juce::String getUpdateCheckAddress();
    void setUpdateCheckAddress(juce::String address);
    static const char* const defaultUpdateCheckAddress;

    static juce::PropertiesFile::Options getOptions();

private:
    std::unique_ptr<juce::PropertiesFile> properties;
};
