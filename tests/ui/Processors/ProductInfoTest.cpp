/*
 * Checks the product's title and version string, and that each address the product uses, including
 * an update page address built from a name, is a web link whose domain ends in ".example".
 */
#include "ui/Processors/ProductInfo.h"
#include "ui/Processors/UpdateCheck.h"

#include <gtest/gtest.h>

TEST(ProductInfo, NamesTheProductAndItsVersion)
{
    EXPECT_STREQ(ProductInfo::title, "KRELIX Sprax");
    EXPECT_STREQ(ProductInfo::getVersion(), "1.4.0");
    EXPECT_TRUE(UpdateCheck::isVersion(ProductInfo::getVersion()));
}

TEST(ProductInfo, AddressesAreWebLinksUnderAReservedDomain)
{
    const juce::String addresses[] = {
        ProductInfo::makerWebAddress,
        ProductInfo::updateServiceAddress,
        ProductInfo::getUpdatePageAddress("krlxsprax"),
    };
    for (const juce::String& address : addresses)
    {
        EXPECT_TRUE(UpdateCheck::isWebLink(address)) << address;
        EXPECT_TRUE(juce::URL(address).getDomain().endsWith(".example")) << address;
    }
    // The built page address ends with a slash and the name passed in.
    EXPECT_TRUE(ProductInfo::getUpdatePageAddress("krlxsprax").endsWith("/krlxsprax"));
}
