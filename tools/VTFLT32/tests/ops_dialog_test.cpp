// The image operations dialog in the program: opened as the menu entry opens
// it (code 102) over the program's own image windows and driven with the
// messages its controls send; the operations it offers for each type of
// the first image, the controls it shows and where, the description it
// writes, its fields' limits, Apply, and its closing.  Expected lists and
// texts come from the operation table and the description's rules.
#include "batch_run.h"
#include "flt_fixture.h"
#include "sample_macros.h"

#include "ksedit.h"
#include "opsdialoghook.h"
#include "opshook.h"
#include "vtflt32.h"
#include "vtutil/imageprops.h"

#include <vtsys/winctrl.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace flttest {
// Named, so that the unity build keeps these apart from the other tests' helpers.
namespace opsdialogtest {

using ClientProc = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);
using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);

// The shown names of the table's rows, in table order.
const char* const kNames[flt::kOperationRows] = {"AND", "OR", "XOR", "NAND", "NOR", "NOT", "設定", "加算", "減算",
    "差分", "乗算", "除算", "平均", "最大値", "最小値", "累積", "逆数", "2乗", "平方根", "対数", "指数", "べき乗"};
const int kButtons[flt::kOperationRows] = {1026, 1027, 1029, 1028, 1030, 1031, 1024, 1010, 1011, 1016, 1012, 1013, 1021,
    1023, 1025, 1032, 1017, 1018, 1022, 1019, 1020, 1038};

std::vector<std::string> names(std::initializer_list<int> rows)
{
    std::vector<std::string> out;
    for (int r : rows)
        out.push_back(kNames[r]);
    return out;
}

constexpr const char* kFirstFrame = "第1ｵﾍﾟﾗﾝﾄﾞの画像:\t";
constexpr const char* kSecondFrame = "第2ｵﾍﾟﾗﾝﾄﾞの画像:\t";
constexpr const char* kDisplayed = "現在の表示ﾌﾚｰﾑに適用";
constexpr const char* kSequence = "ｼｰｹﾝｽに適用";

class OpsDialog : public FilterTool {
protected:
    void SetUp() override
    {
        FilterTool::SetUp();
        using Table = const flt::OpsDialogTestEntries* (*)();
        auto table = reinterpret_cast<Table>(GetProcAddress(module, "FltOpsDialogTestEntries"));
        ASSERT_NE(table, nullptr);
        d = table();
        entry = reinterpret_cast<Entry>(GetProcAddress(module, "InterfaceFunction"));
        ASSERT_NE(entry, nullptr);
        // The dialog starts from the defaults: no stored settings (another
        // test of this process may have left some).
        char path[REQ_TEXT_BUFFER_SIZE] = {};
        SendMessage(frame, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
        ASSERT_NE(path[0], '\0');
        ini = path;
        forgetSettings();
    }

    void forgetSettings() { WritePrivateProfileString("OPSLIB", nullptr, nullptr, ini.c_str()); }

    void TearDown() override
    {
        // The application's exit, as the program announces it: the tool
        // closes the dialog and frees its state.
        if (module)
            if (auto client = reinterpret_cast<ClientProc>(GetProcAddress(module, "OpsClientProc")))
                client(frame, 0, 1, TE_APP_EXIT, 0, 0);
        FilterTool::TearDown();
    }

    flt::OpsToolState* opsState()
    {
        LPCSTR name = "OPSENVPTRLO";
        return static_cast<flt::OpsToolState*>(GetCnf(frame, &name));
    }

    flt::OpsSettings& record()
    {
        static flt::OpsSettings none {};
        flt::OpsToolState* s = opsState();
        EXPECT_TRUE(s && s->ops);
        return s && s->ops ? *s->ops : none;
    }

    // The dialog opened as the menu entry opens it.
    HWND open()
    {
        entry(nullptr, frame, 0, 0, 0, 102, nullptr);
        flt::OpsToolState* s = opsState();
        dialog = s && s->ops ? s->ops->dialog : nullptr;
        EXPECT_TRUE(dialog && IsWindow(dialog));
        return dialog;
    }

    // A new image of the type in a window titled `title`, the active one.
    HWND window(int type, const std::string& title, int frames = 1, int width = 8, int height = 6)
    {
        const CORIMG image = CorImgCreateEx(width, height, frames, type, 0);
        EXPECT_GE(image, 0);
        HWND w = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(w, nullptr);
        if (!title.empty())
            setTitle(w, title);
        return w;
    }

    void setTitle(HWND w, const std::string& title)
    {
        std::string text = title;
        WindowTextRequest request {w, text.data(), static_cast<int32_t>(text.size() + 1), 1};
        SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_TEXT, reinterpret_cast<LPARAM>(&request));
    }

