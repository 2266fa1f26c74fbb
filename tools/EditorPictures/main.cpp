#include "instrument/PluginEntry.h"
#include "ui/Editors/Editor.h"
#include "ui/UI/Page.h"
#include "ui/UI/PageSelector.h"
#include "ui/UI/PluginDesign.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>
#include <memory>

// Draws every page of the instrument's editor, over the whole plug-in as a host runs it, at the
// smallest, the first and the largest size, into PNG files:
//   sprax_editor_pictures <folder>
// writes <folder>/<page>-<scale>.png ("fm-1.png"). The plug-in plays a held chord first, so that
// meters and live displays show what they show while it sounds, and the keyboard shows its keys.
// It reads and writes the user's settings and presets as the plug-in does: run it with HOME set
// to an empty folder (scripts/pictures.sh does) for the factory state.
int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: sprax_editor_pictures <folder>\n";
        return 2;
    }
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    const juce::ScopedJuceInitialiser_GUI runtime;
    std::unique_ptr<juce::AudioProcessor> plugin(createPluginFilter());
    constexpr int blockSize = 512;
    plugin->setPlayConfigDetails(0, 2, 48000.0, blockSize);
    plugin->prepareToPlay(48000.0, blockSize);
    std::unique_ptr<juce::AudioProcessorEditor> window(plugin->createEditorIfNeeded());
    auto* editor = dynamic_cast<Editor*>(window.get());
    if (editor == nullptr)
    {
        std::cerr << "the plug-in made no editor\n";
        return 1;
    }

    // Half a second of a held chord, with the editor open so that the display values are written.
    juce::AudioBuffer<float> audio(2, blockSize);
    juce::MidiBuffer chord;
    for (int note : { 48, 55, 60, 64 })
        chord.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 0);
    for (int block = 0; block < 48; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi = chord;
        plugin->processBlock(audio, midi);
    }

    const std::vector<Page*>& pages = editor->getDesign().pages;
    const float width = (float) editor->getDesign().width;
    const float height = (float) editor->getDesign().height;
    for (const float scale : { 0.5f, 1.0f, 1.2f })
    {
        editor->setSize((int) (width * scale), (int) (height * scale));
        for (size_t p = 0; p < pages.size(); ++p)
        {
            // As a click on its tab selects it.
            editor->getPageSelector().getTab((int) p).setToggleState(true, juce::sendNotificationSync);
            for (int tick = 0; tick < 3; ++tick)
                editor->timerCallback();
            juce::Image image(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true,
                              juce::SoftwareImageType());
            juce::Graphics g(image);
            editor->paintEntireComponent(g, true);

            const juce::String name = juce::String(pages[p]->getTitle()).toLowerCase().retainCharacters(
                                          "abcdefghijklmnopqrstuvwxyz ").trim().replace("  ", " ").replace(" ", "-")
                                      + "-" + juce::String(scale, 1).trimCharactersAtEnd("0").trimCharactersAtEnd(".");
            const juce::File file = folder.getChildFile(name + ".png");
            file.deleteFile();
            juce::FileOutputStream stream(file);
            if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, stream))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                return 1;
            }
            std::cout << file.getFullPathName() << "\n";
        }
    }
    plugin->editorBeingDeleted(window.get());
    window.reset();
    plugin->releaseResources();
    return 0;
}
