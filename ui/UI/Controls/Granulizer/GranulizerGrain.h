#pragma once

// One grain of a granular engine as the granulizer view draws it, read from ten floats in this
// order. The view fixes only how the numbers are shown; their units belong to the engine.
struct GranulizerGrain
{
    GranulizerGrain() = default;
    explicit GranulizerGrain(const float* values)
        : position(values[0]),
          length(values[1]),
          horizontalPlace(values[2]),
          colourIndex((int) values[3]),
          verticalPlace(values[4]),
          amplitude(values[5]),
          progress(values[6]),
          reversed(values[7] != 0.0f),
          envelopeShape(values[8]),
          spare(values[9])
    {
    }

    float position = 0.0f;        // the depth, and the fade with it
    float length = 0.0f;          // the segment's length and the envelope's ramps
    float horizontalPlace = 0.0f; // -1 to 1 fills the width at the nearest depth
    int colourIndex = 0;          // 0 to 3; any other draws nothing
    float verticalPlace = 0.0f;   // at the nearest depth drawn at (0.95 - v) of the height
    float amplitude = 0.0f;       // the thickness
    float progress = 0.0f;        // 0 to 1 over the grain's life
    bool reversed = false;        // runs toward the viewer
    float envelopeShape = 0.0f;   // the ramps' steepness
    float spare = 0.0f;           // kept, not drawn
};
