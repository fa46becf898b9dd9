// The collector in the program: its frame with image windows, VTDATA32
// loaded by module name as sources reach it, a fake source whose handler
// keeps every request it gets, and the collector's commands called through
// the macro library as a macro calls them.
#pragma once

#include "tool_in_program.h"

#include "corimg.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtproto/datacollector.h"
#include "vtproto/toolproto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace collectortest {

// One request as the fake source got it: its type and a copy of the record
// (the buffers it pointed to are the collector's and gone afterwards).
struct Received {
    LONG type;
    DataCollectorRequest request;
    int statusesNotZero = 0; // Values: the statuses the collector did not clear
};

// What the fake source answers for one of its measurement codes.
struct Shape {
    uint16_t columns = 1;
    uint16_t rows = 1;
    uint16_t valueType = DataCollectorDouble;
    bool labels = false;           // 0x4000: one label per column
    std::string labelText = "";    // the label of column i is labelText + i (empty: "col" + i)
    LONG valuesResult = 1;         // the answer to Values
    uint16_t rowsWritten = 0xFFFF; // rows filled by Values (0xFFFF: all)
    int16_t status = ValueValid;   // written for every value
};

// The fake source: value (r, c) of code k is k * 1000 + r * 10 + c.
struct FakeSource {
    std::vector<Received> received;
    std::function<Shape(int32_t code)> shape = [](int32_t) { return Shape {}; };
    std::function<void(DataCollectorRequest&)> writeText; // text values

    static FakeSource& the()
    {
        static FakeSource s;
        return s;
    }
    static LONG handler(LONG type, DataCollectorRequest* r) { return the().answer(type, r); }
    static LONG otherHandler(LONG type, DataCollectorRequest* r) { return the().answer(type + 100, r); }

    LONG answer(LONG type, DataCollectorRequest* r)
    {
        Received got {type, *r};
        const LONG kind = type % 100;
        if (kind == DataCollectorValues && r->status)
            for (size_t i = 0; i < size_t(r->columns) * r->rows; ++i)
                got.statusesNotZero += r->status[i] != 0;
        received.push_back(got);
        const Shape s = shape(r->code);
        switch (kind) {
        case DataCollectorSizes:
            r->columns = s.columns;
            r->rows = s.rows;
            r->valueType = static_cast<uint16_t>(s.valueType | (s.labels ? DATA_COLLECTOR_HAS_LABELS : 0));
            return 1;
        case DataCollectorLabels:
            for (int i = 0; i < r->columns; ++i) {
                const std::string text = (s.labelText.empty() ? "col" : s.labelText) + std::to_string(i);
                std::memcpy(static_cast<char*>(r->data) + i * 130, text.data(), std::min<size_t>(text.size(), 130));
            }
            return 1;
        case DataCollectorValues:
            fill(*r, s);
            return s.valuesResult;
        default:
            return 1;
        }
    }

    void fill(DataCollectorRequest& r, const Shape& s) const
    {
        const int rows = std::min<int>(r.rows, s.rowsWritten);
        if ((r.valueType & 0xFF) == DataCollectorText && writeText) {
            writeText(r);
            return;
        }
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < r.columns; ++c) {
                const size_t i = size_t(row) * r.columns + c;
                const double v = r.code * 1000.0 + row * 10 + c;
                r.status[i] = s.status;
                switch (r.valueType & 0xFF) {
                case DataCollectorInt16:
                    static_cast<int16_t*>(r.data)[i] = static_cast<int16_t>(v);
                    break;
                case DataCollectorInt32:
                    static_cast<int32_t*>(r.data)[i] = static_cast<int32_t>(v);
                    break;
                case DataCollectorSingle:
                    static_cast<float*>(r.data)[i] = static_cast<float>(v);
                    break;
                case DataCollectorDouble:
                    static_cast<double*>(r.data)[i] = v;
                    break;
                default:
                    break;
                }
            }
    }
};

// The page of the collector's window that holds the control `id`.
inline HWND pageHolding(HWND window, int id)
{
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, id))
            return child;
    return nullptr;
}

