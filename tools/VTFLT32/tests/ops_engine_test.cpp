// The image operations engine in process: every row of the operation table
// on every image type, with an image and with a number as second operand,
// beside numpy (tests/oracle/ops.py, which writes out the operation
// library's documented rules: integer results rounded half up and clipped,
// division by zero to the top value, floating point unclamped); and the
// edge cases of the operands, destinations, statements and frame ranges.
#include "flt_engine_fixture.h"
#include "oracle_files.h"
#include "template_mode.h"
#include "opshook.h"

#include "model/macroflags.h"
#include "model/menu.h"
#include "opxop.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>

namespace flttest {
namespace opsengine {
namespace {

struct TypeInfo {
    int type;
    const char* name;
    double top; // 0: floating point
    int channels;
};

const TypeInfo kTypes[] = {
    {IMC_BILEVEL, "bilevel", 1, 1},
    {IMC_GRAY, "grey 8", 255, 1},
    {IMC_GRAY12, "grey 12", 4095, 1},
    {IMC_GRAY16, "grey 16", 65535, 1},
    {IMC_RGB, "RGB 24", 255, 3},
    {IMC_RGB36, "RGB 36", 4095, 3},
    {IMC_RGB48, "RGB 48", 65535, 3},
    {IMC_FLOAT, "float", 0, 1},
};

int typeOf(CORIMG image)
{
    LONG type = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    return int(type);
}

// Samples of any type, bilevel packed most significant bit first.
void putSamples(CORIMG image, int w, int h, int type, const std::vector<double>& v, int frame = 0)
{
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame);
    ASSERT_NE(area, nullptr);
    const int channels = channelsOf(type);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
        for (int i = 0; i < w * channels; ++i) {
            const double s = v[size_t(y * w * channels + i)];
            switch (type) {
            case IMC_BILEVEL:
                if (s != 0)
                    row[i / 8] = uint8_t(row[i / 8] | (0x80 >> (i % 8)));
                else
                    row[i / 8] = uint8_t(row[i / 8] & ~(0x80 >> (i % 8)));
                break;
            case IMC_GRAY:
            case IMC_RGB:
                row[i] = uint8_t(s);
                break;
            case IMC_FLOAT:
                reinterpret_cast<float*>(row)[i] = float(s);
                break;
            default:
                reinterpret_cast<uint16_t*>(row)[i] = uint16_t(s);
                break;
            }
        }
    }
    CorImgCloseArea(area);
}

std::vector<double> getSamples(CORIMG image, int frame = 0)
{
    std::vector<double> out;
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame);
    if (!area)
        return out;
    SHORT size[2] = {};
    CorImgAreaInfo(area, 20, 0, 0, size);
    const int type = typeOf(image);
    if (type != IMC_BILEVEL) {
        CorImgCloseArea(area);
        return readPixels(image, frame);
    }
    for (int y = 0; y < size[1]; ++y) {
        const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < size[0]; ++x)
            out.push_back((row[x / 8] >> (7 - x % 8)) & 1);
    }
    CorImgCloseArea(area);
    return out;
}

class OpsEngine : public FilterEngine {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FilterEngine::SetUp());
        using Table = const flt::OpsTestEntries* (*)();
        auto table = reinterpret_cast<Table>(GetProcAddress(module, "FltOpsTestEntries"));
        ASSERT_NE(table, nullptr);
        ops = table();
        using Hook = FltOpsTestHook* (*)();
        auto hookEntry = reinterpret_cast<Hook>(GetProcAddress(module, "FltOpsTestHookForTest"));
        ASSERT_NE(hookEntry, nullptr);
        opsHook = hookEntry();
        *opsHook = FltOpsTestHook {-1, 0, 0, 0};
    }
    void TearDown() override
    {
        if (opsHook)
            *opsHook = FltOpsTestHook {-1, 0, 0, 0};
        if (ops)
            ops->releaseState(frame);
        FilterEngine::TearDown();
    }

    // A new image of the samples in a window of its own (the active one).
    HWND show(int w, int h, int type, const std::vector<double>& v, int frames = 1)
    {
        const CORIMG image = CorImgCreateEx(w, h, frames, type, 0);
        EXPECT_GE(image, 0);
        for (int f = 0; f < frames; ++f)
            putSamples(image, w, h, type, v, f);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        return view;
    }

    HWND activeWindow()
    {
        const LRESULT w = SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0);
        return w > 0 ? vtHandleFromId<HWND>(static_cast<uint32_t>(w)) : nullptr;
    }

    static void activate(HWND view)
    {
        const HWND child = FindFrameOfView(view);
        ASSERT_NE(child, nullptr);
        SendMessage(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
    }

    CORIMG imageOf(HWND window)
    {
        return CORIMG(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_IMAGE, LPARAM(window)));
    }

    flt::OpsToolState& opsState()
    {
        flt::OpsToolState* s = ops->getOrCreateState(frame);
        EXPECT_NE(s, nullptr);
        return *s;
    }

    flt::OpsSettings settings(int button, HWND first, HWND second, int numberMode = 0)
    {
        flt::OpsSettings s {};
        s.destination = flt::kToFirstOperand;
        s.scale = 1;
        s.operation = button;
        s.first = first;
        s.second = second;
        s.numberMode = numberMode;
        return s;
    }

    int apply(const flt::OpsSettings& s, ProgressCallback progress = nullptr)
    {
        flt::OpsToolState& st = opsState();
        st.progress = progress;
        return ops->apply(s, nullptr, st);
    }

    int docOf(HWND window) { return int(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_DOC_ID, LPARAM(window))); }

    // A macro command in process, as the program calls the entry.
    LONG command(int number, std::vector<LONG_PTR> values, const void* data = nullptr, LONG dataSize = 0)
    {
        MacroRequest request {};
        request.argCount = SHORT(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            request.values[i] = values[i];
        if (data) {
            request.values[0] = reinterpret_cast<LONG_PTR>(data);
            request.flags[0] = MACRO_ARG_IN;
            request.sizes[0] = dataSize;
        }
        return macroCommand("OpsMacroExecFunction", number, request, -1);
    }

    static LONG_PTR floatBits(float f)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        return LONG_PTR(bits);
    }

    const flt::OpsTestEntries* ops = nullptr;
    FltOpsTestHook* opsHook = nullptr;
};

