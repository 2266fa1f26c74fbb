#pragma once

#include <vector>

// One control slot of a column, in row units. A slot with alternatives shares its place with
// their controls; a swap rule (MutableGroup) chooses the one that shows.
struct UIParameter
{
    int index = -1;     // the parameter id
    float height = 1.0f; // rows
    float top = 0.0f;    // rows left empty above the slot
    float span = 1.0f;   // width in column widths; above 1 the control reaches into the next columns
    std::vector<int> alternatives;
};
