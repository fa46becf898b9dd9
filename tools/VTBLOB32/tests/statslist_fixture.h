// The tool's table windows in the program's process: images of objects
// whose areas the test chooses, counted over one or two ranges, the tool's
// macro commands called as the program calls them, and a grid's text read
// back through the grid control's own output (tab-separated, unpadded).
#pragma once

#include "engine_fixture.h"

#include "ksgrid_grid.h"
#include "statslist.h"
#include "vtmcall32.h"
#include "vtutil/settings.h"

#include <vtsys/harness.h>
#include <vtsys/winbase.h>
#include <vtsys/wingdi.h>
#include <vtsys/winreg.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tabletest {

// A horizontal bar of `length` pixels of value `grey` at (x, y).
struct Bar {
    int x, y, length;
    double grey;
};

// Bars laid out ten to a row, on every other image row, so that no two
// touch (4- or 8-connected): the objects of a count are the bars, in the
// order given, and their areas are the lengths (at most 50).
inline std::vector<Bar> barsOf(const std::vector<int>& lengths, const std::vector<double>& greys)
{
    std::vector<Bar> bars;
    for (size_t i = 0; i < lengths.size(); ++i)
        bars.push_back({int(i % 10) * 52 + 1, int(i / 10) * 2 + 1, lengths[i], greys[i]});
    return bars;
}

inline enginetest::PixelRule barRule(const std::vector<Bar>& bars, int width, int height)
{
    std::vector<double> px(size_t(width) * size_t(height), 0.0);
    for (const Bar& b : bars)
        for (int x = b.x; x < b.x + b.length; ++x)
            px[size_t(b.y) * size_t(width) + size_t(x)] = b.grey;
    return [px = std::move(px), width](int x, int y) { return px[size_t(y) * size_t(width) + size_t(x)]; };
}

// Tab-separated lines split into fields.
inline std::vector<std::vector<std::string>> fieldsOf(const std::string& text)
{
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> fields;
        size_t at = 0;
        for (;;) {
            const size_t tab = line.find('\t', at);
            fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos)
                break;
            at = tab + 1;
        }
        lines.push_back(fields);
    }
    return lines;
}