std::vector<double> randomSamples(const TypeInfo& t, size_t n, std::mt19937& rng)
{
    std::vector<double> v(n);
    if (t.top == 0) {
        std::uniform_int_distribution<int> q(-16, 32);
        for (double& x : v)
            x = q(rng) / 4.0; // quarters: exact in float, zeros among them
        return v;
    }
    std::uniform_int_distribution<int> d(0, int(t.top));
    for (double& x : v)
        x = d(rng);
    // Both ends of the range and a zero to divide by.
    v[0] = 0;
    v[1] = t.top;
    return v;
}

struct TableCase {
    int row;
    const TypeInfo* type;
    bool image;
    double value;
    std::vector<double> a, b;
    std::string label;
};

// Whether the library serves the operation on the type (floating point
// takes Set among the image logic, Set and AND among the number logic).
bool served(const flt::OperationRow& row, const TypeInfo& t, bool image)
{
    if (t.top != 0 || !(row.flags & flt::kOpLogic))
        return true;
    return row.code == OPL_SET || (!image && row.code == OPL_AND);
}

// The values a row is tried with: offsets and factors with an image,
// numbers within the type's range with a number.
std::vector<double> valuesOf(const flt::OperationRow& row, const TypeInfo& t, bool image)
{
    const double top = t.top == 0 ? 8 : t.top;
    if (image) {
        if (row.flags & flt::kOpOffset)
            return {0, t.top == 0 ? 1.25 : std::round(top / 9), t.top == 0 ? -2.5 : -std::round(top / 5)};
        if (row.flags & flt::kOpScaled)
            return {1, 0.5, 3};
        return {0};
    }
    if (row.flags & flt::kOpLogic)
        return {std::min(double(0x5A5A), t.top == 0 ? 0.0 : t.top), t.top == 0 ? 7.0 : std::round(top / 3)};
    switch (row.code) {
    case OPA_MULT:
        return {0.5, 3};
    case OPA_DIV:
        return {2, 0.25};
    case OPA_INV:
        return {5, t.top == 0 ? 1 : top};
    case OPA_X2Y:
        return {2, 0.5};
    case OPA_X2:
    case OPA_SQR:
    case OPA_LOG:
    case OPA_EXP:
        return {0};
    default:
        return {t.top == 0 ? 2.5 : std::round(top / 7)};
    }
}