    HWND item(int id) const { return GetDlgItem(dialog, id); }
    bool visible(int id) const { return IsWindowVisible(item(id)) != FALSE; }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }

    void click(int id)
    {
        ASSERT_NE(item(id), nullptr) << id;
        SendMessage(item(id), BM_CLICK, 0, 0);
        vtsys::harness::pumpPending();
    }

    void choose(int list, HWND w)
    {
        const LRESULT n = SendDlgItemMessage(dialog, list, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i)
            if (reinterpret_cast<HWND>(SendDlgItemMessage(dialog, list, CB_GETITEMDATA, WPARAM(i), 0)) == w) {
                SendDlgItemMessage(dialog, list, CB_SETCURSEL, WPARAM(i), 0);
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(item(list)));
                return;
            }
        ADD_FAILURE() << "window not listed in " << list;
    }

    std::vector<std::string> listTexts(int list) const
    {
        std::vector<std::string> out;
        for (LRESULT i = 0, n = SendDlgItemMessage(dialog, list, CB_GETCOUNT, 0, 0); i < n; ++i) {
            char text[128] = {};
            SendDlgItemMessage(dialog, list, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }

    std::vector<HWND> listWindows(int list) const
    {
        std::vector<HWND> out;
        for (LRESULT i = 0, n = SendDlgItemMessage(dialog, list, CB_GETCOUNT, 0, 0); i < n; ++i)
            out.push_back(reinterpret_cast<HWND>(SendDlgItemMessage(dialog, list, CB_GETITEMDATA, WPARAM(i), 0)));
        return out;
    }

    std::string selectedText(int list) const
    {
        const LRESULT i = SendDlgItemMessage(dialog, list, CB_GETCURSEL, 0, 0);
        char text[128] = {};
        if (i >= 0)
            SendDlgItemMessage(dialog, list, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        return text;
    }

    // A field set as a spin step leaves it.
    void setField(int id, double value)
    {
        SendMessage(item(id), KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, KSN_SPINRELEASED), reinterpret_cast<LPARAM>(item(id)));
    }

    double field(int id, UINT message = KSM_GETVALUE) const
    {
        double v = -12345;
        SendMessage(item(id), message, 0, reinterpret_cast<LPARAM>(&v));
        return v;
    }

    // Types into a numeric field and presses Enter, as a user does.
    void type(int id, const std::string& text)
    {
        HWND inner = reinterpret_cast<HWND>(SendMessage(item(id), KSM_GETEDIT, 0, 0));
        ASSERT_NE(inner, nullptr);
        SetFocus(inner);
        SendMessage(item(id), KSM_SETSEL, 0, -1);
        vtsys::harness::typeText(text);
        vtsys::harness::keyDown(VK_RETURN);
        vtsys::harness::keyUp(VK_RETURN);
        vtsys::harness::pumpPending();
    }

    std::string description() const
    {
        char text[1024] = {};
        GetDlgItemText(dialog, 1005, text, sizeof text);
        return text;
    }

    std::string firstLine() const
    {
        const std::string text = description();
        return text.substr(0, text.find("\r\n"));
    }

    // A control's top and bottom in the dialog's client pixels.
    RECT placed(int id) const
    {
        RECT r {};
        GetWindowRect(item(id), &r);
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        ScreenToClient(dialog, &corners[0]);
        ScreenToClient(dialog, &corners[1]);
        return RECT {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }

    const flt::OpsDialogTestEntries* d = nullptr;
    Entry entry = nullptr;
    HWND dialog = nullptr;
    std::string ini;
};

// ---- What the dialog offers ---------------------------------------------------------------------

struct OfferCase {
    const char* name;
    int type;
    bool numbers;
    std::vector<std::string> listed;
    std::vector<int> disabledRows;
};

// The operation list holds the rows the first image's type and the kind of
// the second operand allow, in table order; the buttons of the rows the
// type forbids are disabled, the others enabled.
TEST_F(OpsDialog, TheOfferedOperationsFollowTheFirstImagesTypeAndTheSecondOperandsKind)
{
    const OfferCase cases[] = {
        {"bilevel, image", IMC_BILEVEL, false, names({0, 1, 2, 3, 4}),
            {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {"bilevel, number", IMC_BILEVEL, true, names({0, 1, 2, 3, 4, 5}),
            {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {"float, number", IMC_FLOAT, true, names({5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}),
            {0, 1, 2, 3, 4}},
        {"float, image", IMC_FLOAT, false, names({6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), {0, 1, 2, 3, 4}},
        {"grey 8, image", IMC_GRAY, false, names({0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), {}},
        {"RGB 48, number", IMC_RGB48, true,
            names({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}), {}},
    };
    const HWND other = window(IMC_GRAY, "other");
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND first = window(c.type, "first");
        forgetSettings(); // the last case's closing wrote its own
        ASSERT_TRUE(open());
        EXPECT_EQ(record().first, first);
        EXPECT_EQ(record().second, other);
        if (c.numbers)
            click(204);
        EXPECT_EQ(record().numberMode, c.numbers ? 1 : 0);
        EXPECT_EQ(IsDlgButtonChecked(dialog, c.numbers ? 204 : 202), BST_CHECKED);
        EXPECT_EQ(listTexts(1001), c.listed);
        for (int r = 0; r < flt::kOperationRows; ++r) {
            const bool off = std::find(c.disabledRows.begin(), c.disabledRows.end(), r) != c.disabledRows.end();
            EXPECT_EQ(enabled(kButtons[r]), !off) << kNames[r];
        }
        // The current operation is one of those offered: Add where it is
        // offered, else the first row listed.
        const std::string current = c.type == IMC_BILEVEL ? "AND" : "加算";
        EXPECT_EQ(selectedText(1001), current);
        EXPECT_EQ(record().operation, c.type == IMC_BILEVEL ? 1026 : 1010);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        ASSERT_FALSE(IsWindow(dialog));
        SendMessage(first, WM_CLOSE, 0, 0);
        vtsys::harness::pumpPending();
    }
}

// Another first image chosen in its list rebuilds the operation list for
// its type; an operation chosen in the list by its name becomes the record's.
TEST_F(OpsDialog, ChoosingTheFirstImageOrAnOperationByNameUpdatesTheRecord)
{
    const HWND bilevel = window(IMC_BILEVEL, "bits");
    const HWND grey = window(IMC_GRAY, "grey");
    ASSERT_TRUE(open());
    EXPECT_EQ(record().first, grey);
    EXPECT_EQ(listTexts(1001).size(), 15u);
    choose(1000, bilevel);
    EXPECT_EQ(record().first, bilevel);
    EXPECT_EQ(listTexts(1001), names({0, 1, 2, 3, 4}));
    EXPECT_EQ(record().operation, 1026);
    choose(1000, grey);
    const std::vector<std::string> offered = listTexts(1001);
    const auto at = std::find(offered.begin(), offered.end(), "最小値");
    ASSERT_NE(at, offered.end());
    SendDlgItemMessage(dialog, 1001, CB_SETCURSEL, WPARAM(at - offered.begin()), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1001, CBN_SELCHANGE), reinterpret_cast<LPARAM>(item(1001)));
    EXPECT_EQ(record().operation, 1025);
    EXPECT_EQ(firstLine(), "Min (grey, bits) --> grey");
}

// With one image window there is nothing to combine: number mode, the
// image choice and the second list disabled, Apply still enabled for the
// active image.
TEST_F(OpsDialog, ASingleImageWindowLeavesOnlyNumbers)
{
    const HWND only = window(IMC_GRAY, "only");
    ASSERT_TRUE(open());
    EXPECT_EQ(record().numberMode, 1);
    EXPECT_EQ(record().first, only);
    EXPECT_EQ(record().second, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 204), BST_CHECKED);
    EXPECT_FALSE(enabled(202));
    EXPECT_FALSE(enabled(203));
    EXPECT_TRUE(enabled(IDOK));
    EXPECT_FALSE(visible(203));
    EXPECT_EQ(listTexts(1001).size(), size_t(flt::kOperationRows));
}

// Square is a one-operand operation: its button in image mode switches to
// number mode, and nothing of a second operand shows.
TEST_F(OpsDialog, SquareByItsButtonSwitchesToNumbersAndHidesTheSecondOperand)
{
    window(IMC_GRAY, "A");
    window(IMC_GRAY, "B");
    ASSERT_TRUE(open());
    EXPECT_EQ(record().numberMode, 0);
    for (int id : {1301, 202, 204, 203, 500})
        EXPECT_TRUE(visible(id)) << id;
    click(1018);
    EXPECT_EQ(record().operation, 1018);
    EXPECT_EQ(record().numberMode, 1);
    EXPECT_EQ(selectedText(1001), "2乗");
    EXPECT_EQ(listTexts(1001).size(), size_t(flt::kOperationRows));
    for (int id : {1301, 202, 204, 203, 205, 211, 500, 501, 1500})
        EXPECT_FALSE(visible(id)) << id;
    EXPECT_EQ(firstLine(), "(B) ^2 --> B");
    // A two-operand button in number mode stays in number mode.
    click(1011);
    EXPECT_EQ(record().numberMode, 1);
    EXPECT_TRUE(visible(211));
    EXPECT_TRUE(visible(202));
}

struct StackCase {
    const char* name;
    int button;
    bool numbers;
    std::vector<int> stacked; // visible, top to bottom
};

// The visible controls of the second operand stand one under the other,
// 5 pixels apart, the first 5 pixels under the kind buttons, or in their
// place when those are hidden.
TEST_F(OpsDialog, TheSecondOperandsVisibleControlsStackUnderTheKindButtons)
{
    const StackCase cases[] = {
        {"add, image", 1010, false, {203, 500}},
        {"multiply, image", 1012, false, {203, 501}},
        {"maximum, image", 1023, false, {203}},
        {"multiply, number", 1012, true, {211}},
        {"or, number", 1027, true, {205}},
        {"reciprocal", 1017, true, {501}},
        {"power", 1038, true, {211}},
    };
    window(IMC_GRAY, "A");
    window(IMC_GRAY, "B");
    ASSERT_TRUE(open());
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // From Add, whose kind buttons show in both modes.
        click(1010);
        click(c.numbers ? 204 : 202);
        click(c.button);
        ASSERT_EQ(record().numberMode, c.numbers ? 1 : 0);
        for (int id : {203, 205, 211, 500, 501}) {
            const bool shown = std::find(c.stacked.begin(), c.stacked.end(), id) != c.stacked.end();
            EXPECT_EQ(visible(id), shown) << id;
        }
        const bool kinds = visible(202);
        EXPECT_EQ(kinds, c.button != 1017 && c.button != 1038);
        EXPECT_TRUE(visible(1301));
        int top = kinds ? placed(202).bottom + 5 : placed(202).top;
        for (int id : c.stacked) {
            EXPECT_EQ(placed(id).top, top) << id;
            top = placed(id).bottom + 5;
        }
    }
}

// ---- The description -----------------------------------------------------------------------------

struct LabelCase {
    const char* name;
    int button;
    bool numbers;
    int destination;
    double offset, scale, real;
    int integer;
    const char* line;
};

// The formula with the operands' titles, the destination, then a line per
// operand telling whether it is applied to its sequence or its frame.
TEST_F(OpsDialog, TheDescriptionWritesTheFormulaWithTheTitlesAndTheFrames)
{
    const LabelCase cases[] = {
        {"add, offset 5", 1010, false, 208, 5, 1, 0, 0, "A + B +5 --> A"},
        {"add, offset 0", 1010, false, 208, 0, 1, 0, 0, "A + B --> A"},
        {"subtract, offset -2.5, new image", 1011, false, 209, -2.5, 1, 0, 0, "A - B -2.5 --> 新規画像"},
        {"difference", 1016, false, 208, 0, 1, 0, 0, "Abs (A - B) --> A"},
        {"multiply, factor 2, float", 1012, false, 210, 0, 2, 0, 0, "A * B * 2 --> 浮動小数点画像"},
        {"divide, factor 0", 1013, false, 208, 0, 0, 0, 0, "A / B --> A"},
        {"add a number: no offset", 1010, true, 208, 5, 1, 3.25, 0, "A + 3.25 --> A"},
        {"multiply by a number: no factor", 1012, true, 208, 0, 4, 0.1, 0, "A * 0.1 --> A"},
        {"and a number", 1026, true, 208, 0, 1, 0, 7, "A AND 7 --> A"},
        {"reciprocal", 1017, true, 208, 0, 5, 0, 0, "5 / A --> A"},
        {"power", 1038, true, 209, 0, 1, 2.5, 0, "(A) ^2.5 --> 新規画像"},
        {"set", 1024, true, 208, 0, 1, 123456789.0, 0, "1.2345679e+08 --> A"},
    };
    const HWND a = window(IMC_GRAY, "A", 3);
    const HWND b = window(IMC_GRAY, "B");
    const auto image
        = static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(a)));
    COR_FRAME_RANGE range {0, 3, 0};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    ASSERT_TRUE(open());
    choose(1000, a);
    choose(203, b);
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        click(1010);
        click(c.numbers ? 204 : 202);
        click(c.button);
        ASSERT_EQ(record().numberMode, c.numbers ? 1 : 0);
        click(c.destination);
        if (visible(500))
            setField(500, c.offset);
        else
            record().offset = c.offset;
        if (visible(501))
            setField(501, c.scale);
        else
            record().scale = c.scale;
        if (visible(211))
            setField(211, c.real);
        if (visible(205))
            setField(205, c.integer);
        const std::string lines = std::string(kFirstFrame) + kDisplayed + "\r\n"
            + (c.numbers ? std::string() : std::string(kSecondFrame) + kDisplayed + "\r\n");
        d->buildLabel(dialog, record());
        EXPECT_EQ(description(), c.line + std::string("\r\n") + lines);
    }
    // The first image's working range on: its sequence.
    click(202);
    click(1010);
    click(208);
    range.on = 1;
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    d->buildLabel(dialog, record());
    EXPECT_EQ(description(),
        std::string("A + B --> A\r\n") + kFirstFrame + kSequence + "\r\n" + kSecondFrame + kDisplayed + "\r\n");
}

struct TitleCase {
    const char* name;
    std::string title;
    std::string shown;
};

std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A title longer than 40 bytes shows as its start of at most 40 bytes,
// never split inside a character, followed by "...".
TEST_F(OpsDialog, LongTitlesAreCutBetweenCharactersAndFollowedByDots)
{
    const std::string ascii45 = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHI";
    ASSERT_EQ(ascii45.size(), 45u);
    const TitleCase cases[] = {
        {"45 characters", ascii45, ascii45.substr(0, 40) + "..."},
        {"40 characters", ascii45.substr(0, 40), ascii45.substr(0, 40)},
        // 13 three-byte characters are 39 bytes: the fourteenth would end at 42.
        {"three-byte characters across 40", repeat("画", 15), repeat("画", 13) + "..."},
        // One byte and 13 three-byte characters end exactly at 40.
        {"a character ending at 40", "x" + repeat("画", 14), "x" + repeat("画", 13) + "..."},
        {"two-byte characters across 40", "abc" + repeat("é", 20), "abc" + repeat("é", 18) + "..."},
        // 60 bytes: the program's room of 50 may itself end inside one.
        {"longer than the room", repeat("ｱ", 20), repeat("ｱ", 13) + "..."},
    };
    const HWND w = window(IMC_GRAY, "");
    ASSERT_TRUE(open());
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.name);
        setTitle(w, c.title);
        flt::OpsSettings s = record();
        s.first = w;
        s.numberMode = 1;
        s.operation = 1031; // NOT (#1)
        s.destination = 208;
        const std::string text = d->labelText(frame, s);
        EXPECT_EQ(text.substr(0, text.find("\r\n")), "NOT (" + c.shown + ") --> " + c.shown);
    }
}

