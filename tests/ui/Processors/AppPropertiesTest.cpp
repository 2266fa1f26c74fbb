/*
 * Checks AppProperties with its settings file redirected into a temporary home. There is exactly
 * one settings file, favourites written by one instance are read by another, and an unreadable
 * file yields no favourites.
 */
#include "ui/Processors/AppProperties.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
class AppPropertiesTest : public ::testing::Test
{
protected:
    TemporaryHome home;
};
} // namespace

TEST_F(AppPropertiesTest, OneSettingsFileInsideTheHomeFolderHoldsTheProductTitle)
{
    AppProperties settings;
    const juce::File file = AppProperties::getOptions().getDefaultFile();
    EXPECT_TRUE(file.isAChildOf(juce::File(home.folder().string())));
    EXPECT_TRUE(file.existsAsFile());

    // A fresh PropertiesFile with the same options reads the file from disk, which shows the title
    // was actually stored there.
    juce::PropertiesFile reread(AppProperties::getOptions());
    EXPECT_EQ(reread.getValue("productTitle"), "KRELIX Sprax");
}

TEST_F(AppPropertiesTest, FavouritesWrittenByOneInstanceAreReadByAnother)
{
    AppProperties first;
    AppProperties second;
    EXPECT_EQ(second.retrieveFavoritePresets(), "");

    first.saveFavoritePresets("BANK A/REROVEZ EVUVO\n");
    EXPECT_EQ(second.retrieveFavoritePresets(), "BANK A/REROVEZ EVUVO\n");

    // The last writer decides; an empty text is stored too.
    second.saveFavoritePresets("");
    EXPECT_EQ(first.retrieveFavoritePresets(), "");
}

TEST_F(AppPropertiesTest, AnUnreadableSettingsFileGivesNoFavourites)
{
    {
        AppProperties settings;
        settings.saveFavoritePresets("USER/MY LEAD\n");
    }
    ASSERT_TRUE(AppProperties::getOptions().getDefaultFile().replaceWithText("garbage, neither binary nor XML"));
    AppProperties settings;
    // The overwritten file cannot be read as settings, so the stored favourites are lost and the
    // result is empty.
    EXPECT_EQ(settings.retrieveFavoritePresets(), "");
}