TEST_F(OpsEngine, EveryOperationOnEveryTypeAgreesWithNumpy)
{
    const std::string py = flttest::pythonWith("numpy");
    if (py.empty())
        GTEST_SKIP() << "no python3 with numpy";
    char pattern[] = "/tmp/vtflt-ops-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const std::string folder = made;
    constexpr int W = 9, H = 4;
    std::mt19937 rng(35);
    const flt::OperationRow* table = ops->table();
    std::vector<TableCase> cases;
    for (int row = 0; row < flt::kOperationRows; ++row)
        for (const TypeInfo& t : kTypes)
            for (const bool image : {true, false}) {
                const flt::OperationRow& r = table[row];
                const bool offered = image ? (r.flags & flt::kOpWithImage) != 0 : (r.flags & flt::kOpWithNumber) != 0;
                if (!offered || !served(r, t, image))
                    continue;
                for (const double value : valuesOf(r, t, image)) {
                    const size_t n = size_t(W * H * t.channels);
                    cases.push_back({row, &t, image, value, randomSamples(t, n, rng), randomSamples(t, n, rng),
                        std::string(r.constant) + " " + t.name + (image ? " image " : " number ")
                            + std::to_string(value)});
                }
            }

    // One run of the oracle for every case.
    std::string list;
    for (size_t i = 0; i < cases.size(); ++i) {
        const TableCase& c = cases[i];
        const std::string base = folder + "/" + std::to_string(i);
        flttest::writeDoubles(base + ".a", c.a);
        flttest::writeDoubles(base + ".b", c.b);
        const bool logic = (table[c.row].flags & flt::kOpLogic) != 0;
        char value[64];
        std::snprintf(value, sizeof value, "%.17g", c.value);
        list += std::string(logic ? "logic-" : "") + (c.image ? "image " : "number ") + table[c.row].constant + " "
            + std::to_string(int(c.type->top)) + " " + value + " " + base + ".a " + base + ".b " + base + ".out\n";
    }
    {
        std::ofstream f(folder + "/cases");
        f << list;
    }
    const int status = std::system((py + " '" + flttest::oracleScript("ops.py") + "' '" + folder + "/cases'").c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    for (size_t i = 0; i < cases.size(); ++i) {
        const TableCase& c = cases[i];
        SCOPED_TRACE(c.label);
        const std::vector<double> want = flttest::readDoubles(folder + "/" + std::to_string(i) + ".out", c.a.size());
        ASSERT_EQ(want.size(), c.a.size());
        const HWND second = show(W, H, c.type->type, c.b);
        const HWND first = show(W, H, c.type->type, c.a);
        flt::OpsSettings s = settings(table[c.row].button, first, c.image ? second : nullptr, c.image ? 0 : 1);
        s.offset = s.scale = c.value;
        s.realValues[0] = s.realValues[1] = s.realValues[2] = c.value;
        // The logic rows take whole numbers of 0 and more; the others ignore these.
        s.intValues[0] = s.intValues[1] = s.intValues[2] = uint16_t(std::clamp(c.value, 0.0, 65535.0));
        if (table[c.row].flags & flt::kOpNumerator)
            s.scale = c.value;
        EXPECT_EQ(apply(s), 0);
        const std::vector<double> got = getSamples(imageOf(first));
        ASSERT_EQ(got.size(), want.size());
        size_t wrong = 0, where = 0;
        for (size_t k = 0; k < got.size(); ++k) {
            const double tolerance = c.type->top == 0 ? 1e-6 * std::max(1.0, std::abs(want[k])) : 0;
            const bool same = std::isnan(want[k]) ? std::isnan(got[k])
                : std::isinf(want[k])             ? got[k] == want[k]
                                                  : std::abs(got[k] - want[k]) <= tolerance;
            if (!same && wrong++ == 0)
                where = k;
        }
        EXPECT_EQ(wrong, 0u) << "first at sample " << where << ": a " << c.a[where] << " b " << c.b[where] << " got "
                             << got[where] << " numpy " << want[where];
        CloseAllImages();
    }
    std::system(("rm -rf '" + folder + "'").c_str());
}

const std::vector<double> kRamp8 = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110};

// An arithmetic code that no row carries performs AND and records a logic
// statement; a logic code 6 selects the Set row, an arithmetic row, whose
// statement is the arithmetic one.
TEST_F(OpsEngine, UnknownArithmeticCodeIsAndAndSixIsSet)
{
    const HWND second = show(4, 3, IMC_GRAY, std::vector<double>(12, 0x0F));
    const HWND first = show(4, 3, IMC_GRAY, kRamp8);
    const int doc = docOf(second);
    EXPECT_EQ(command(15020, {doc, floatBits(0), 8, 0}), docOf(first));
    std::vector<double> want;
    for (double v : kRamp8)
        want.push_back(double(int(v) & 0x0F));
    EXPECT_EQ(getSamples(imageOf(first)), want);
    EXPECT_EQ(RecordedText(), statement("VtOpImageLogic(" + std::to_string(doc) + ", OPL_AND, 0)"));

    ResetStatementBuffer();
    EXPECT_EQ(command(15030, {doc, OPL_SET, 0}), docOf(first));
    EXPECT_EQ(getSamples(imageOf(first)), std::vector<double>(12, 0x0F));
    EXPECT_EQ(RecordedText(), statement("VtOpImageArithmetics(" + std::to_string(doc) + ", 0.0, OPA_SET, 0)"));
}

