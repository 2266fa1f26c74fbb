/*
 * Wraps one framework properties file, stored compressed under the user's application data folder,
 * holding the favourites text and the update address. Setters write the file at once, and getters
 * reload it first, so values written by another instance are seen.
 */
#include "ui/Processors/AppProperties.h"

#include "ui/Processors/ProductInfo.h"

namespace
{
// The product title names both the settings folder and the file.
const char* const productTitle = ProductInfo::title;
const char* const favouritesKey = "favoritePresets";
const char* const productTitleKey = "productTitle";
const char* const updateCheckAddressKey = "updateCheckAddress";
} // namespace

const char* const AppProperties::defaultUpdateCheckAddress = ProductInfo::updateServiceAddress;

juce::PropertiesFile::Options AppProperties::getOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = productTitle;
    // Compressed binary, so the file is not plain text on disk.
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    // Every change is written at once by the calls below; no timer is needed for saving.
    options.millisecondsBeforeSaving = -1;
    // An absolute folder: the framework would otherwise put a relative one straight into the
    // home folder on Linux.
    options.folderName = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                             .getFullPathName()
                         + "/" + productTitle;
    return options;
}

AppProperties::AppProperties() : properties(std::make_unique<juce::PropertiesFile>(getOptions()))
{
    // Written and saved on every construction, which also creates the file when it is absent.
    properties->setValue(productTitleKey, juce::String(productTitle));
    properties->saveIfNeeded();
}

AppProperties::~AppProperties() = default;

void AppProperties::saveFavoritePresets(juce::String text)
{
    properties->setValue(favouritesKey, text);
    properties->saveIfNeeded();
}

juce::String AppProperties::retrieveFavoritePresets()
{
    // Nothing unsaved is lost by reloading, because every setter saves immediately.
    properties->reload();
    return properties->getValue(favouritesKey);
}

juce::String AppProperties::getUpdateCheckAddress()
{
    properties->reload();
    // The default is used only when the key is absent.
    return properties->getValue(updateCheckAddressKey, defaultUpdateCheckAddress);
}

void AppProperties::setUpdateCheckAddress(juce::String address)
{
    properties->setValue(updateCheckAddressKey, address);
    properties->saveIfNeeded();
}
