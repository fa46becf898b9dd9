// What the re-creation tests share: the tool in the program with one image
// window, the templates filled as the file reader fills them, the event
// loop run until a step of the interactive way has come, and the lines the
// re-creation said on the output window.
#pragma once

#include "measoracle.h"
#include "recreateentries.h"
#include "tool_in_program.h"

#include "corimg.h"
#include "ui/output.h"
#include "ui/statusbar.h"

#include <vtsys/harness.h>
#include <vtsys/winbase.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace recreatetest {

using vtmsur::FeatureTemplate;
using vtmsur::MeasurementDocument;
using vtmsur::MeasurementFeature;
using vtmsur::StoredEntry;
using vtmsur::ToolState;

inline const std::string kCreatingLoaded = "ロードした図形を作成します...";

inline FeatureTemplate Template(
    int type, int id, const std::string& name, std::vector<int> points, std::vector<int> parents = {}, int measure = 0)
{
    FeatureTemplate t;
    t.type = type;
    t.id = id;
    t.name = name;
    t.points = std::move(points);
    t.parentIds = std::move(parents);
    t.measure = measure;
    return t;
}

class RecreationInProgram : public ToolInProgram {
protected:
    RecreationInProgram()
        : ToolInProgram("Vtmsur32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("Measurements"));
        // The frame of the tests has no status bar of its own.
        BindStatusBar(frame);
        ASSERT_NE(CreateStatusBar(frame), nullptr);
        image = CorImgCreateEx(200, 160, 1, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        window = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(stubCommand(14060, {}), 0) << "a first command makes the tool's state";
        e = entries<vtmsur::RecreateEntries>("MeasRecreateEntries");
        ASSERT_NE(e, nullptr);
        s = e->state();
        ASSERT_NE(s, nullptr);
        ClearOutput();
    }
    void TearDown() override
    {
        if (e && !e->idle())
            e->cancel();
        CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        closeTool();
        BindStatusBar(nullptr);
    }

    // Runs the event loop until `done` holds (at most two seconds).
    bool pumpUntil(const std::function<bool()>& done) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            vtsys::harness::pumpPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Runs the event loop until the interactive way has shown `step`.
    bool pumpToStep(int step) const
    {
        return pumpUntil([&] {
            return s->templatePrompt.type >= 0 && s->templatePrompt.step == step && s->currentTemplate == step;
        });
    }

    // The features of the active image, in creation order.
    std::vector<const MeasurementFeature*> features() const
    {
        std::vector<const MeasurementFeature*> v;
        if (const MeasurementDocument* d = e->document())
            for (int i = 0; i < d->Count(); ++i)
                v.push_back(d->FeatureAt(i));
        return v;
    }
    const MeasurementFeature* named(const std::string& name) const
    {
        for (const MeasurementFeature* f : features())
            if (f->name == name)
                return f;
        return nullptr;
    }
    static std::vector<int> coordinates(const MeasurementFeature& f)
    {
        std::vector<int> v;
        for (const auto& p : f.points) {
            v.push_back(p.x);
            v.push_back(p.y);
        }
        return v;
    }
    static std::string joined(const std::vector<int>& v)
    {
        std::string text;
        for (int n : v)
            text += std::to_string(n) + " ";
        return text;
    }

    CORIMG image = -1;
    HWND window = nullptr;
    const vtmsur::RecreateEntries* e = nullptr;
    ToolState* s = nullptr;
};

} // namespace recreatetest