// With the second operand the active window, the statement names the
// first operand with flag 2; played back with that image active it does
// the same.
TEST_F(OpsEngine, SecondOperandActiveRecordsTheFirstWithFlagTwoAndReplays)
{
    const std::vector<double> b = {5, 5, 5, 5, 9, 9, 9, 9, 1, 1, 1, 1};
    const HWND first = show(4, 3, IMC_GRAY, kRamp8);
    const HWND second = show(4, 3, IMC_GRAY, b);
    ASSERT_EQ(activeWindow(), second);
    flt::OpsSettings s = settings(1011, first, second); // subtract
    s.offset = 3;
    ASSERT_EQ(apply(s), 0);
    const std::vector<double> once = getSamples(imageOf(first));
    for (size_t i = 0; i < once.size(); ++i)
        EXPECT_EQ(once[i], std::clamp(kRamp8[i] - b[i] + 3, 0.0, 255.0)) << i;
    const std::string recorded = "VtOpImageArithmetics(" + std::to_string(docOf(first)) + ", 3.0, OPA_SUB, 2)";
    EXPECT_EQ(RecordedText(), statement(recorded));

    // Played back: the first image's document id with flag 2, the other
    // image active.
    putSamples(imageOf(first), 4, 3, IMC_GRAY, kRamp8);
    ResetStatementBuffer();
    ASSERT_EQ(activeWindow(), second);
    EXPECT_EQ(command(15020, {docOf(first), floatBits(3), OPA_SUB, 2}), docOf(second));
    EXPECT_EQ(getSamples(imageOf(first)), once);
    EXPECT_EQ(getSamples(imageOf(second)), b);
    EXPECT_EQ(RecordedText(), statement(recorded));
}

