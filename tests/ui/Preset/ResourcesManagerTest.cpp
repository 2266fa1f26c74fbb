/*
 * Runs ResourcesManager against a temporary home folder. getUserDirectory creates the chain of
 * folders under the user documents folder on first use, and gives an empty File when a plain file
 * blocks one of the steps.
 */
#include "ui/Preset/ResourcesManager.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
class ResourcesManagerTest : public ::testing::Test
{
protected:
    juce::File documents() const { return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory); }

    TemporaryHome home;
};
} // namespace

TEST_F(ResourcesManagerTest, FirstUseCreatesTheUserPresetFolder)
{
    // This guard ensures the test only ever touches the temporary home.
    ASSERT_TRUE(documents().isAChildOf(juce::File(home.folder().string())));
    const juce::File expected = documents().getChildFile("KRELIX").getChildFile("KRELIX Sprax").getChildFile("Presets");
    ASSERT_FALSE(expected.exists());

    EXPECT_EQ(ResourcesManager::getUserDirectory("Presets"), expected);
    EXPECT_TRUE(expected.isDirectory());
    // An empty name gives the product folder itself, the parent of Presets.
    EXPECT_EQ(ResourcesManager::getUserDirectory(""), expected.getParentDirectory());
}

TEST_F(ResourcesManagerTest, APlainFileInTheWayGivesNoFolder)
{
    ASSERT_TRUE(documents().createDirectory().wasOk());
    ASSERT_TRUE(documents().getChildFile("KRELIX").replaceWithText("not a folder"));

    // The file passes the first step's test; the next step cannot be created below it.
    EXPECT_TRUE(ResourcesManager::checkDirectory(documents().getChildFile("KRELIX")));
    // The next step would have to be created below the plain file, which is impossible, so both
    // calls return an empty File.
    EXPECT_EQ(ResourcesManager::getUserDirectory("Presets"), juce::File());
    EXPECT_EQ(ResourcesManager::getUserDirectory(""), juce::File());
}