// ---- The fields ---------------------------------------------------------------------------------------

// The power's exponent is not negative: the field's range starts at 0, a
// typed negative number is refused, and a negative number kept from another
// operation becomes 0 in the field and the record alike.
TEST_F(OpsDialog, ThePowersFieldRefusesANegativeExponent)
{
    window(IMC_GRAY, "A");
    ASSERT_TRUE(open());
    click(1010);
    type(211, "-3");
    EXPECT_EQ(record().realValues[0], -3);
    EXPECT_EQ(field(211, KSM_GETMIN), -1e9);
    click(1038);
    EXPECT_EQ(field(211, KSM_GETMIN), 0);
    EXPECT_EQ(field(211, KSM_GETMAX), 1e9);
    EXPECT_EQ(field(211), 0);
    EXPECT_EQ(record().realValues[0], 0);
    EXPECT_EQ(record().realValues[2], 0);
    type(211, "2");
    EXPECT_EQ(record().realValues[1], 2);
    vtsys::harness::clearBeeps();
    type(211, "-2");
    EXPECT_GE(vtsys::harness::beepCount(), 1u);
    EXPECT_EQ(record().realValues[0], 2);
    EXPECT_EQ(firstLine(), "(A) ^2 --> A");
    vtsys::harness::keyDown(VK_ESCAPE);
    vtsys::harness::keyUp(VK_ESCAPE);
    setField(211, -5);
    EXPECT_EQ(field(211), 0);
    EXPECT_EQ(record().realValues[0], 0);
}