// New-image destinations record flag 1 / 4 (image) or 1 / 4 as the last
// argument (number); played back each gives a new image of the same type.
// The logic commands take flag 4 too, so that their statements play back
// to a floating-point image as recorded.
TEST_F(OpsEngine, NewImageDestinationsRecordTheirFlagsAndReplayToTheSame)
{
    struct Case {
        int destination;
        int button; // add, or OR (image) / AND (number)
        bool number;
        const char* statement;
        int command;
        int code;
        int flags;
        int type;
        std::function<double(double)> rule;
    };
    const auto plus2 = [](double v) { return v + 2; };
    const auto plus4 = [](double v) { return v + 4; };
    const Case cases[] = {
        {flt::kToNewImage, 1010, false, "VtOpImageArithmetics(%d, 0.0, OPA_ADD, 1)", 15020, OPA_ADD, 1, IMC_GRAY,
            plus2},
        {flt::kToFloatImage, 1010, false, "VtOpImageArithmetics(%d, 0.0, OPA_ADD, 4)", 15020, OPA_ADD, 4, IMC_FLOAT,
            plus2},
        {flt::kToNewImage, 1010, true, "VtOpNumberArithmetics(4.0, OPA_ADD, 1)", 15040, OPA_ADD, 1, IMC_GRAY, plus4},
        {flt::kToFloatImage, 1010, true, "VtOpNumberArithmetics(4.0, OPA_ADD, 4)", 15040, OPA_ADD, 4, IMC_FLOAT, plus4},
        {flt::kToNewImage, 1027, false, "VtOpImageLogic(%d, OPL_OR, 1)", 15030, OPL_OR, 1, IMC_GRAY,
            [](double v) { return double(int(v) | 2); }},
        {flt::kToNewImage, 1026, true, "VtOpNumberLogic(4, OPL_AND, 1)", 15050, OPL_AND, 1, IMC_GRAY,
            [](double v) { return double(int(v) & 4); }},
        {flt::kToFloatImage, 1026, true, "VtOpNumberLogic(4, OPL_AND, 4)", 15050, OPL_AND, 4, IMC_FLOAT,
            [](double v) { return v; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        ResetStatementBuffer();
        const HWND second = show(4, 3, IMC_GRAY, std::vector<double>(12, 2));
        const HWND first = show(4, 3, IMC_GRAY, kRamp8);
        flt::OpsSettings s = settings(c.button, first, c.number ? nullptr : second, c.number ? 1 : 0);
        s.realValues[0] = s.realValues[1] = s.realValues[2] = 4;
        s.intValues[0] = s.intValues[1] = s.intValues[2] = 4;
        s.destination = c.destination;
        ASSERT_EQ(apply(s), 0);
        const HWND made = activeWindow();
        ASSERT_NE(made, first);
        EXPECT_EQ(getSamples(imageOf(first)), kRamp8); // the operand stays
        EXPECT_EQ(typeOf(imageOf(made)), c.type);
        std::vector<double> want;
        for (double v : kRamp8)
            want.push_back(c.rule(v));
        EXPECT_EQ(getSamples(imageOf(made)), want);
        char text[128];
        std::snprintf(text, sizeof text, c.statement, docOf(second));
        EXPECT_EQ(RecordedText(), statement(text));

        // Played back with the first operand active.
        activate(first);
        ASSERT_EQ(activeWindow(), first);
        LONG rc = 0;
        if (c.command == 15020)
            rc = command(c.command, {docOf(second), floatBits(0), c.code, c.flags});
        else if (c.command == 15030)
            rc = command(c.command, {docOf(second), c.code, c.flags});
        else if (c.command == 15040)
            rc = command(c.command, {floatBits(4), c.code, c.flags});
        else
            rc = command(c.command, {4, c.code, c.flags});
        const HWND replayed = activeWindow();
        EXPECT_EQ(rc, docOf(replayed));
        EXPECT_NE(replayed, first);
        EXPECT_NE(replayed, made);
        EXPECT_EQ(typeOf(imageOf(replayed)), c.type);
        EXPECT_EQ(getSamples(imageOf(replayed)), want);
        CloseAllImages();
    }
}

// The reciprocal takes its numerator from the command's value and records
// the dialog's scaling factor as the value.
TEST_F(OpsEngine, ReciprocalTakesTheNumerator)
{
    const std::vector<double> a = {1, 2, 5, 0, 10, 3};
    const HWND first = show(3, 2, IMC_FLOAT, a);
    EXPECT_EQ(command(15040, {floatBits(5), OPA_INV, 0}), docOf(first));
    EXPECT_EQ(getSamples(imageOf(first)), (std::vector<double> {5, 2.5, 1, 0, 0.5, double(5.0f / 3.0f)}));
    EXPECT_EQ(RecordedText(), statement("VtOpNumberArithmetics(5.0, OPA_INV, 0)"));

    ResetStatementBuffer();
    putSamples(imageOf(first), 3, 2, IMC_FLOAT, a);
    flt::OpsSettings s = settings(1017, first, nullptr, 1);
    s.scale = 2;
    s.realValues[0] = 99; // not the numerator
    ASSERT_EQ(apply(s), 0);
    EXPECT_EQ(getSamples(imageOf(first)), (std::vector<double> {2, 1, 0.4f, 0, 0.2f, double(2.0f / 3.0f)}));
    EXPECT_EQ(RecordedText(), statement("VtOpNumberArithmetics(2.0, OPA_INV, 0)"));
}

// A 16-bit first operand with an 8-bit second: the second is spread over
// the 16-bit range (x 257) unless direct conversion is on (values as they
// are, "+IMC_C_DIRECT" in the statement); Accumulate takes it as it is.
TEST_F(OpsEngine, AnotherTypeIsConvertedWithScalingOrDirectly)
{
    struct Case {
        int button;
        int direct;
        double factor; // the second operand's values as the first sees them
        const char* constant;
    };
    const Case cases[] = {
        {1010, 0, 257, "OPA_ADD"},
        {1010, 1, 1, "OPA_ADD+IMC_C_DIRECT"},
        {1032, 0, 1, "OPA_ACC"},
    };
    const std::vector<double> a = {0, 100, 1000, 60000, 65535, 7};
    const std::vector<double> b = {1, 2, 3, 4, 255, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.constant);
        ResetStatementBuffer();
        const HWND second = show(3, 2, IMC_GRAY, b);
        const HWND first = show(3, 2, IMC_GRAY16, a);
        flt::OpsSettings s = settings(c.button, first, second);
        s.direct = c.direct;
        ASSERT_EQ(apply(s), 0);
        std::vector<double> want;
        for (size_t i = 0; i < a.size(); ++i)
            want.push_back(std::min(a[i] + b[i] * c.factor, 65535.0));
        EXPECT_EQ(getSamples(imageOf(first)), want);
        EXPECT_EQ(RecordedText(),
            statement("VtOpImageArithmetics(" + std::to_string(docOf(second)) + ", 0.0, " + c.constant + ", 0)"));
        CloseAllImages();
    }
}

// A first operand without AOI and a second with one: only the second's
// AOI changes; a second without AOI is read over the first's rectangle.
TEST_F(OpsEngine, TheSecondOperandsAoiLimitsAndTheFirstsRectangleIsRead)
{
    std::vector<double> a(48, 100), b(48);
    for (int i = 0; i < 48; ++i)
        b[size_t(i)] = i;
    {
        const HWND second = show(8, 6, IMC_GRAY, b);
        setRectAoi(2, 1, 4, 3);
        SendMessage(frame, MSG_APP_REQUEST, REQ_GET_AOI, 0);
        const HWND first = show(8, 6, IMC_GRAY, a);
        ASSERT_EQ(apply(settings(1010, first, second)), 0);
        const std::vector<double> got = getSamples(imageOf(first));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= 2 && x <= 4 && y >= 1 && y <= 3;
                EXPECT_EQ(got[size_t(y * 8 + x)], inside ? 100 + b[size_t(y * 8 + x)] : 100) << x << "," << y;
            }
        CloseAllImages();
    }
    {
        const HWND second = show(8, 6, IMC_GRAY, b);
        const HWND first = show(8, 6, IMC_GRAY, a);
        setRectAoi(3, 2, 5, 4);
        SendMessage(frame, MSG_APP_REQUEST, REQ_GET_AOI, 0);
        ASSERT_EQ(apply(settings(1010, first, second)), 0);
        const std::vector<double> got = getSamples(imageOf(first));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= 3 && x <= 5 && y >= 2 && y <= 4;
                EXPECT_EQ(got[size_t(y * 8 + x)], inside ? 100 + b[size_t(y * 8 + x)] : 100) << x << "," << y;
            }
    }
}

std::vector<double> flat(double v, size_t n = 6)
{
    return std::vector<double>(n, v);
}

// Frames of a sequence: f x 10 + 1 in frame f.
void fillFrames(CORIMG image, int frames, double step)
{
    for (int f = 0; f < frames; ++f)
        putSamples(image, 3, 2, typeOf(image), flat(f * step + 1), f);
}