// The lines of a dialog's list or combo box: `count` and `get` are its
// messages (LB_GETCOUNT and LB_GETTEXT, or CB_GETCOUNT and CB_GETLBTEXT).
inline std::vector<std::string> itemLines(HWND dialog, int id, UINT count, UINT get)
{
    std::vector<std::string> out;
    const auto n = SendDlgItemMessage(dialog, id, count, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[1024] = {};
        SendDlgItemMessage(dialog, id, get, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.emplace_back(text);
    }
    return out;
}

inline DataCollectorMeasDesc descriptor(int32_t code, const char* name, const char* label, const char* subs = nullptr)
{
    DataCollectorMeasDesc d {};
    d.code = code;
    d.param = code + 1;
    std::strncpy(d.name, name, sizeof d.name - 1);
    std::strncpy(d.label, label, sizeof d.label - 1);
    d.subLabels = subs;
    return d;
}

class CollectorInProgram : public ToolInProgram {
protected:
    CollectorInProgram()
        : ToolInProgram("VTDATA32")
    {
    }

    void SetUp() override
    {
        // The collector's settings as a new user has them (a page stores
        // what a test set when its window goes).
        ASSERT_NO_FATAL_FAILURE(openTool("Data Collector"));
        reg = tool<DataCollectRegisterProc>("DataCollectRegister");
        update = tool<DataCollectUpdateProc>("DataCollectUpdate");
        ASSERT_NE(reg, nullptr);
        ASSERT_NE(update, nullptr);
        const auto start = tool<InterfaceFunctionProc>("InterfaceFunction");
        ASSERT_NE(start, nullptr);
        ASSERT_EQ(start(nullptr, frame, 0, 0, 0, 2, nullptr), 0) << "the task made";
        FakeSource::the() = FakeSource {};
        events() = 0;
        ClientRegistration client {CLIENT_TYPE_FOLLOWS, &countEvents};
        slot = static_cast<int>(
            SendMessage(frame, MSG_APP_REQUEST, REQ_REGISTER_CLIENT, reinterpret_cast<LPARAM>(&client)));
    }

    void TearDown() override
    {
        VtDcUpdate(1);
        VtDcUnSelect("<all>", "", 0);
        for (const auto& d : registered)
            reg("Fake", "Fake", &d, 1, nullptr);
        registered.clear();
        if (slot >= 0)
            SendMessage(frame, MSG_APP_REQUEST, REQ_UNREGISTER_CLIENT, slot);
        // The task ends as at the program's exit: the next test of the
        // process starts with a new one (its settings, columns, window).
        BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
        closeTool();
    }

    // Registers the descriptors as the fake source "Fake" (withdrawn at the
    // test's end).
    void registerFake(std::vector<DataCollectorMeasDesc> list, DataCollectorHandlerProc h = &FakeSource::handler)
    {
        reg("Fake", "Fake", list.data(), static_cast<LONG>(list.size()), h);
        registered.insert(registered.end(), list.begin(), list.end());
    }

    static std::vector<Received>& received() { return FakeSource::the().received; }

    // The (type, code) of every request since the last call.
    static std::vector<std::pair<LONG, int32_t>> takeRequests()
    {
        std::vector<std::pair<LONG, int32_t>> out;
        for (const Received& r : received())
            out.emplace_back(r.type, r.request.code);
        received().clear();
        return out;
    }

    static LONG get(int code, int param = 0)
    {
        LONG value = -12345;
        const LONG r = VtDcGet(code, param, &value);
        return r < 0 ? r : value;
    }
    static std::string header(int column)
    {
        char text[4096] = {};
        VtDcSet(50, column);
        const LONG r = VtDcGetStr(50, sizeof text, text);
        return r >= 0 ? std::string(text) : "<" + std::to_string(r) + ">";
    }
    static std::string cellText(int column, int row)
    {
        char text[4096] = {};
        VtDcSet(50, column);
        VtDcSet(51, row);
        const LONG r = VtDcGetStr(200, sizeof text, text);
        return r >= 0 ? std::string(text) : "<" + std::to_string(r) + ">";
    }
    // Up to n numbers of the column from `row` down (empty and text cells
    // skipped).
    static std::vector<float> numbers(int column, int row, int n)
    {
        std::vector<float> out(static_cast<size_t>(n), -1.0f);
        VtDcSet(50, column);
        VtDcSet(51, row);
        const LONG got = VtDcGet(107, n, out.data());
        out.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return out;
    }

    CORIMG openImage(int width, int height, uint8_t value)
    {
        const CORIMG image = CorImgCreateEx(width, height, 1, IMC_GRAY, 0);
        EXPECT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < height; ++y)
            std::memset(CorImgGetRowPtr(area, y), value, static_cast<size_t>(width));
        CorImgCloseArea(area);
        windows.push_back(OpenImageWindow(nullptr, image, nullptr, 0));
        EXPECT_NE(windows.back(), nullptr);
        return image;
    }

    static int& events()
    {
        static int n = 0;
        return n;
    }
    static int WINAPI countEvents(HWND, int, int, UINT event, WPARAM, LPARAM)
    {
        if (event == 2039)
            ++events();
        return 0;
    }

    DataCollectRegisterProc reg = nullptr;
    DataCollectUpdateProc update = nullptr;
    std::vector<DataCollectorMeasDesc> registered;
    std::vector<HWND> windows;
    int slot = -1;
};

} // namespace collectortest
