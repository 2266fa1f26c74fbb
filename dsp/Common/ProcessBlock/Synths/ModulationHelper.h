#pragma once

#include "dsp/Common/Parameters/Parameter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ParameterBufferList;

// Where a modulator's slot writes, and the domain and range in which modulation is added there:
// a destination without its name, small and plain enough for a voice to keep one per slot beside
// its other per-block state. The fields every block reads come first.
struct ModulationTarget
{
    // Depth scale per unit of a bound parameter's range.
    static constexpr float ratioFactor = 0.008f;

    float* directBuffer = nullptr;             // not owned; modulated instead of a buffer-list block
    ParameterBufferList* bufferList = nullptr; // not owned
    Parameter* parameter = nullptr;            // bound by name by the kernel; not owned
    ValueCurve forwardValueCurve = nullptr;
    ValueCurve inverseValueCurve = nullptr;
    uint64_t voice = 0; // whose copy the buffer list hands out
    float depthScale = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
    bool active = false;
    bool hzDomain = false;    // the block holds Hz; modulation is added in semitones
    bool symmetric = false;   // a unipolar source swings both ways around the value
    bool listIndex = false;   // modulated in index space of the parameter's value list
    bool pitchDomain = false; // the block holds semitones; modulation is added in Hz
};

// One place a modulator can be routed to. The voices fill in the buffers and conversion settings
// when they are built.
struct ModulationDestination : ModulationTarget
{
    std::string name; // the parameter to modulate, "None" for no destination
};

// The destinations one selector offers; index i is the selector's value i.
class ModulationDestinationGroup
{
public:
    void add(const std::string& name, float depthScale, float maximum);
    void addSym(const std::string& name, float minimum, float maximum);

    size_t size() const noexcept { return destinations.size(); }
    ModulationDestination& operator[](size_t index) noexcept { return destinations[index]; }
    const ModulationDestination& operator[](size_t index) const noexcept { return destinations[index]; }

    std::vector<ModulationDestination> destinations;
};

struct ModulationNode
{
    int32_t destinationIndex = 0;    // the selector's current value
    const float* amount = nullptr;   // the block of the amount parameter
    bool active = true;
    bool amountHeld = false;         // the amount block holds one value throughout
};

class ModulationHelper
{
public:
    // Adds source x amount x depth into the chosen destination's block in that destination's
    // domain, then clips the block to the destination's range. A unipolar source into a symmetric
    // destination is centred first. Answers whether it wrote into the block. Audio thread;
    // allocates nothing.
    // sourceHeld: the source block holds one value throughout, which spares looking through it.
    static bool processDestinations(ModulationNode node, size_t frames, const float* source, float* scratch,
                                    const ModulationDestinationGroup& group, bool unipolarSource, float depth,
                                    bool sourceHeld = false);
    // The same into one target, resolved already from its group.
    static bool processTarget(const ModulationTarget& target, const ModulationNode& node, size_t frames,
                              const float* source, float* scratch, bool unipolarSource, float depth,
                              bool sourceHeld = false);
};
