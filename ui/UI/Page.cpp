/*
 * Lays out a page's sections in weighted rows. The constructor adds each section and totals its
 * row's width weights, keeping the smallest height weight. totalWidth is the widest row and
 * totalHeight the sum over the rows. resized scales each weight by page size over those totals and
 * places sections left to right. Each new row starts beneath a chosen section of the row before
 * it.
 */
#include "ui/UI/Page.h"

#include "ui/UI/Section.h"

#include <algorithm>
#include <map>
#include <utility>

Page::Page(std::vector<UISection> sections, std::string title) : sections(std::move(sections)), title(std::move(title))
{
    struct Row
    {
        float width = 0.0f;
        float height = 0.0f;
        bool empty = true;
    };
    // Keyed by row number, so the totals do not depend on section order.
    std::map<int, Row> rows;
    for (const UISection& s : this->sections)
    {
        if (s.section != nullptr)
            addAndMakeVisible(s.section);
        Row& row = rows[s.row];
        row.width += s.width;
        // The row's first section sets its height; each later one can only lower it.
        row.height = row.empty ? s.height : std::min(row.height, s.height);
        row.empty = false;
    }
    for (const auto& [index, row] : rows)
    {
        totalWidth = std::max(totalWidth, row.width);
        totalHeight += row.height;
    }
}

void Page::resized()
{
    const float pageWidth = (float) getWidth();
    const float pageHeight = (float) getHeight();
    float x = 0.0f;
    float y = 0.0f;
    // A first section in row 0 keeps the start at 0,0. A first section in another row hits the
    // reset with empty lists, which also gives 0,0.
    int currentRow = 0;
    // The left and bottom edges of the sections placed in the current row, in order.
    std::vector<float> lefts;
    std::vector<float> bottoms;
    for (const UISection& s : sections)
    {
        if (s.row != currentRow)
        {
            // A reference that names no section of the previous row starts the row under its first.
            const size_t reference = s.reference >= 0 && (size_t) s.reference < lefts.size() ? (size_t) s.reference : 0;
            x = lefts.empty() ? 0.0f : lefts[reference];
            y = bottoms.empty() ? 0.0f : bottoms[reference];
            lefts.clear();
            bottoms.clear();
            currentRow = s.row;
        }
        // Width 1 of a total of 4 on an 800-pixel page gives 200. A zero total gives zero-sized
        // sections rather than a division by zero.
        const float w = totalWidth > 0.0f ? s.width * pageWidth / totalWidth : 0.0f;
        const float h = totalHeight > 0.0f ? s.height * pageHeight / totalHeight : 0.0f;
        if (s.section != nullptr)
            s.section->setBounds((int) x, (int) y, (int) w, (int) h);
        // Recorded even for a null section, so positions used as references still count it.
        lefts.push_back(x);
        bottoms.push_back(y + h);
        x += w;
    }
}
