/*
 * Checks the decibel helpers that the compressor views share. Levels from -60 to 0 dB map linearly
 * onto heights 0 to 1 and back, with the same results from each of the three classes. It also
 * checks the two clipping helpers.
 */
#include "ui/UI/Controls/Compressor/CompressorDrawing.h"
#include "ui/UI/Controls/Compressor/DoubleCompressorWindow.h"
#include "ui/UI/Controls/Compressor/MultibandCompressorBandView.h"

#include <gtest/gtest.h>

#include <limits>

TEST(CompressorDrawing, LevelsAndHeightsOnTheSquareMapBothWaysWithinItsSixtyDecibels)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float decibels;
        float height;
    } toHeight[] = { { -60.0f, 0.0f }, { -30.0f, 0.5f }, { -15.0f, 0.75f }, { 0.0f, 1.0f },
                     { 6.0f, 1.0f },   { -90.0f, 0.0f }, { nan, 0.0f } };
    for (const auto& c : toHeight)
    {
        EXPECT_FLOAT_EQ(CompressorDrawing::normalizeDbValue(c.decibels), c.height) << c.decibels;
        EXPECT_FLOAT_EQ(DoubleCompressorWindow::normalizeDbValue(c.decibels), c.height) << c.decibels;
        EXPECT_FLOAT_EQ(MultibandCompressorBandView::normalizeDbValue(c.decibels), c.height) << c.decibels;
    }
    const struct
    {
        float height;
        float decibels;
    } toDecibels[] = { { 0.0f, -60.0f }, { 0.5f, -30.0f }, { 0.75f, -15.0f }, { 1.0f, 0.0f }, { 1.5f, 0.0f }, { -0.2f, -60.0f } };
    for (const auto& c : toDecibels)
    {
        EXPECT_FLOAT_EQ(CompressorDrawing::ratioToDbValue(c.height), c.decibels) << c.height;
        EXPECT_FLOAT_EQ(DoubleCompressorWindow::ratioToDbValue(c.height), c.decibels) << c.height;
        EXPECT_FLOAT_EQ(MultibandCompressorBandView::ratioToDbValue(c.height), c.decibels) << c.height;
    }
}

TEST(CompressorDrawing, ClipsToTheLargerOrTheSmallerOfTwo)
{
    // clipHigh returns the larger of its two arguments and clipLow the smaller; equal arguments
    // give that value.
    EXPECT_EQ(CompressorDrawing::clipHigh(1.0f, 2.0f), 2.0f);
    EXPECT_EQ(CompressorDrawing::clipHigh(2.0f, 1.0f), 2.0f);
    EXPECT_EQ(CompressorDrawing::clipHigh(-3.0f, -3.0f), -3.0f);
    EXPECT_EQ(CompressorDrawing::clipLow(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(CompressorDrawing::clipLow(2.0f, 1.0f), 1.0f);
    EXPECT_EQ(CompressorDrawing::clipLow(-3.0f, 4.0f), -3.0f);
}