// The logic number reaches the first image's top value, a stored one
// above it is lowered to it, and it goes into all three channels.
TEST_F(OpsDialog, TheLogicNumberStopsAtTheFirstImagesTopValue)
{
    WritePrivateProfileString("OPSLIB", "iValue", "5000", ini.c_str());
    WritePrivateProfileString("OPSLIB", "OpsId", "1027", ini.c_str());
    WritePrivateProfileString("OPSLIB", "Monadic", "1", ini.c_str());
    window(IMC_GRAY12, "twelve");
    ASSERT_TRUE(open());
    EXPECT_EQ(record().operation, 1027);
    EXPECT_TRUE(visible(205));
    EXPECT_FALSE(visible(211));
    EXPECT_EQ(field(205, KSM_GETMAX), 4095);
    EXPECT_EQ(field(205), 4095);
    for (uint16_t v : record().intValues)
        EXPECT_EQ(v, 4095);
    setField(205, 77.9);
    for (uint16_t v : record().intValues)
        EXPECT_EQ(v, 77);
    EXPECT_EQ(firstLine(), "twelve OR 77 --> twelve");
}

struct DirectCase {
    const char* name;
    int first, second;
    bool shown;
};

// The copy box shows in image mode for two images of different grey types
// or of different colour types, and its state is the record's.
TEST_F(OpsDialog, TheCopyBoxShowsForTwoGreyOrTwoColourTypesThatDiffer)
{
    const DirectCase cases[] = {
        {"grey 16 and grey 8", IMC_GRAY16, IMC_GRAY, true},
        {"grey 12 and grey 16", IMC_GRAY12, IMC_GRAY16, true},
        {"RGB 48 and RGB 24", IMC_RGB48, IMC_RGB, true},
        {"grey 8 and grey 8", IMC_GRAY, IMC_GRAY, false},
        {"grey 8 and palette", IMC_GRAY, IMC_PALETTE, false},
        {"grey 16 and RGB 48", IMC_GRAY16, IMC_RGB48, false},
        {"float and grey 8", IMC_FLOAT, IMC_GRAY, false},
    };
    for (const DirectCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND second = window(c.second, "second");
        const HWND first = window(c.first, "first");
        forgetSettings();
        ASSERT_TRUE(open());
        EXPECT_EQ(record().first, first);
        EXPECT_EQ(record().second, second);
        EXPECT_EQ(visible(1500), c.shown);
        if (c.shown) {
            click(1500);
            EXPECT_EQ(record().direct, 1);
            click(204);
            EXPECT_FALSE(visible(1500));
            click(202);
            EXPECT_TRUE(visible(1500));
            EXPECT_EQ(IsDlgButtonChecked(dialog, 1500), BST_CHECKED);
            click(1500);
            EXPECT_EQ(record().direct, 0);
        }
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        CloseAllImages();
        vtsys::harness::pumpPending();
    }
}

