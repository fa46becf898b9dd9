// The measurement tool's task in the program (its main frame and an image
// window in-process), with helpers that draw overlay objects as the
// overlay's creating tools do and hand them to the creation rule.
#pragma once

#include "tool_in_program.h"

#include "meastools.h"

#include "corimg.h"
#include "model/record.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "recorded_statements.h"

namespace meastest {

using recorded::TakeStatements;

class MeasTools : public ToolInProgram {
protected:
    MeasTools()
        : ToolInProgram("Vtmsur32")
    {
    }
    void SetUp() override
    {
        // The tool's settings section emptied at the start and the end: the
        // options a test sets do not reach the next.
        ASSERT_NO_FATAL_FAILURE(openTool("Measurements"));
        vtmsur::tool().dropTask();
        vtmsur::tool().Enter(frame, nullptr);
        image = CorImgCreateEx(400, 300, 1, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(view, nullptr);
        task = vtmsur::tool().task(true);
        ASSERT_NE(task, nullptr);
        state = task->state(true);
        overlay = vtmsur::ActiveOverlay(*task, true);
        ASSERT_NE(overlay, nullptr);
        state->options.linePoints = 10;
        state->options.circlePoints = 3;
        state->options.arcPoints = 3;
        vtsys::harness::clearBeeps();
        vtsys::harness::clearShownMessageBoxes();
    }
    void TearDown() override
    {
        vtsys::harness::setMessageBoxResponder(nullptr);
        CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        vtmsur::tool().dropTask();
        closeTool();
    }

    vtmsur::MeasurementDocument& document() const { return *vtmsur::DocumentOf(*task, overlay); }

    // Creation finished as the overlay's tool finishes it (without the
    // notification: the test calls the rule itself).
    CkGraphObj* finished(CkGraphObj* o) const
    {
        o->ModifyStyle(GOS_NOTIFY, 0);
        o->CreationDone(TRUE);
        o->ModifyStyle(0, GOS_NOTIFY);
        return o;
    }
    CkGraphObj* point(int x, int y, int shape = 3) const
    {
        CkGraphObj* o = overlay->CreateObj(RUNTIME_CLASS(CkGraphObjPoint), shape, TRUE);
        overlay->AddObj(o);
        o->MoveObjTo(CPoint(x, y), FALSE, FALSE);
        return finished(o);
    }
    CkGraphObj* line(int x0, int y0, int x1, int y1) const
    {
        CkGraphObj* o = overlay->CreateObj(RUNTIME_CLASS(CkGraphObjLine), 0, TRUE);
        overlay->AddObj(o);
        o->MoveObjTo(CPoint(x0, y0), FALSE, FALSE);
        o->MoveHandleTo(2, CPoint(x1, y1), FALSE, FALSE);
        return finished(o);
    }
    // A drawn object handed to the creation rule of the armed tool.
    vtmsur::MeasurementFeature* make(CkGraphObj* o) const { return vtmsur::CreationRule(*task, o); }
    vtmsur::MeasurementFeature* makeLine(int x0, int y0, int x1, int y1) const
    {
        state->currentTool = vtmsur::kKindLine;
        return make(line(x0, y0, x1, y1));
    }
    vtmsur::MeasurementFeature* makePoint(int x, int y) const
    {
        state->currentTool = vtmsur::kKindPoint;
        return make(point(x, y, 0));
    }
    // A derived feature of a selection tool from two features.
    vtmsur::MeasurementFeature* derive(
        int type, const vtmsur::MeasurementFeature* a, const vtmsur::MeasurementFeature* b) const
    {
        state->currentTool = type;
        state->collected = {a->id, b->id};
        return vtmsur::CreateDerived(*task, type);
    }
    CkGraphObj* objectOf(const vtmsur::MeasurementFeature& f, int which = 0) const
    {
        return vtmsur::ObjectOfFeature(overlay, f, which);
    }
    int countKind(int kind) const
    {
        int n = 0;
        for (int i = 0; i < document().Count(); ++i)
            n += document().FeatureAt(i)->kind == kind ? 1 : 0;
        return n;
    }
    bool holds(const vtmsur::MeasurementFeature* f) const { return document().IndexOf(f) >= 0; }
    // Moves a line or point object by (dx, dy) as a drag does and tells the tool.
    void moveBy(CkGraphObj* o, int dx, int dy) const
    {
        const std::vector<CPoint> p = pointsOf(o);
        o->MoveObjTo(CPoint(p[0].x + dx, p[0].y + dy), FALSE, FALSE);
        if (o->IsKindOf(RUNTIME_CLASS(CkGraphObjLine)))
            o->MoveHandleTo(2, CPoint(p[1].x + dx, p[1].y + dy), FALSE, FALSE);
        vtmsur::MovedRule(*task, o, OVN_MOVED);
    }
    static std::vector<CPoint> pointsOf(CkGraphObj* o)
    {
        std::vector<CPoint> p;
        o->GetPointArray(p);
        return p;
    }

    CORIMG image = -1;
    HWND view = nullptr;
    vtmsur::MeasurementTask* task = nullptr;
    vtmsur::ToolState* state = nullptr;
    CkGraphOverlay* overlay = nullptr;
};

} // namespace meastest
