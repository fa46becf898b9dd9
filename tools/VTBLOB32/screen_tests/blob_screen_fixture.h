// What the tool's screen tests share: the program's frame on the test's X
// server with one image window and the tool loaded over it (ToolScreen),
// the pictures they keep for a person to look at (blob-screens/ of the
// build's bin folder, or VT_SCREENSHOT_DIR), and the shared screen helpers
// of tool_screen.h.
//
//     blobscreen::ToolScreen run(display);
//     if (const int code = run.open(&screenImage)) return code;
//     vttest::XwdPicture pic;
//     if (run.shoot("name", pic) && blobscreen::countColour(pic, r, 0x00FF00) < 100) run.fail("...");
//     return run.result();
#pragma once

#include "tool_screen.h"

#include "blob.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace blobscreen {

using namespace toolscreen;

// The picture kept as `name`.png.
inline bool save(const vttest::XwdPicture& pic, const std::string& name)
{
    return savePicture(pic, std::string(VTBLOB32_BIN_DIR) + "/blob-screens", name);
}

// The tool's defaults set for a count of the grey ranges given, each
// {low, high}, chosen by hand rather than automatically.
inline void setRanges(blob::CountState& d, std::initializer_list<std::pair<float, float>> ranges)
{
    d.rangeCount = static_cast<LONG>(ranges.size());
    int r = 0;
    for (const auto& [low, high] : ranges) {
        d.ranges[r].low[0] = low;
        d.ranges[r].high[0] = high;
        ++r;
    }
    d.autoRange = 0;
}

// The frame and image window with the tool started over them, as the
// program starts a tool.
class ToolScreen : public ToolScreenBase {
public:
    explicit ToolScreen(std::string display)
        : ToolScreenBase(std::move(display), std::string(VTBLOB32_BIN_DIR) + "/blob-screens")
    {
    }

    // 0, or what the child ends with: 2 the display could not be used, 3 no
    // frame, 4 no image window, 5 the tool or its entries missing.  The
    // frame is 420 x 320 unless asked otherwise; without `makeImage` it
    // shows no image window.
    int open(CORIMG (*makeImage)(), SIZE frameSize = {420, 320})
    {
        if (const int code = openWith(makeImage, "VTBLOB32", frameSize))
            return code;
        macro = lookUp<MacroExecFunctionProc>("MacroExecFunction");
        using Engine = const blob::EngineEntries* (*)();
        auto engineEntries = lookUp<Engine>("BlobEngineEntries");
        if (!entry || !macro || !engineEntries)
            return 5;
        entry(nullptr, frame, 0, 0, 0, -1, nullptr);
        engine = engineEntries();
        return 0;
    }

    // The same with the tool's table of entries that its export `name`
    // answers in `table` (5 when the tool has no such export).
    template<typename Entries>
    int open(CORIMG (*makeImage)(), const char* name, const Entries*& table, SIZE frameSize = {420, 320})
    {
        if (const int code = open(makeImage, frameSize))
            return code;
        table = entries<Entries>(name);
        return table ? 0 : 5;
    }

    // The tool's table of entries that its export `name` answers, null
    // when the tool has no such export.
    template<typename Entries> const Entries* entries(const char* name) const
    {
        const auto table = lookUp<const Entries* (*)()>(name);
        return table ? table() : nullptr;
    }

    // The tool's main window as its menu item opens it, moved to (x, y);
    // null when it did not come up.
    HWND openMainWindow(int x, int y)
    {
        entry(nullptr, frame, 0, 0, 0, 1000, nullptr);
        vttest::settle(8);
        HWND main = FindWindow(nullptr, "ｶｳﾝﾄ/ｻｲｽﾞ");
        if (main)
            moveTo(main, x, y);
        return main;
    }

    // The macro commands' entry.
    MacroExecFunctionProc macro = nullptr;
    const blob::EngineEntries* engine = nullptr;
};

} // namespace blobscreen