// ---- Apply, the image windows and the closing ---------------------------------------------------------

// Apply performs the record's operation: B + A + 5 into A (8-bit, clipped
// at 255), then the same into a new image, whose window the lists then
// offer.
TEST_F(OpsDialog, ApplyPerformsTheDialogsOperation)
{
    constexpr int w = 6, h = 4;
    const auto ruleA = [](int x, int y, int) { return 40.0 * x + y; };
    const auto ruleB = [](int x, int y, int) { return 3.0 * y + x; };
    const CORIMG b = openImage(w, h, IMC_GRAY, ruleB);
    const HWND viewB = view;
    const CORIMG a = openImage(w, h, IMC_GRAY, ruleA);
    const HWND viewA = view;
    ASSERT_TRUE(open());
    EXPECT_EQ(record().first, viewA);
    EXPECT_EQ(record().second, viewB);
    click(1010);
    setField(500, 5);
    ResetStatementBuffer();
    vtsys::harness::clearShownMessageBoxes();
    click(IDOK);
    std::vector<double> expected;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            expected.push_back(std::min(255.0, ruleA(x, y, 0) + ruleB(x, y, 0) + 5));
    EXPECT_EQ(readPixels(a), expected);
    EXPECT_EQ(readPixels(b).front(), 0);
    const LONG docB
        = static_cast<LONG>(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(viewB)));
    EXPECT_NE(RecordedText().find("VtOpImageArithmetics(" + std::to_string(docB) + ", 5"), std::string::npos)
        << RecordedText();
    for (const auto& box : vtsys::harness::shownMessageBoxes())
        ADD_FAILURE() << "message: " << box.text;

    click(209);
    click(IDOK);
    vtsys::harness::pumpPending();
    EXPECT_EQ(readPixels(a), expected) << "a new image leaves the first operand";
    ASSERT_TRUE(IsWindow(dialog));
    EXPECT_EQ(listWindows(1000).size(), 3u);
    EXPECT_EQ(listWindows(203).size(), 3u);
}

