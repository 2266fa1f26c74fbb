/*
 * Holds the keyboard and the pitch and modulation wheels side by side and places them in
 * resized(). The processor delegate calls only pass note and wheel values on to the child that
 * stores them. update() then lets each child show what it stored.
 */
#include "ui/UI/Performance/PerformanceView.h"

PerformanceView::PerformanceView(KeyboardKeyDelegate* keyDelegate, WheelViewDelegate* wheelDelegate)
    : keyboard(std::make_unique<KeyboardView>(keyDelegate)),
      pitchWheel(std::make_unique<WheelView>(wheelDelegate, WheelViewDelegate::pitchWheel)),
      modWheel(std::make_unique<WheelView>(wheelDelegate, WheelViewDelegate::modWheel))
{
    addAndMakeVisible(*keyboard);
    addAndMakeVisible(*pitchWheel);
    addAndMakeVisible(*modWheel);
}

PerformanceView::~PerformanceView() = default;

void PerformanceView::paint(juce::Graphics&) {}

void PerformanceView::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // Each wheel column is 2% of the strip's width. Example: width 1000 gives wheelWidth 20, so
    // the pitch wheel is at x 2 with width 16, the modulation wheel is at x 22, and the keyboard
    // starts at x 42 with width 956, ending at 998.
    wheelWidth = (int) ((float) width * 0.02f);
    // The top gets two margins and the bottom one, so the height loses 3 * margin.
    pitchWheel->setBounds(margin, 2 * margin, wheelWidth - 2 * margin, height - 3 * margin);
    modWheel->setBounds(wheelWidth + margin, 2 * margin, wheelWidth - 2 * margin, height - 3 * margin);
    keyboard->setBounds(margin + 2 * wheelWidth, 2 * margin, width - 2 * (wheelWidth + margin), height - 3 * margin);
}

void PerformanceView::noteOnMIDI(int note, bool alternative)
{
    keyboard->noteOnMIDI(note, alternative);
}

void PerformanceView::noteOffMIDI(int note, bool alternative)
{
    keyboard->noteOffMIDI(note, alternative);
}

// The wheel only stores the position here. The slider moves on the next update().
void PerformanceView::pitchWheelMIDI(float position)
{
    pitchWheel->setValue(position);
}

void PerformanceView::modWheelMIDI(float position)
{
    modWheel->setValue(position);
}

void PerformanceView::update()
{
    keyboard->update();
    pitchWheel->update();
    modWheel->update();
}

void PerformanceView::setSpecialKeys(const std::vector<int>& notes)
{
    keyboard->setSpecialKeys(notes);
}

void PerformanceView::setSpecialKeys(const std::vector<std::pair<std::vector<int>, juce::Colour>>& groups)
{
    keyboard->setSpecialKeys(groups);
}