class TableWindows : public enginetest::CountTool {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CountTool::SetUp());
        auto table
            = reinterpret_cast<const blob::TableWindowEntries* (*)()>(GetProcAddress(module, "BlobTableWindowEntries"));
        ASSERT_NE(table, nullptr);
        windows = table();
        grid = LoadLibrary("KSGRID32");
        ASSERT_NE(grid, nullptr);
        toHandle = reinterpret_cast<ToHandle>(GetProcAddress(grid, "GridToHandle"));
        ASSERT_NE(toHandle, nullptr);
    }

    void TearDown() override
    {
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::setMessageBoxResponder(nullptr);
        if (windows)
            windows->setLocator(nullptr);
        if (e) {
            blob::Tool& t = e->tool();
            for (HWND* w : {&t.statistics, &t.cluster})
                if (*w && IsWindow(*w))
                    DestroyWindow(*w);
        }
        if (grid)
            FreeLibrary(grid);
        // A macro command started the tool as the program does, with its
        // client procedure: its end and stored settings are not the next
        // test's.  Closing the images frees their records then.
        if (e && e->tool().slot >= 0) {
            CloseAllImages();
            images.clear();
            BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
            if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
                RegDeleteTree(root, "ObjectCounting");
                CloseRootKey(root);
            }
        }
        CountTool::TearDown();
    }

    // A macro command with plain values and, when given, an output block
    // after them.
    LONG macro(int command, std::vector<LONG_PTR> values, void* out = nullptr, LONG outSize = 0)
    {
        MacroRequest request {};
        request.size = MACRO_REQUEST_SIZE;
        for (LONG_PTR v : values)
            request.values[request.argCount++] = v;
        if (out) {
            request.flags[request.argCount] = MACRO_ARG_OUT;
            request.sizes[request.argCount] = outSize;
            request.values[request.argCount++] = reinterpret_cast<LONG_PTR>(out);
        }
        ProgressCallback progress = nullptr;
        return CountTool::macro(frame, command, &request, &progress);
    }

    // VtBlbGet 115: the statistics of `id` over range p1 - 1 (all for 0).
    LONG statsOf(int p1, int id, OPXBLB_STATS& out)
    {
        out = OPXBLB_STATS {};
        return macro(4180, {115, p1, id}, &out, sizeof out);
    }

    // The text of a window's grid as the grid writes it, in fields.
    std::vector<std::vector<std::string>> gridFields(HWND window)
    {
        HWND item = GetDlgItem(window, blob::kTableGridId);
        HGLOBAL block = item ? toHandle(item, GRID_SAVE_NO_PADDING) : nullptr;
        if (!block)
            return {};
        std::string text;
        if (const char* p = static_cast<const char*>(GlobalLock(block))) {
            text = p;
            GlobalUnlock(block);
        }
        GlobalFree(block);
        return fieldsOf(text);
    }

    // Counts the bars over `ranges` (low, high pairs), every measurement
    // the fixture enables being measured.
    void countBars(const std::vector<Bar>& bars, const std::vector<std::pair<float, float>>& ranges)
    {
        const int width = 10 * 52 + 2;
        int height = 3;
        for (const Bar& b : bars)
            height = std::max(height, b.y + 2);
        openImage(width, height, IMC_GRAY, barRule(bars, width, height));
        defaults().rangeCount = LONG(ranges.size());
        for (size_t r = 0; r < ranges.size(); ++r) {
            defaults().ranges[r].low[0] = ranges[r].first;
            defaults().ranges[r].high[0] = ranges[r].second;
        }
        ASSERT_EQ(e->countObjects(-1, -1), 0);
    }

    // The grid's text with the grid control's save flags, as the grid
    // writes it itself.
    std::string gridText(HWND window, LONG flags)
    {
        HWND item = GetDlgItem(window, blob::kTableGridId);
        HGLOBAL block = item ? toHandle(item, flags) : nullptr;
        std::string text;
        if (!block)
            return text;
        if (const char* p = static_cast<const char*>(GlobalLock(block))) {
            text = p;
            GlobalUnlock(block);
        }
        GlobalFree(block);
        return text;
    }

    std::string clipboardText()
    {
        std::string text;
        if (!OpenClipboard(frame))
            return "<no clipboard>";
        if (HANDLE h = GetClipboardData(CF_TEXT))
            if (const char* p = static_cast<const char*>(GlobalLock(h))) {
                text = p;
                GlobalUnlock(h);
            }
        CloseClipboard();
        return text;
    }

    static std::string fileText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A fresh folder for the files a test writes.
    static std::string freshFolder() { return CountTool::freshFolder("tables"); }

    // Sends a window's print command with the program's PDF printer as the
    // default one: the number of files the print wrote into a fresh folder.
    int printedFiles(HWND window, UINT command)
    {
        const std::string folder = freshFolder();
        if (folder.empty())
            return -1;
        setenv("VISTREL_PRINTER", VTSYS_PDF_PRINTER_NAME, 1);
        setenv("VISTREL_PRINT_DIR", folder.c_str(), 1);
        SendMessage(window, WM_COMMAND, command, 0);
        unsetenv("VISTREL_PRINTER");
        unsetenv("VISTREL_PRINT_DIR");
        int files = 0;
        if (DIR* d = opendir(folder.c_str())) {
            while (dirent* entry = readdir(d))
                if (entry->d_name[0] != '.') {
                    ++files;
                    std::remove((folder + "/" + entry->d_name).c_str());
                }
            closedir(d);
        }
        rmdir(folder.c_str());
        return files;
    }

    bool clipboardHolds(UINT format)
    {
        if (!OpenClipboard(frame))
            return false;
        const bool held = IsClipboardFormatAvailable(format) != FALSE;
        CloseClipboard();
        return held;
    }

    // The picture of the window's table goes to the clipboard, unrecorded;
    // the print goes to the printer and is recorded as `printed`.
    void expectPictureAndPrint(HWND window, const std::string& printed)
    {
        ResetStatementBuffer();
        SendMessage(window, WM_COMMAND, 7005, 0);
        EXPECT_TRUE(clipboardHolds(CF_METAFILEPICT));
        EXPECT_EQ(RecordedText(), "");
        EXPECT_EQ(printedFiles(window, 118), 1);
        EXPECT_EQ(RecordedText(), statement(printed));
    }

    std::string loadString(UINT id)
    {
        char buffer[256] = {};
        LoadString(reinterpret_cast<HINSTANCE>(module), id, buffer, sizeof buffer);
        return buffer;
    }

    using ToHandle = HGLOBAL (*)(HWND, LONG);
    ToHandle toHandle = nullptr;
    HMODULE grid = nullptr;
    const blob::TableWindowEntries* windows = nullptr;
};

} // namespace tabletest
