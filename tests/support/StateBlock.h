#pragma once

#include <juce_core/juce_core.h>

// A state block in the framework's binary form (as copyXmlToBinary writes it: a magic number,
// the text's length, the text and a zero byte) around any text, well-formed XML or not: damaged
// states are made of text that no XmlElement could write.
constexpr juce::uint32 stateBlockMagic = 0x21324356;

inline juce::MemoryBlock stateBlockFromText(const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt((int) stateBlockMagic);
    out.writeInt((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte(0);
    return out.getMemoryBlock();
}