// A failure on a frame of the range is shown by the dialog (its owner) and
// leaves the image and the recording as before; the dialog stays open.
TEST_F(OpsDialog, AFailedApplyShowsItsMessageOverTheDialogAndChangesNothing)
{
    constexpr int w = 5, h = 3, frames = 3;
    const auto rule = [](int x, int y, int f) { return 10.0 * f + x + y; };
    openImage(w, h, IMC_GRAY, rule);
    const CORIMG a = openImage(w, h, IMC_GRAY, rule, frames);
    COR_FRAME_RANGE range {0, frames, 1};
    ASSERT_EQ(CorImgControl(a, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    ASSERT_TRUE(open());
    click(204);
    click(1010);
    setField(211, 7);
    std::vector<std::vector<double>> before;
    for (int f = 0; f < frames; ++f)
        before.push_back(readPixels(a, f));
    using HookFn = FltOpsTestHook* (*)();
    auto hookFn = reinterpret_cast<HookFn>(GetProcAddress(module, "FltOpsTestHookForTest"));
    ASSERT_NE(hookFn, nullptr);
    FltOpsTestHook* hook = hookFn();
    hook->failFrame = 1;
    hook->failCode = 1;
    ResetStatementBuffer();
    vtsys::harness::clearShownMessageBoxes();
    click(IDOK);
    hook->failFrame = -1;
    hook->failCode = 0;
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].owner, dialog);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, "ｿｰｽ画像ｵｰﾌﾟﾝ時のｴﾗｰ");
    for (int f = 0; f < frames; ++f)
        EXPECT_EQ(readPixels(a, f), before[size_t(f)]) << f;
    EXPECT_EQ(RecordedText().find("VtOpNumberArithmetics("), std::string::npos) << RecordedText();
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(frame));
}