// A second operand range of 3 frames is cycled 0, 1, 2, 0 ... against the
// first operand's 7 frames.
TEST_F(OpsEngine, TheSecondOperandsRangeIsCycled)
{
    const HWND second = show(3, 2, IMC_GRAY, flat(0), 5);
    fillFrames(imageOf(second), 5, 1);
    setRange(imageOf(second), 1, 3);
    const HWND first = show(3, 2, IMC_GRAY, flat(0), 7);
    fillFrames(imageOf(first), 7, 10);
    setRange(imageOf(first), 0, 7);
    ASSERT_EQ(apply(settings(1010, first, second), &recordProgress), 0);
    for (int f = 0; f < 7; ++f)
        EXPECT_EQ(getSamples(imageOf(first), f), flat(f * 10 + 1 + (1 + f % 3) + 1)) << f;
    EXPECT_EQ(
        RecordedText(), statement("VtOpImageArithmetics(" + std::to_string(docOf(second)) + ", 0.0, OPA_ADD, 0)"));
    EXPECT_EQ(record(first)->undoSlots[0].frameCount, 7);
}

// A cancel after 3 of 10 frames keeps those 3 and records one statement.
TEST_F(OpsEngine, ACancelAfterThreeOfTenKeepsThreeAndRecordsOnce)
{
    const HWND first = show(3, 2, IMC_GRAY, flat(0), 10);
    fillFrames(imageOf(first), 10, 10);
    setRange(imageOf(first), 0, 10);
    engineLog().cancelAtStep = 3;
    flt::OpsSettings s = settings(1010, first, nullptr, 1);
    s.realValues[0] = s.realValues[1] = s.realValues[2] = 5;
    ASSERT_EQ(apply(s, &recordProgress), 0);
    for (int f = 0; f < 10; ++f)
        EXPECT_EQ(getSamples(imageOf(first), f), flat(f * 10 + 1 + (f < 3 ? 5 : 0))) << f;
    EXPECT_EQ(RecordedText(), statement("VtOpNumberArithmetics(5.0, OPA_ADD, 0)"));
    EXPECT_EQ(progressCalls(PROGRESS_BEGIN), 1);
    EXPECT_EQ(progressCalls(PROGRESS_END), 1);
    EXPECT_EQ(steps(), (std::vector<int> {1, 2, 3}));
    // One undo state for the range brings back all ten.
    EXPECT_EQ(record(first)->undoSlots[0].frameCount, 10);
    EXPECT_EQ(UndoCommand(UNDO_COMMAND_FIRST, record(first)), 1);
    for (int f = 0; f < 10; ++f)
        EXPECT_EQ(getSamples(imageOf(first), f), flat(f * 10 + 1)) << f;
}

// One pass in place saves the area's undo state first: Undo brings the
// pixels back.
TEST_F(OpsEngine, OnePassInPlaceCanBeUndone)
{
    const HWND first = show(4, 3, IMC_GRAY, kRamp8);
    flt::OpsSettings s = settings(1031, first, nullptr, 1); // NOT
    ASSERT_EQ(apply(s), 0);
    std::vector<double> inverted;
    for (double v : kRamp8)
        inverted.push_back(255 - v);
    EXPECT_EQ(getSamples(imageOf(first)), inverted);
    EXPECT_EQ(RecordedText(), statement("VtOpNumberLogic(0, OPL_NOT, 0)"));
    EXPECT_EQ(UndoCommand(UNDO_COMMAND_FIRST, record(first)), 1);
    EXPECT_EQ(getSamples(imageOf(first)), kRamp8);
}

