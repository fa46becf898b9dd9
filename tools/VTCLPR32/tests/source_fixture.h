// The caliper in the program (its main frame and one image window
// in-process), with samplers and detectors set directly in its records.
#pragma once

#include "caliper_in_program.h"

#include "clpr.h"
#include "corimg.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace clprtest {

class CaliperSource : public CaliperInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CaliperInProgram::SetUp());
        image = CorImgCreateEx(64, 48, 1, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        ASSERT_NE(OpenImageWindow(nullptr, image, nullptr, 0), nullptr);
        vtsys::harness::pumpPending();
        task = clpr::Tool().task(true);
        ASSERT_NE(task, nullptr);
        state = task->activeState(true);
        ASSERT_NE(state, nullptr);
    }
    void TearDown() override { CaliperInProgram::TearDown(); }

    clpr::EdgeDetector& addDetector(const std::string& name, const std::string& label)
    {
        auto d = std::make_unique<clpr::EdgeDetector>();
        d->name = name;
        d->label = label;
        d->kind = clpr::kDerivative;
        task->detectors.push_back(std::move(d));
        return *task->detectors.back();
    }
    // A sampler whose outline stands for an overlay object (only compared),
    // with one edge list per task detector; made the current one.
    clpr::Sampler& addSampler(
        const std::string& name, std::vector<clpr::EdgeList> edges, double step = 1.0, std::vector<double> profile = {})
    {
        auto* outline = reinterpret_cast<CkGraphObj*>(&m_outlines[m_next++ % 8]);
        clpr::Sampler& s = state->addSampler(nullptr, outline, clpr::kToolLine, name);
        s.edges = std::move(edges);
        s.step = step;
        s.profile = std::move(profile);
        s.count = static_cast<int>(s.profile.size());
        state->selectedObject = outline;
        return s;
    }

    CORIMG image = -1;
    clpr::CaliperTask* task = nullptr;
    clpr::CaliperImageState* state = nullptr;

private:
    int m_outlines[8] = {};
    int m_next = 0;
};

} // namespace clprtest