// Closing image windows: the lists follow the windows that remain; when
// one is left the dialog closes, with its statement.
TEST_F(OpsDialog, ClosingImageWindowsToOneClosesTheDialog)
{
    const HWND a = window(IMC_GRAY, "A");
    const HWND b = window(IMC_GRAY, "B");
    const HWND c = window(IMC_GRAY, "C");
    ASSERT_TRUE(open());
    EXPECT_EQ(listWindows(1000).size(), 3u);
    SendMessage(a, WM_CLOSE, 0, 0);
    vtsys::harness::pumpPending();
    ASSERT_TRUE(IsWindow(dialog));
    for (int list : {1000, 203}) {
        std::vector<HWND> listed = listWindows(list);
        std::sort(listed.begin(), listed.end());
        std::vector<HWND> left {b, c};
        std::sort(left.begin(), left.end());
        EXPECT_EQ(listed, left) << list;
    }
    EXPECT_NE(record().first, a);
    EXPECT_NE(record().second, a);
    EXPECT_NE(record().second, nullptr);
    ResetStatementBuffer();
    SendMessage(b, WM_CLOSE, 0, 0);
    vtsys::harness::pumpPending();
    EXPECT_FALSE(IsWindow(dialog));
    ASSERT_NE(opsState(), nullptr);
    EXPECT_EQ(opsState()->ops, nullptr);
    EXPECT_NE(RecordedText().find(statement("VtOpShow(0)")), std::string::npos) << RecordedText();
}

// The destruction writes the settings of "OPSLIB", frees the record and
// records "VtOpShow(0)"; the next opening shows them again.
TEST_F(OpsDialog, ClosingWritesTheSettingsThatTheNextOpeningShows)
{
    window(IMC_GRAY16, "A");
    window(IMC_GRAY, "B");
    ASSERT_TRUE(open());
    EXPECT_NE(RecordedText().find("VtOpShow(1)"), std::string::npos) << RecordedText();
    click(1012);
    setField(501, 2.5);
    click(209);
    ResetStatementBuffer();
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(opsState()->ops, nullptr);
    EXPECT_NE(RecordedText().find(statement("VtOpShow(0)")), std::string::npos) << RecordedText();
    EXPECT_EQ(GetPrivateProfileInt("OPSLIB", "OpsId", -1, ini.c_str()), 1012u);
    EXPECT_EQ(GetPrivateProfileInt("OPSLIB", "OpsDest", -1, ini.c_str()), 209u);
    EXPECT_EQ(GetPrivateProfileInt("OPSLIB", "Monadic", -1, ini.c_str()), 0u);

    ASSERT_TRUE(open());
    EXPECT_EQ(record().operation, 1012);
    EXPECT_EQ(record().scale, 2.5);
    EXPECT_EQ(selectedText(1001), "乗算");
    EXPECT_EQ(IsDlgButtonChecked(dialog, 209), BST_CHECKED);
    EXPECT_EQ(field(501), 2.5);
    EXPECT_TRUE(visible(501));
    EXPECT_FALSE(visible(500));
    // A second opening keeps the one dialog.
    const HWND first = dialog;
    entry(nullptr, frame, 0, 0, 0, 102, nullptr);
    EXPECT_EQ(opsState()->ops->dialog, first);
}