// A frame that fails (its area, or the library's call) on frame 3 of 5
// leaves every frame as before and records nothing; a new result image is
// dropped.
TEST_F(OpsEngine, AFailureOnFrameThreeOfFiveLeavesTheSequenceAsItWas)
{
    struct Case {
        const char* name;
        int failCode;
        int destination;
        int result;
    };
    const Case cases[] = {
        {"area fails", 1, flt::kToFirstOperand, flt::kAreaNotOpened},
        {"library fails", COR_ERR_NO_MEMORY, flt::kToFirstOperand, COR_ERR_NO_MEMORY},
        {"library fails, new image", COR_ERR_BAD_PARAMETER, flt::kToNewImage, COR_ERR_BAD_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetStatementBuffer();
        const HWND first = show(3, 2, IMC_GRAY, flat(0), 5);
        fillFrames(imageOf(first), 5, 10);
        setRange(imageOf(first), 0, 5);
        opsHook->failFrame = 3;
        opsHook->failCode = c.failCode;
        flt::OpsSettings s = settings(1010, first, nullptr, 1);
        s.realValues[0] = s.realValues[1] = s.realValues[2] = 5;
        s.destination = c.destination;
        EXPECT_EQ(apply(s, &recordProgress), c.result);
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(getSamples(imageOf(first), f), flat(f * 10 + 1)) << f;
        EXPECT_EQ(RecordedText(), "");
        EXPECT_EQ(imageCount(), 1);
        EXPECT_EQ(FrameUndoStateCount(), 0);
        *opsHook = FltOpsTestHook {-1, 0, 0, 0};
        CloseAllImages();
    }
}

// Numbers beside the commands', and a state the command made for itself
// goes when no dialog is open.
TEST_F(OpsEngine, OtherCommandNumbersAnswerMinusFive)
{
    show(3, 2, IMC_GRAY, flat(1));
    EXPECT_EQ(command(15005, {0}), -5);
    EXPECT_EQ(command(16000, {0}), -5);
    EXPECT_EQ(command(14990, {0}), -5);
    EXPECT_EQ(RecordedText(), "");
    EXPECT_GE(command(15050, {3, OPL_SET, 0}), 0);
    EXPECT_EQ(ops->findState(frame), nullptr);
}

std::string profileOf(HWND frame)
{
    char path[REQ_TEXT_BUFFER_SIZE] = {};
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
    return path;
}

// The keys of "OPSLIB": written as the text says ("%d", ftoa with a point)
// and read back; missing keys give the defaults, values that name no
// operation or destination fall back to them.
TEST_F(OpsEngine, SettingsAreWrittenAndReadInSectionOpslib)
{
    const std::string ini = profileOf(frame);
    ASSERT_FALSE(ini.empty());
    for (const char* key : {"OpsId", "Monadic", "OpsDest", "iValue", "dValue", "Offset", "Scale", "bAsIs"})
        WritePrivateProfileString("OPSLIB", key, nullptr, ini.c_str());
    flt::OpsSettings r {};
    ops->readSettings(frame, r);
    EXPECT_EQ(r.operation, 1010);
    EXPECT_EQ(r.numberMode, 0);
    EXPECT_EQ(r.destination, flt::kToFirstOperand);
    EXPECT_EQ(r.offset, 0);
    EXPECT_EQ(r.scale, 1);
    EXPECT_EQ(r.direct, 0);

    flt::OpsSettings w {};
    w.operation = 1038;
    w.numberMode = 1;
    w.destination = flt::kToFloatImage;
    w.intValues[0] = 77;
    w.realValues[0] = 2.5;
    w.offset = -12.25;
    w.scale = 0.5;
    w.direct = 1;
    ops->writeSettings(frame, w);
    char text[64] = {};
    GetPrivateProfileString("OPSLIB", "Offset", "", text, sizeof text, ini.c_str());
    EXPECT_STREQ(text, "-12.25");
    GetPrivateProfileString("OPSLIB", "OpsDest", "", text, sizeof text, ini.c_str());
    EXPECT_STREQ(text, "210");
    flt::OpsSettings back {};
    ops->readSettings(frame, back);
    EXPECT_EQ(back.operation, 1038);
    EXPECT_EQ(back.numberMode, 1);
    EXPECT_EQ(back.destination, flt::kToFloatImage);
    EXPECT_EQ(back.intValues[2], 77);
    EXPECT_EQ(back.realValues[2], 2.5);
    EXPECT_EQ(back.offset, -12.25);
    EXPECT_EQ(back.scale, 0.5);
    EXPECT_EQ(back.direct, 1);

    WritePrivateProfileString("OPSLIB", "OpsId", "4242", ini.c_str());
    WritePrivateProfileString("OPSLIB", "OpsDest", "7", ini.c_str());
    WritePrivateProfileString("OPSLIB", "Scale", "nonsense", ini.c_str());
    ops->readSettings(frame, back);
    EXPECT_EQ(back.operation, 1010);
    EXPECT_EQ(back.destination, flt::kToFirstOperand);
    EXPECT_EQ(back.scale, 1);
    for (const char* key : {"OpsId", "Monadic", "OpsDest", "iValue", "dValue", "Offset", "Scale", "bAsIs"})
        WritePrivateProfileString("OPSLIB", key, nullptr, ini.c_str());
}

// The client procedure: no help context without a dialog, and the exit
// event frees the state (its block of the main window).
TEST_F(OpsEngine, ClientProcedureAnswersHelpAndFreesTheStateAtExit)
{
    using Proc = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);
    auto proc = reinterpret_cast<Proc>(GetProcAddress(module, "OpsClientProc"));
    ASSERT_NE(proc, nullptr);
    const HWND first = show(3, 2, IMC_GRAY, flat(1));
    opsState();
    int context = -1;
    EXPECT_EQ(proc(first, 0, 0, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&context)), 0);
    EXPECT_EQ(context, -1);
    EXPECT_EQ(proc(first, 0, 0, TE_IMAGE_CLOSED, 0, 0), 0);
    EXPECT_NE(ops->findState(frame), nullptr);
    EXPECT_EQ(proc(frame, 0, 0, TE_APP_EXIT, 0, 0), 0);
    EXPECT_EQ(ops->findState(frame), nullptr);
}

