// The filter engine driven in the program: images with undo states, frame
// ranges and areas of interest, a progress callback that writes down what
// it is told, and an operation that stands in for the filters (it inverts
// 8-bit pixels, or hands back a copy of the area as the new image) so the
// engine's steps show whatever the filters themselves do.
#pragma once

#include "flt_fixture.h"

#include "engine.h"
#include "model/aoistate.h"
#include "model/settings.h"
#include "model/undo.h"
#include "requests/imagewin.h"
#include "ui/imagewin.h"

#include "corcnv.h"

#include <string>
#include <vector>

namespace flttest {

struct ProgressCall {
    int code;
    LPARAM a;
    LPARAM b;
    std::string text;
};

// What the progress callback and the stand-in operation saw.
struct EngineLog {
    std::vector<ProgressCall> progress;
    int cancelAtStep = -1; // the step position answered with a cancel
    std::vector<int> operatedFrames;
    std::vector<int> operatedIds;
};

inline EngineLog& engineLog()
{
    static EngineLog log;
    return log;
}

inline int WINAPI recordProgress(int code, LPARAM a, LPARAM b, LPARAM c)
{
    ProgressCall call {code, a, b, {}};
    if (code == PROGRESS_BEGIN && c)
        call.text = reinterpret_cast<const char*>(c);
    engineLog().progress.push_back(call);
    return code == PROGRESS_STEP && engineLog().cancelAtStep >= 0 && a == engineLog().cancelAtStep ? 1 : 0;
}

// 255 - v on every 8-bit sample of the area's rectangle; a copy of the area
// for the filters that make a new image.
inline int invertArea(int filterId, CORAREA area, CORIMG* newImage)
{
    LONG frame = -1;
    CorImgAreaInfo(area, COR_CTL_AREA_FRAME, 0, 0, &frame);
    engineLog().operatedFrames.push_back(static_cast<int>(frame));
    engineLog().operatedIds.push_back(filterId);
    if (filterId == flt::kExtractBkgnd || filterId == flt::kReduce || filterId == flt::kDistance) {
        *newImage = CorCnvToType(area, IMC_GRAY, nullptr);
        return *newImage >= 0 ? 0 : -5;
    }
    SHORT size[2] = {};
    CorImgAreaInfo(area, COR_CTL_AREA_SIZE, 0, 0, size);
    LONG type = -1;
    CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type);
    const int samples = size[0] * channelsOf(static_cast<int>(type));
    for (int y = 0; y < size[1]; ++y) {
        auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < samples; ++x)
            row[x] = static_cast<uint8_t>(255 - row[x]);
    }
    return 0;
}

inline std::vector<double> inverted(std::vector<double> v)
{
    for (double& s : v)
        s = 255 - s;
    return v;
}

class FilterEngine : public FilterTool {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FilterTool::SetUp());
        using HookEntry = FltEngineTestHook* (*)();
        auto entry = reinterpret_cast<HookEntry>(GetProcAddress(module, "FltEngineTestHookForTest"));
        ASSERT_NE(entry, nullptr);
        hook = entry();
        resetHook();
        engineLog() = EngineLog {};
        savedUndo = programSettings().prfUndoBuffers;
        savedFrameUndo = programSettings().prfFrameUndoBuffers;
        programSettings().prfUndoBuffers = 4;
        programSettings().prfFrameUndoBuffers = 1;
    }

    void TearDown() override
    {
        if (hook)
            resetHook();
        programSettings().prfUndoBuffers = savedUndo;
        programSettings().prfFrameUndoBuffers = savedFrameUndo;
        FilterTool::TearDown();
    }

    void resetHook() { *hook = FltEngineTestHook {-1, 0, 0, 0, nullptr}; }
    void standIn() { hook->operation = &invertArea; }

    flt::FilterParams params(int id)
    {
        flt::FilterParams p = state().current;
        p.filterId = id;
        return p;
    }

    void apply(const flt::FilterParams& p, ProgressCallback callback = nullptr, HWND page = nullptr)
    {
        e->applyFilter(page, p, callback, state());
    }

    ImageWindowRecord* record(HWND window = nullptr) { return findImageWindow(window ? window : view); }

    static bool undoMark(CORIMG image)
    {
        LONG size = 0;
        if (CorImgGetDataSize(image, flt::kUndoTag, &size) != 0 || size != 4)
            return false;
        LONG value = 0;
        return CorImgGetData(image, flt::kUndoTag, &value) == 0 && value == 1;
    }

    static void setRange(CORIMG image, LONG first, LONG count, LONG on = 1)
    {
        COR_FRAME_RANGE range {first, count, on};
        ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    }

    // A rectangle AOI on the active window, made the image's as the engine
    // asks for it.
    void setRectAoi(int left, int top, int right, int bottom) { ApplyRectAoi(view, RECT {left, top, right, bottom}); }

    int imageCount()
    {
        ImageListRequest list {};
        SendMessage(frame, MSG_APP_REQUEST, REQ_LIST_IMAGES, reinterpret_cast<LPARAM>(&list));
        return list.count;
    }

    // Whether the filters' own operations are in the library (a Sobel on a
    // small image succeeds).
    bool operationsBuilt()
    {
        const CORIMG probe = CorImgCreate(4, 4, IMC_GRAY, 0);
        CORAREA area = CorImgOpenArea(probe, COR_ACCESS_READWRITE, nullptr);
        flt::FilterParams p = params(flt::kSobel);
        flt::RunOptions options;
        CORIMG none = -1;
        const int rc = e->runOperation(area, p, state(), nullptr, &none, options);
        CorImgCloseArea(area);
        CorImgFree(probe);
        return rc == 0;
    }

    std::vector<int> steps() const
    {
        std::vector<int> out;
        for (const ProgressCall& c : engineLog().progress)
            if (c.code == PROGRESS_STEP)
                out.push_back(static_cast<int>(c.a));
        return out;
    }

    int progressCalls(int code) const
    {
        int n = 0;
        for (const ProgressCall& c : engineLog().progress)
            n += c.code == code;
        return n;
    }

    FltEngineTestHook* hook = nullptr;
    int savedUndo = 0;
    int savedFrameUndo = 0;
};

} // namespace flttest
