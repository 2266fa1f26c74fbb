#pragma once

#include "support/EditorFixture.h"
#include "support/ProcessorFixture.h"
#include "ui/Editors/InstrumentEditor.h"

#include <functional>
#include <memory>
#include <thread>

// A processor without an on-screen keyboard.
class EffectProcessor : public TestProcessor
{
public:
    using TestProcessor::TestProcessor;
    bool hasKeyboard() override { return false; }
};

// Editors of the test processor over the fixture design, with their timers stopped: tests tick.
class EditorTest : public ProcessorTest
{
protected:
    using Tweak = std::function<void(FixtureDesign&)>;

    // An instrument's editor of the processor (this fixture's when owner is null) with the fixture
    // design, changed first by tweak.
    template <class EditorClass = InstrumentEditor>
    std::unique_ptr<EditorClass> open(int pages = 6, const Tweak& tweak = {}, TestProcessor* owner = nullptr)
    {
        TestProcessor& target = owner != nullptr ? *owner : *processor;
        auto* design = new FixtureDesign(*target.getKernel()->getParameters(), pages);
        if (tweak)
            tweak(*design);
        auto editor = std::make_unique<EditorClass>(target, design, new FixtureBuilder());
        editor->stopTimer();
        return editor;
    }

    int id(const char* name) { return processor->getKernel()->getParameters()->getParameter(name)->id; }
    UIContainer& control(Editor& editor, const char* name)
    {
        UIContainer* container = editor.getContainer(id(name));
        EXPECT_NE(container, nullptr) << name;
        return *container;
    }
    // From another thread, as host automation arrives.
    void automate(const char* name, float value)
    {
        std::thread([&] { processor->set(name, value); }).join();
    }

    std::unique_ptr<TestProcessor> processor = makeProcessor();
};
