#pragma once

class Section;

// One section's place on a page. Sections of a row lie side by side by their width weights; the
// first section of a new row starts under the section at position reference of the previous row.
struct UISection
{
    Section* section = nullptr; // not owned: the design keeps its sections
    float width = 1.0f;
    int row = 0;
    float height = 1.0f;
    int reference = 0;
};