// ---- A recorded session played back headless -------------------------------------------------

// Sub PatternB: the second 16 x 16 grey image, samples 3y + x; docB holds
// its document id.
constexpr const char* kPatternBSub = "Dim docB As Long\r\n"
                                     "Sub PatternB()\r\n"
                                     " Dim h As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
                                     " Dim row(0 To 15) As Integer\r\n"
                                     " docB = VtWsCreate(16, 16, 72, IMC_GRAY)\r\n"
                                     " whole(2) = 16: whole(3) = 16\r\n"
                                     " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                                     " For y = 0 To 15\r\n"
                                     "  For x = 0 To 15\r\n"
                                     "   row(x) = 3 * y + x\r\n"
                                     "  Next x\r\n"
                                     "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
                                     " Next y\r\n"
                                     " r = VtDocCloseVri(h)\r\n"
                                     "End Sub\r\n";

// An addition with an offset, a multiplication by a number and a
// background subtraction, chosen in the two dialogs and recorded; the
// statements played back by a headless run over the same two images give
// the same image.
TEST_F(OpsDialog, ARecordedSessionReplaysHeadlessToTheSameImage)
{
    const auto ruleB = [](int x, int y, int) { return 3.0 * y + x; };
    openImage(kSampleSide, kSampleSide, IMC_GRAY, ruleB);
    const HWND viewB = view;
    const CORIMG a
        = openImage(kSampleSide, kSampleSide, IMC_GRAY, [](int x, int y, int) { return double(patternSample(x, y)); });
    ResetStatementBuffer();
    ASSERT_TRUE(open());
    click(1010); // add
    setField(500, 5);
    click(IDOK);
    click(204);  // a number
    click(1012); // multiply
    setField(211, 1.5);
    click(IDOK);
    click(IDCANCEL);
    vtsys::harness::pumpPending();
    entry(nullptr, frame, 0, 0, 0, 101, nullptr); // background correction
    flt::OpsToolState* s = opsState();
    ASSERT_TRUE(s && s->back && s->back->dialog);
    const HWND back = s->back->dialog;
    SendMessage(GetDlgItem(back, 404), BM_CLICK, 0, 0); // subtract
    SendMessage(GetDlgItem(back, IDOK), BM_CLICK, 0, 0);
    SendMessage(GetDlgItem(back, IDCANCEL), BM_CLICK, 0, 0);
    vtsys::harness::pumpPending();
    // Only the program's questions whether to record the dialogs' opening.
    for (const auto& box : vtsys::harness::shownMessageBoxes())
        if (box.text.find("VtOpShow(") == std::string::npos)
            ADD_FAILURE() << "message: " << box.text;
    const std::vector<double> made = readPixels(a);
    const std::string recorded = RecordedText();
    const std::string idB = std::to_string(
        static_cast<LONG>(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(viewB))));
    EXPECT_NE(recorded.find("VtOpImageArithmetics(" + idB + ", 5.0, OPA_ADD, 0)"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("VtOpNumberArithmetics(1.5, OPA_MULT, 0)"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("VtOpBkgndSubtract(" + idB + ", 0)"), std::string::npos) << recorded;

    // The background image's id in the statements is that of the run's own.
    std::string lines;
    std::istringstream in(recorded);
    const std::regex id("\\(" + idB + ",");
    for (std::string line; std::getline(in, line);)
        lines += std::regex_replace(line, id, "(docB,") + "\r\n";
    const batch_run::Outcome o = batch_run::runMacro("OpsReplay",
        std::string(kPatternSub) + kPatternBSub + kDumpSub
            + "Sub OpsReplay()\r\n Dim ret As Long\r\n PatternB\r\n Pattern\r\n" + lines + " Dump\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(dumpedSamples(o.out), made) << lines << o.out << o.err;
}

} // namespace opsdialogtest
} // namespace flttest
