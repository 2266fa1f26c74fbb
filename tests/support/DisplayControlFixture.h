#pragma once

#include "dsp/Common/Parameters/GenericTemplates.h"
#include "dsp/Common/Parameters/ParameterList.h"
#include "support/ControlFixture.h"

#include <cstdint>
#include <memory>
#include <string>

// Controls that the instrument's design does not use, against the real processor over a small
// parameter list of their own: the parameters those controls edit and the display values they
// show, which a test writes as the engine would.
class ViewParameterList : public ParameterList
{
public:
    enum Id : int32_t
    {
        TablePosition,   // 0 to 100 %, one display value: the live position as a proportion
        TableMorph,      // -100 to 100 %, one display value
        TableSymmetry,   // on/off
        Curvature,       // -1 to 1, default 0.25, one display value (a proportion of the range)
        CurveLevels,     // display only, four values
        CurveMode,       // 0 "Unipolar", 1 "Bipolar"
        Scope,           // display only, no values
        PhaserDepth,     // 0 to 100 %, no display value
        PhaserFrequency, // 20 Hz to 20 kHz
        idCount
    };

    static constexpr int curveLevelCount = 4;

    ViewParameterList() : ParameterList(idCount)
    {
        const GenericTemplates t;
        ParameterTemplate mode(0.0f, 1.0f, UnitInteger, { NotSmoothed });
        mode.indexFormatter = [](int32_t index) { return std::string(index == 0 ? "Unipolar" : "Bipolar"); };

        addTemplate(TablePosition, "TablePosition", t.percent, 0.0f, 1);
        addTemplate(TableMorph, "TableMorph", ParameterTemplate(-100.0f, 100.0f, UnitPercent), 0.0f, 1);
        addTemplate(TableSymmetry, "TableSymmetry", t.onOff, 0.0f, 0);
        addTemplate(Curvature, "Curvature", ParameterTemplate(-1.0f, 1.0f, UnitPlain), 0.25f, 1);
        addUI(CurveLevels, "CurveLevels", curveLevelCount);
        addTemplate(CurveMode, "CurveMode", mode, 0.0f, 0);
        addUI(Scope, "Scope", 0);
        addTemplate(PhaserDepth, "PhaserDepth", t.percent, 50.0f, 0);
        addTemplate(PhaserFrequency, "PhaserFrequency", t.filterCutoff, 1000.0f, 0);
    }

    std::vector<int64_t> getFavourites() override { return {}; }
};

// Controls over the real processor whose tree holds the parameters above.
class ViewControlTest : public ControlTest
{
protected:
    using Id = ViewParameterList::Id;

    ViewControlTest() { processor = makeProcessor(std::make_unique<ViewParameterList>()); }

    template <typename T = Parameter>
    T* parameter(Id id)
    {
        return dynamic_cast<T*>(kernel().getParameters()->getParameterById(id));
    }
    // A display value as the engine writes it.
    void display(Id id, float value, size_t index = 0) { kernel().setFeedbackValue(id, index, value); }
};