// A second opening only activates the dialog; VtOpShow(0) closes it as
// its Close button does, and the client procedure is registered once.
TEST_F(OpsEngine, OpeningTwiceKeepsOneDialogAndShowZeroClosesIt)
{
    using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    auto entry = reinterpret_cast<Entry>(GetProcAddress(module, "InterfaceFunction"));
    ASSERT_NE(entry, nullptr);
    show(3, 2, IMC_GRAY, flat(1));
    show(3, 2, IMC_GRAY, flat(2));
    EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, 102, nullptr), -1);
    flt::OpsToolState* s = ops->findState(frame);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->ops, nullptr);
    const HWND dialog = s->ops->dialog;
    ASSERT_TRUE(dialog && IsWindow(dialog));
    const int slot = s->clientSlot;
    EXPECT_NE(slot, -1);
    EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, 102, nullptr), -1);
    EXPECT_EQ(s->ops ? s->ops->dialog : nullptr, dialog);
    EXPECT_EQ(s->clientSlot, slot);
    EXPECT_EQ(command(15060, {0}), 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(s->ops, nullptr);
}

// 40000 frames report progress in steps of 2 frames (total 20000).
TEST_F(OpsEngine, FortyThousandFramesReportInStepsOfTwo)
{
    const CORIMG image = CorImgCreateEx(1, 1, 40000, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    const HWND first = OpenImageWindow(nullptr, image, nullptr, 0);
    setRange(image, 0, 40000);
    flt::OpsSettings s = settings(1010, first, nullptr, 1);
    s.realValues[0] = s.realValues[1] = s.realValues[2] = 1;
    s.destination = flt::kToNewImage; // no undo copy of 40000 frames
    ASSERT_EQ(apply(s, &recordProgress), 0);
    ASSERT_GE(engineLog().progress.size(), 2u);
    EXPECT_EQ(engineLog().progress[1].code, PROGRESS_RANGE);
    EXPECT_EQ(engineLog().progress[1].b, 20000);
    const std::vector<int> got = steps();
    ASSERT_EQ(got.size(), 40000u);
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(got[1], 1);
    EXPECT_EQ(got.back(), 20000);
}

// ---- Template mode ------------------------------------------------------------------------

constexpr const char* kSelectOperation = "演算を選択";
constexpr UINT kOpsMenuCommand = 0x6B90;

class OpsTemplateMode : public OpsEngine {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpsEngine::SetUp());
        mode.emplace("Operations", 102, kOpsMenuCommand);
    }
    void TearDown() override
    {
        mode.reset();
        OpsEngine::TearDown();
    }

    HWND messageWindow() const { return flttest::windowShowing(kSelectOperation); }

    // Runs the command; `during` runs once inside the wait and ends it.
    LONG commandWaiting(int number, std::vector<LONG_PTR> values, std::function<void()> during)
    {
        return flttest::runWaiting(frame, std::move(during), [&] { return command(number, std::move(values)); });
    }

    std::optional<flttest::TemplateModeOn> mode;
};

// The wait shows the command's settings in the dialog the menu command
// opened; closing the message window performs the command with its own
// settings, and the dialog it opened closes again.
TEST_F(OpsTemplateMode, TheDialogShowsTheCommandAndClosingTheMessagePerforms)
{
    const HWND first = show(3, 2, IMC_GRAY, {1, 2, 3, 4, 5, 250});
    flt::OpsSettings during {};
    bool dialogDuring = false;
    const LONG result = commandWaiting(15040, {floatBits(5), OPA_ADD, 0}, [&] {
        if (flt::OpsToolState* s = ops->findState(frame))
            if (s->ops) {
                during = *s->ops;
                dialogDuring = s->ops->dialog && IsWindow(s->ops->dialog);
            }
        HWND w = messageWindow();
        ASSERT_NE(w, nullptr);
        SendMessage(w, WM_CLOSE, 0, 0);
    });
    EXPECT_TRUE(dialogDuring) << "the menu command opened the dialog";
    EXPECT_EQ(during.operation, 1010);
    EXPECT_EQ(during.numberMode, 1);
    EXPECT_EQ(during.realValues[0], 5);
    EXPECT_EQ(result, docOf(first));
    EXPECT_EQ(getSamples(imageOf(first)), (std::vector<double> {6, 7, 8, 9, 10, 255}));
    const flt::OpsToolState* s = ops->findState(frame);
    EXPECT_TRUE(!s || !s->ops) << "the dialog the command opened is closed";
}

// Continue (the message ended without a choice) performs nothing.
TEST_F(OpsTemplateMode, ContinuePerformsNothing)
{
    const HWND first = show(3, 2, IMC_GRAY, {1, 2, 3, 4, 5, 250});
    const LONG result = commandWaiting(
        15040, {floatBits(5), OPA_ADD, 0}, [&] { SendMessage(frame, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0); });
    EXPECT_EQ(result, docOf(first));
    EXPECT_EQ(getSamples(imageOf(first)), (std::vector<double> {1, 2, 3, 4, 5, 250}));
}

} // namespace
} // namespace opsengine
} // namespace flttest
