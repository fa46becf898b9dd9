// The profile's graph, data table and range cursors on the offscreen
// platform: the curves of grey and colour profiles, their names per colour
// model, the ranges the graph reads, the channel order (channel button and
// order dialog), the cursor marks and their dragging, the table's titles
// and cells, a table without memory, and the graph on the clipboard.  The
// expected values come from the engine's samples (checked against
// scikit-image elsewhere) and from the formulas of the marks.
#include "oracle/sampling_oracle.h"
#include "prof.h"

#include "ksgrid_grid.h"
#include "ksgrph32.h"
#include "opxcal.h"
#include "vttest/canvas.h"
#include "vtsys/harness.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace proftest::graph {

using namespace vtprof;
using proforacle::NoRoom;
using proforacle::Prepare;
using proforacle::TestImage;
using vttest::Canvas;

namespace {

// Builds profiles over small test images and drives their graph, data table, order dialog and
// cursors without a visible window. Profile sets up the image, the sampled record, the graph and,
// on request, a dialog with the graph control. The checks then read the result back from outside
// the profile code: curves and ranges through the graph library, pixels from a canvas, texts from
// the controls, and the record's own fields. Mouse messages go straight to GraphCursorMouse, and
// tests that use the plot rectangle paint first.
constexpr int kWidth = 64, kHeight = 48;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A dialog with the graph control, standing for the profile window.
const VtDlgItem kItems[] = {
    {kGraphControl, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 4, 4, 200, 120},
};
// The popup holds nothing but the control with the id kGraphControl, which is how the profile code
// finds the place for its graph or table.
const VtDlgTemplate kWindow
    = {nullptr, 100, "profile", WS_POPUP | WS_CAPTION, 0, 0, 210, 130, kItems, 1, "MS Sans Serif", 8};

// TRUE for WM_INITDIALOG lets the system set the focus, and FALSE leaves other messages to the
// default handling. The dialog adds no behaviour of its own that could mix with what is tested.
INT_PTR CALLBACK plainDialog(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// A profile of a line over a test image, with its graph; `window` gives
// it a profile window with the graph control.
class Profile {
public:
    // Samples the line before the graph is made and works out the statistics last, after the graph
    // exists. Members are destroyed in reverse order of their declaration, so `image` must stay
    // declared ahead of `w`: the record refers to the image's handle and has to go first.
    Profile(int type, RECT line, bool window = false, ThickType thick = ThickType::Normal)
        : image(type, kWidth, kHeight)
        , w(std::make_unique<ProfileWindow>())
    {
        // Mode 2 is the range mode, in which the cursors are marked and can be dragged.
        w->displayMode = 2;
        if (Prepare(w->profile, image.handle(), line, ProfileGeometry::Line, thick) != ProfileFault::None
            || ComputeProfile(w->profile) != ProfileFault::None)
            ADD_FAILURE() << "the profile cannot be sampled";
        if (window) {
            dialog = CreateDialogIndirectParam(nullptr, &kWindow, nullptr, &plainDialog, 0);
            EXPECT_NE(dialog, nullptr);
            // The record must know its dialog before CreateProfileGraph runs, so that the graph is
            // made for a profile with a window.
            w->view.dialog = dialog;
        }
        EXPECT_TRUE(CreateProfileGraph(*w));
        ComputeProfileStats(w->profile);
    }
    // Takes down in the reverse order of use: first the table, then the graph, and last the dialog
    // whose control both are shown in. It also runs after a test has destroyed the graph itself,
    // so DestroyProfileGraph is called twice there.
    ~Profile()
    {
        ShowProfileTable(*w, false);
        DestroyProfileGraph(*w);
        if (dialog)
            DestroyWindow(dialog);
    }
    // The object owns a dialog and a graph; a copy would destroy them a second time.
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // The record keeps the graph as a 32-bit number. It is widened to pointer size first and then
    // turned into the library's handle type.
    HGRGRAPH graph() const { return reinterpret_cast<HGRGRAPH>(static_cast<uintptr_t>(w->graph.graph)); }
    HWND control() const { return GetDlgItem(dialog, kGraphControl); }
    // Useful only for a profile made with a window. The client area starts at (0, 0), so right and
    // bottom are the width and height that paint() needs.
    RECT controlRect() const
    {
        RECT r {};
        GetClientRect(control(), &r);
        return r;
    }
    // The graph painted as the window paints it, into a canvas of the
    // graph control's size.
    std::unique_ptr<Canvas> paint() const
    {
        const RECT r = controlRect();
        auto canvas = std::make_unique<Canvas>(r.right, r.bottom);
        PaintProfileGraph(*w, canvas->dc(), canvas->rect());
        return canvas;
    }
    // The mouse at x of the graph control, in the window's client pixels.
    POINT at(int x, int y) const
    {
        // GraphCursorMouse expects points in the dialog's client area, while the plot rectangle is
        // relative to the graph control. The control sits at an offset in the dialog, so
        // unconverted points would miss the marks.
        POINT p {x, y};
        MapWindowPoints(control(), dialog, &p, 1);
        return p;
    }

    TestImage image;
    std::unique_ptr<ProfileWindow> w;
    HWND dialog = nullptr;
};

// What the tests read from one curve of the library. `user` tells the curves apart: the channel 0
// to 2 for a live curve, and the same number plus 0x8000 for its frozen partner.
struct Curve {
    COLORREF colour;
    int visible, enabled, user;
    std::string name;
    uint16_t style;
};

std::vector<Curve> curvesOf(const Profile& p)
{
    std::vector<Curve> out;
    HGRPLOT cur = nullptr;
    // Walks the library's chain: a null curve asks for the first one, and a null answer ends the
    // walk. The limit of 16 is far above the six curves of a colour profile and stops the loop if
    // the chain should ever close on itself.
    for (int guard = 0; guard < 16; ++guard) {
        HGRPLOT next = nullptr;
        GrGraphControl(p.graph(), GRC_NEXTPLOT, static_cast<LONG>(reinterpret_cast<uintptr_t>(cur)), 0, &next);
        if (!next)
            break;
        GrPlot rec {};
        GrPlotControl(next, GRP_RECORD, 0, reinterpret_cast<LONG_PTR>(&rec), nullptr);
        out.push_back({rec.name.colour, rec.visible, rec.enabled, rec.userData[0], rec.name.text, rec.lineStyle});
        cur = next;
    }
    return out;
}

std::vector<std::string> namesOf(const Profile& p)
{
    std::vector<std::string> names;
    for (const Curve& c : curvesOf(p))
        names.push_back(c.name);
    return names;
}

// Asks the library for the range instead of reading the record, so the answer is what the axis
// would be drawn with. The tests change the record or the image and ask again without making a new
// graph.
std::pair<double, double> axisRange(const Profile& p, int axis)
{
    double r[2] = {0, 0};
    GrGraphControl(p.graph(), GRC_AXISRANGE, axis, 0, r);
    return {r[0], r[1]};
}

const RECT kLine {4, 10, 50, 30};
const RECT kWholeCanvas {0, 0, 120, 80};

// ---- Curves -----------------------------------------------------------------------------------

TEST(ProfileGraph, AGreyProfileHasALiveRedCurveAndAHiddenFrozenBlueOne)
{
    Profile p(IMC_GRAY, kLine);
    const std::vector<Curve> curves = curvesOf(p);
    ASSERT_EQ(curves.size(), 2u);
    // COLORREF holds red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
    EXPECT_EQ(curves[0].colour, 0x0000FFu);
    EXPECT_EQ(curves[0].visible, 1);
    EXPECT_EQ(curves[0].user, 0);
    EXPECT_EQ(curves[0].name, "R:赤");
    EXPECT_EQ(curves[1].colour, 0xFF0000u);
    EXPECT_EQ(curves[1].visible, 0);
    EXPECT_EQ(curves[1].user, 0x8000);
    EXPECT_EQ(curves[1].name, "R:赤 Freeze");
    EXPECT_EQ(curves[1].style & 1, 1) << "the frozen curve's style bit";
    EXPECT_EQ(curves[0].style & 1, 0);
    EXPECT_EQ(StatsChannel(p.w->profile), 0);
    // Making it again keeps the one graph.
    const uint32_t graph = p.w->graph.graph;
    EXPECT_TRUE(CreateProfileGraph(*p.w));
    EXPECT_EQ(p.w->graph.graph, graph);
}

TEST(ProfileGraph, AColourProfileHasSixCurvesAndTheStatisticsOfBlue)
{
    Profile p(IMC_RGB, kLine);
    const std::vector<Curve> curves = curvesOf(p);
    ASSERT_EQ(curves.size(), 6u);
    // In the same byte order these are red, green and blue for the live curves, then magenta, dark
    // green and cyan for the frozen ones.
    const COLORREF colours[6] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF, 0x008000, 0xFFFF00};
    const int users[6] = {0, 1, 2, 0x8000, 0x8001, 0x8002};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(curves[i].colour, colours[i]);
        EXPECT_EQ(curves[i].user, users[i]);
        EXPECT_EQ(curves[i].visible, i < 3 ? 1 : 0);
    }
    // The statistics belong to the third live curve in the plot order, the one drawn in front. The
    // order starts as 0, 1, 2, so this is blue; a grey profile has one live curve and stays at 0.
    EXPECT_EQ(StatsChannel(p.w->profile), 2);
    EXPECT_EQ(LiveCurveName(*p.w, 2), "B:青");
    EXPECT_STREQ(ChannelName(p.w->profile.colourModel, StatsChannel(p.w->profile)), "B:青");
    // The statistics are blue's.
    ProfileRangeStats blue;
    // Blue's statistics are worked out separately here, because the record holds just one set and
    // doesn't say by itself which channel it came from.
    ComputeRangeStats(p.w->profile, 2, blue);
    EXPECT_EQ(p.w->profile.rangeStats.area, blue.area);

    // The freeze shows the frozen curves; a live channel can be hidden.
    SetFrozenCurvesShown(*p.w, true);
    SetLiveCurveShown(*p.w, 1, false);
    const std::vector<Curve> shown = curvesOf(p);
    EXPECT_EQ(shown[1].visible, 0);
    EXPECT_FALSE(LiveCurveShown(*p.w, 1));
    for (size_t i = 3; i < 6; ++i)
        EXPECT_EQ(shown[i].visible, 1) << i;
}

TEST(ProfileGraph, TheGraphGoesWithItsRecord)
{
    TestImage image(IMC_GRAY, kWidth, kHeight);
    uint32_t id = 0;
    {
        ProfileWindow w;
        ASSERT_EQ(Prepare(w.profile, image.handle(), kLine), ProfileFault::None);
        ASSERT_TRUE(CreateProfileGraph(w));
        // The number is copied out before the record leaves its scope. DestroyProfileGraph is not
        // called here, so the graph has to be released by the record's own destruction.
        id = w.graph.graph;
    }
    int16_t type = -1;
    // The library refuses the old number, which shows that the graph is really gone and not merely
    // forgotten by the record.
    EXPECT_EQ(
        GrGraphControl(reinterpret_cast<HGRGRAPH>(static_cast<uintptr_t>(id)), GRC_TYPE, 0, 0, &type), GRE_NOGRAPH);
}

struct NamingCase {
    int model;
    std::vector<std::string> names; // live 0, 1, 2, frozen 0, 1, 2
};

TEST(ProfileGraph, TheCurvesAreNamedForTheColourModel)
{
    const std::vector<std::string> rgb = {"R:赤", "G:緑", "B:青", "R:赤 Freeze", "G:緑 Freeze", "B:青 Freeze"};
    const NamingCase cases[] = {
        {2, {"H:色相", "S:彩度", "I:輝度", "H:色相 Freeze", "S:彩度 Freeze", "I:輝度 Freeze"}},
        {3, {"H:色相", "S:彩度", "V:明度", "H:色相 Freeze", "S:彩度 Freeze", "V:明度 Freeze"}},
        {4, {"Y:ﾙﾐﾅﾝｽ", "I:同相色差", "Q:直交色差", "Y:ﾙﾐﾅﾝｽ Freeze", "I:同相色差 Freeze", "Q:直交色差 Freeze"}},
        {1, rgb},
        {0, rgb}, // other models leave the names as they are
        {7, rgb},
    };
    Profile p(IMC_RGB, kLine);
    for (const NamingCase& c : cases) {
        SCOPED_TRACE(c.model);
        // Models 0 and 7 must leave the names alone, which can be checked only from a known start.
        // Setting model 1 first gives the RGB names whatever row came before, so the rows can be
        // reordered.
        if (c.model == 0 || c.model == 7) {
            p.w->profile.colourModel = 1;
            NameCurves(*p.w);
        }
        p.w->profile.colourModel = c.model;
        NameCurves(*p.w);
        EXPECT_EQ(namesOf(p), c.names);
    }
    // The channel button's names follow the same strings.
    EXPECT_STREQ(ChannelName(3, 2), "V:明度");
    EXPECT_STREQ(ChannelName(4, 0), "Y:ﾙﾐﾅﾝｽ");
    // ChannelName has no earlier name to keep, so for a model without names of its own it answers
    // with the RGB ones.
    EXPECT_STREQ(ChannelName(0, 1), "G:緑");
}

// ---- Ranges -----------------------------------------------------------------------------------

TEST(ProfileGraph, TheValueAxisSpansTheDataOrWithFullScaleTheValueRange)
{
    Profile p(IMC_GRAY, {4, 10, 50, 10});
    p.image.Fill({0, 0, kWidth - 1, kHeight - 1}, 120);
    p.image.Set(20, 10, 0, 180);
    p.image.Set(30, 10, 0, 150);
    // The constructor sampled the original image, so the changed pixels count only after a new
    // sampling. The line runs along y = 10 from x = 4 to 50 and meets both of the altered pixels.
    ASSERT_EQ(ComputeProfile(p.w->profile), ProfileFault::None);
    const ProfileRecord& r = p.w->profile;
    // The hidden frozen curve (of zeros) takes no part: the axis is the
    // live data's 120 ... 180.
    EXPECT_EQ(axisRange(p, GR_AXIS_Y), std::make_pair(120.0, 180.0));
    EXPECT_EQ(axisRange(p, GR_AXIS_X), std::make_pair(r.distances[0], r.distances[size_t(r.sampleCount - 1)]));
    p.w->fullScale = true;
    // The value range has to be wider than the data at both ends, otherwise the full scale check
    // could pass with the axis still on the data.
    ASSERT_LT(r.valueLow, 120.0);
    ASSERT_GT(r.valueHigh, 180.0);
    EXPECT_EQ(axisRange(p, GR_AXIS_Y), std::make_pair(r.valueLow, r.valueHigh));

    // Frozen at 120 ... 180, then the live line made flat at 140: both
    // curves count while the freeze is on.
    p.w->fullScale = false;
    // The freeze keeps the samples of 120 to 180. It has to come before the image is filled with
    // 140, or the frozen curve would be flat as well.
    SetFreeze(p.w->profile, true);
    SetFrozenCurvesShown(*p.w, true);
    p.image.Fill({0, 0, kWidth - 1, kHeight - 1}, 140);
    ASSERT_EQ(ComputeProfile(p.w->profile), ProfileFault::None);
    EXPECT_EQ(axisRange(p, GR_AXIS_Y), std::make_pair(120.0, 180.0));
    SetFrozenCurvesShown(*p.w, false);
    // With the frozen curve hidden again only the flat 140 is left. A range of zero length can't
    // be scaled, so it becomes 140 - 5 to 140 + 5.
    EXPECT_EQ(axisRange(p, GR_AXIS_Y), std::make_pair(135.0, 145.0)) << "one value widened by 5 each way";
}

TEST(ProfileGraph, TheDistanceAxisIsTitledWithTheUnit)
{
    Profile p(IMC_GRAY, kLine);
    GrText title {};
    GrGraphControl(p.graph(), GRC_XLABEL, 0, 0, &title);
    EXPECT_STREQ(title.text, "距離 (ﾋﾟｸｾﾙ)");
    OPXCAL cal = OpxCalCreateSpatial();
    char unit[] = "µm";
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, unit);
    OpxCalSetSpatial(p.image.handle(), cal);
    // The title and the number format belong to the graph and don't follow the image by
    // themselves, so the axis is set again after the calibration has been attached. A calibrated
    // axis gets labels with one decimal, a pixel axis whole numbers.
    SetCalibratedAxis(*p.w, GR_AXIS_X, true);
    GrGraphControl(p.graph(), GRC_XLABEL, 0, 0, &title);
    EXPECT_STREQ(title.text, "距離 (µm)");
    int16_t fraction = -1;
    GrGraphControl(p.graph(), GRC_LABELFRACTION, GR_AXIS_X, 0, &fraction);
    EXPECT_EQ(fraction, 1);
    // The calibration is still attached to the image here. Switching it off in the profile is
    // enough to bring the pixels back.
    p.w->profile.spatialCalibration = false;
    SetCalibratedAxis(*p.w, GR_AXIS_X, false);
    GrGraphControl(p.graph(), GRC_XLABEL, 0, 0, &title);
    EXPECT_STREQ(title.text, "距離 (ﾋﾟｸｾﾙ)");
    GrGraphControl(p.graph(), GRC_LABELFRACTION, GR_AXIS_X, 0, &fraction);
    EXPECT_EQ(fraction, 0);
    // The calibration is detached before it is freed, so the image never holds a handle that is no
    // longer valid.
    OpxCalSetSpatial(p.image.handle(), nullptr);
    OpxCalFreeSpatial(cal);
}

// ---- Channel order ----------------------------------------------------------------------------

TEST(ProfileGraph, TheChannelButtonCyclesTheStatisticsChannelFromBlueToGreenToRed)
{
    Profile p(IMC_RGB, kLine);
    // The profile starts on channel 2. Three presses lead through 1 and 0 back to 2, and the
    // fourth shows that the round starts again.
    const int expected[] = {1, 0, 2, 1};
    for (int channel : expected) {
        RotateCurves(*p.w);
        EXPECT_EQ(StatsChannel(p.w->profile), channel);
        // The order kept in the record must match the order of the curves in the library after
        // each press, since the statistics channel is taken from the record.
        EXPECT_EQ(p.w->profile.plotOrder, CurvePlotOrder(*p.w));
    }
    // A grey profile has no third curve: nothing moves.
    Profile grey(IMC_GRAY, kLine);
    RotateCurves(*grey.w);
    EXPECT_EQ(grey.w->profile.plotOrder, (std::vector<int> {0, 0x8000}));
}

// The order dialog made modeless, so a test can press a button and look at the list before the
// next step. The profile window goes in as the creation parameter, which is how the dialog
// procedure gets to the curves; it must outlive this object.
class OrderDialog {
public:
    explicit OrderDialog(ProfileWindow& w)
    {
        dialog = CreateDialogIndirectParam(
            nullptr, &CurveOrderTemplate(), nullptr, &ProfileOrderDlgProc, reinterpret_cast<LPARAM>(&w));
        EXPECT_NE(dialog, nullptr);
    }
    ~OrderDialog() { DestroyWindow(dialog); }
    OrderDialog(const OrderDialog&) = delete;
    OrderDialog& operator=(const OrderDialog&) = delete;

    // The entries from top to bottom, which is from the front curve to the back one. The list is
    // read from the control itself, so it shows moves that have not been confirmed yet.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> out;
        const auto n = SendDlgItemMessage(dialog, kOrderList, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[128] = {};
            SendDlgItemMessage(dialog, kOrderList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    }
    void select(int index) const
    {
        SendDlgItemMessage(dialog, kOrderList, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        // LB_SETCURSEL changes the selection without a notification, so LBN_SELCHANGE is sent by
        // hand as a click would cause it. Without it the dialog would not update its two buttons.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kOrderList, LBN_SELCHANGE),
            reinterpret_cast<LPARAM>(GetDlgItem(dialog, kOrderList)));
    }
    // The command goes straight to the dialog, even when the button is disabled. This lets a test
    // ask for a move that the user could not click.
    void press(int id) const { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // First the forward button, then the back button.
    std::pair<bool, bool> buttons() const
    {
        return {IsWindowEnabled(GetDlgItem(dialog, kOrderForward)) != 0,
            IsWindowEnabled(GetDlgItem(dialog, kOrderBack)) != 0};
    }

    HWND dialog = nullptr;
};

TEST(ProfileGraph, TheOrderDialogListsTheFrontCurveFirstAndReordersOnOk)
{
    Profile p(IMC_RGB, kLine);
    const std::vector<int> first = p.w->profile.plotOrder;
    {
        OrderDialog d(*p.w);
        EXPECT_EQ(d.entries(), (std::vector<std::string> {"B:青", "G:緑", "R:赤"}));
        EXPECT_EQ(d.buttons(), std::make_pair(false, false));
        // Forward only below the top, back only above the bottom.
        const std::pair<bool, bool> states[3] = {{false, true}, {true, true}, {true, false}};
        // Index 0 is the top of the list and 2 the bottom, so the states differ for the three
        // entries. Before a selection both buttons are off.
        for (int i = 0; i < 3; ++i) {
            d.select(i);
            EXPECT_EQ(d.buttons(), states[i]) << i;
        }
        d.press(IDOK);
        EXPECT_EQ(p.w->profile.plotOrder, first) << "OK without changes";
        EXPECT_EQ(StatsChannel(p.w->profile), 2);
    }
    {
        OrderDialog d(*p.w);
        // R starts at the bottom of B, G, R. The first press gives B, R, G and the second R, B, G,
        // which works only if the selection moves along with the entry.
        d.select(2);
        d.press(kOrderForward);
        d.press(kOrderForward);
        EXPECT_EQ(d.entries(), (std::vector<std::string> {"R:赤", "B:青", "G:緑"}));
        d.press(kOrderForward); // at the top already
        EXPECT_EQ(d.entries(), (std::vector<std::string> {"R:赤", "B:青", "G:緑"}));
        d.press(IDOK);
    }
    // Live curves bottom entry first, top entry third, then the frozen ones
    // in the same order.
    EXPECT_EQ(p.w->profile.plotOrder, (std::vector<int> {1, 2, 0, 0x8001, 0x8002, 0x8000}));
    EXPECT_EQ(CurvePlotOrder(*p.w), p.w->profile.plotOrder);
    EXPECT_EQ(StatsChannel(p.w->profile), 0);
    {
        OrderDialog d(*p.w);
        EXPECT_EQ(d.entries(), (std::vector<std::string> {"R:赤", "B:青", "G:緑"}));
        d.select(0);
        // The move is made in the list alone. A new dialog starts from the stored order, and
        // cancel has to drop what was changed since.
        d.press(kOrderBack);
        d.press(IDCANCEL);
    }
    EXPECT_EQ(StatsChannel(p.w->profile), 0) << "cancel changes nothing";
}

TEST(ProfileGraph, TheModalOrderDialogAnswersOkAndOnlyColourProfilesHaveIt)
{
    Profile p(IMC_RGB, kLine);
    // R moved to the top, then OK, as a user does in the dialog's loop.
    std::vector<std::string> listed;
    // The modal call does not return until the dialog is closed, so the responder that works the
    // dialog has to be in place beforehand.
    vtsys::harness::setDialogResponder([&listed](HWND dialog) {
        for (int i = 0; i < 3; ++i) {
            char text[64] = {};
            SendDlgItemMessage(dialog, kOrderList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            listed.emplace_back(text);
        }
        SendDlgItemMessage(dialog, kOrderList, LB_SETCURSEL, 2, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kOrderList, LBN_SELCHANGE), 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kOrderForward, BN_CLICKED), 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kOrderForward, BN_CLICKED), 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_TRUE(ShowCurveOrderDialog(*p.w));
    // The responder refers to the local `listed`, so it is taken out before the test ends and
    // before another dialog could call it.
    vtsys::harness::setDialogResponder(nullptr);
    EXPECT_EQ(listed, (std::vector<std::string> {"B:青", "G:緑", "R:赤"}));
    EXPECT_EQ(StatsChannel(p.w->profile), 0);
    Profile grey(IMC_GRAY, kLine);
    // No responder is set any more at this point: a grey profile has to be refused without a
    // dialog being opened.
    EXPECT_FALSE(ShowCurveOrderDialog(*grey.w));
}

// ---- Cursor marks and dragging ----------------------------------------------------------------

struct MarkCase {
    // The plot's rectangle in graph pixels; the marks depend on its left and right edges alone.
    RECT plot;
    int index, count;
    int x1, x2; // x of the X1 and X2 marks
};

TEST(ProfileGraph, CursorMarksStandAtTheRoundedFractionOfThePlotOddForX1)
{
    // left + round((right - left) x i / (N - 1)), then the lowest bit
    // cleared, and set again for X1.
    const MarkCase cases[] = {
        {{40, 10, 340, 200}, 3, 7, 191, 190}, // 40 + 150
        {{40, 10, 340, 200}, 1, 4, 141, 140}, // 40 + 100
        {{41, 10, 341, 200}, 0, 4, 41, 40},   // 41 + 0
        {{40, 10, 45, 200}, 1, 3, 43, 42},    // 40 + round(2.5) = 43
        {{40, 10, 46, 200}, 1, 4, 43, 42},    // 40 + 2
        {{40, 10, 340, 200}, 6, 7, 341, 340}, // the right end
        {{40, 10, 340, 200}, 0, 1, 41, 40},   // one sample: the left edge, no division by 0
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " of " + std::to_string(c.count));
        // Forcing the lowest bit keeps the two marks on different columns even at the same sample:
        // at 190 the X1 mark stands at 191 and the X2 mark at 190. Two equal marks drawn by
        // inversion would cancel each other and vanish.
        EXPECT_EQ(CursorMarkX(c.plot, c.index, c.count, 0), c.x1);
        EXPECT_EQ(CursorMarkX(c.plot, c.index, c.count, 1), c.x2);
    }
}

TEST(ProfileGraph, APaintedGraphShowsItsCurveAndInRangeModeTheInvertedCursorMarks)
{
    Profile p(IMC_GRAY, kLine, true);
    // A mode without range cursors gives the picture to compare with: the same curve, no marks.
    p.w->displayMode = 0;
    const std::unique_ptr<Canvas> plain = p.paint();
    // Asked after the first paint, so the graph has been laid out for the size of this canvas.
    const RECT plot = ProfilePlotRect(*p.w);
    ASSERT_GT(plot.right, plot.left);
    EXPECT_GT(plain->count(plot.left, plot.top, plot.right + 1, plot.bottom + 1, RGB(255, 0, 0)), 20)
        << "the live curve in red";
    EXPECT_EQ(plain->count(plot.left, plot.top, plot.right + 1, plot.bottom + 1, RGB(0, 0, 255)), 0)
        << "no frozen curve shown";

    p.w->displayMode = 2;
    const std::unique_ptr<Canvas> marked = p.paint();
    const ProfileRecord& r = p.w->profile;
    const int n = r.sampleCount;
    // The mark's column worked out a second time, apart from CursorMarkX. Adding 0.5 before the
    // cut to int rounds to the nearest pixel.
    auto markX = [&](int index, int cursor) {
        const int x = plot.left + static_cast<int>((plot.right - plot.left) * index / double(n - 1) + 0.5);
        return cursor == 0 ? (x & ~1) | 1 : x & ~1;
    };
    const int x1 = markX(r.cursorX1, 0), x2 = markX(r.cursorX2, 1);
    // X1's top line ends at x1 + 6 and X2's begins at x2 - 6. If they overlapped, pixels would be
    // inverted by both marks and the comparison below would not hold.
    ASSERT_LT(x1 + 7, x2 - 6) << "marks apart";
    // Every pixel of the two marks is the plain paint's inverted by
    // magenta; every other pixel is as before.  A pixel drawn by two of a
    // mark's lines is inverted twice, which leaves it as it was.
    auto inMark = [&](int x, int y, int at, int right) {
        const bool vertical = (x == at - 1 || x == at + 2) && y >= plot.top && y < plot.bottom + 5;
        const bool top = y == plot.top && x >= at - 6 && x < right;
        return vertical != top;
    };
    int changed = 0;
    for (int y = 0; y < marked->height(); ++y)
        for (int x = 0; x < marked->width(); ++x) {
            const bool mark = inMark(x, y, x1, x1 + 7) || inMark(x, y, x2, x2 + 2);
            // The exclusive or with magenta flips red and blue and leaves green alone, so a white
            // pixel turns green.
            const COLORREF expected = mark ? plain->at(x, y) ^ 0xFF00FF : plain->at(x, y);
            // At most nine wrong pixels are reported. The failure stands after the first one, and
            // a shifted mark would otherwise print hundreds of lines.
            if (marked->at(x, y) != expected && ++changed < 10)
                ADD_FAILURE() << "pixel " << x << ", " << y << (mark ? " of a mark" : "") << " plot " << plot.left
                              << " " << plot.top << " " << plot.right << " " << plot.bottom << " marks " << x1 << " "
                              << x2 << ": " << std::hex << marked->at(x, y) << " for " << plain->at(x, y);
        }
    EXPECT_EQ(marked->at(x1 - 1, (plot.top + plot.bottom) / 2) & 0xFFFFFF,
        plain->at(x1 - 1, (plot.top + plot.bottom) / 2) ^ 0xFF00FFu);
    // Drawn again, a mark goes.
    DrawCursorMark(*p.w, marked->dc(), 0);
    DrawCursorMark(*p.w, marked->dc(), 1);
    EXPECT_EQ(marked->count(0, 0, marked->width(), marked->height(), kWhite),
        plain->count(0, 0, plain->width(), plain->height(), kWhite));
}

TEST(ProfileGraph, X1DraggedPastEitherEndStopsAtTheLastOrFirstSample)
{
    Profile p(IMC_GRAY, kLine, true);
    // The picture is thrown away. Painting lays out the plot, and its rectangle is needed right
    // after.
    p.paint();
    const RECT plot = ProfilePlotRect(*p.w);
    ProfileRecord& r = p.w->profile;
    const int n = r.sampleCount;
    // Leaves out the odd and even adjustment: one pixel does not matter, since the mouse may be a
    // few pixels away from the mark.
    auto markAt = [&](int index) {
        return plot.left + static_cast<int>((plot.right - plot.left) * index / double(n - 1) + 0.5);
    };
    const int x1 = markAt(r.cursorX1);
    const int middle = (plot.top + plot.bottom) / 2;

    // Away from the marks nothing is hovered; above the plot neither.
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_MOUSEMOVE, p.at(x1 + 30, middle)), 0);
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_MOUSEMOVE, p.at(x1, plot.top - 3)), 0);
    EXPECT_FALSE(GraphCursorHovered(*p.w));
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_LBUTTONDOWN, p.at(x1 + 30, middle)), 0);

    // Four pixels beside the mark is still close enough to catch it. A hover value of 1 stands for
    // X1.
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_MOUSEMOVE, p.at(x1 + 4, middle)), 1);
    EXPECT_EQ(p.w->graph.hovered, 1);
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_LBUTTONDOWN, p.at(x1 + 4, middle)), 1);
    EXPECT_TRUE(p.w->graph.dragging);
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_MOUSEMOVE, p.at(plot.right + 200, middle)), 1);
    EXPECT_EQ(r.cursorX1, n - 1);
    // X1 has passed X2 here. The statistics order the two themselves, so X1 gives the high end now
    // and the low end after the drag to the left.
    EXPECT_EQ(r.rangeStats.high, n - 1) << "the range statistics follow";
    EXPECT_EQ(r.rangeStats.highValue, r.values[size_t(n - 1)]);
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_MOUSEMOVE, p.at(plot.left - 200, middle)), 1);
    EXPECT_EQ(r.cursorX1, 0);
    EXPECT_EQ(r.rangeStats.low, 0);
    // The middle of the plot: round((N - 1) / 2).
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_MOUSEMOVE, p.at((plot.left + plot.right) / 2, middle)), 1);
    // The drag turns the mark's formula around: the offset in the plot times (N - 1) over the
    // plot's width, rounded. With a width of 300 and 7 samples, the offset 150 gives 150 * 6 / 300
    // = 3.
    EXPECT_EQ(
        r.cursorX1, static_cast<int>((plot.right - plot.left) / 2 * (n - 1) / double(plot.right - plot.left) + 0.5));
    // The release is far from the mark and still ends the drag. The second release finds no drag
    // and is not taken.
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_LBUTTONUP, p.at(0, 0)), 1);
    EXPECT_FALSE(p.w->graph.dragging);
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_LBUTTONUP, p.at(0, 0)), 0);

    // A drag whose capture went elsewhere ends: the next move only hovers.
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_MOUSEMOVE, p.at(markAt(r.cursorX1), middle)), 1);
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_LBUTTONDOWN, p.at(markAt(r.cursorX1), middle)), 1);
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_CAPTURECHANGED, p.at(0, 0)), 1);
    EXPECT_FALSE(p.w->graph.dragging);
    const int kept = r.cursorX1;
    GraphCursorMouse(*p.w, WM_MOUSEMOVE, p.at(plot.right, middle));
    EXPECT_EQ(r.cursorX1, kept);

    // Not in range mode, nor while the table is shown.
    p.w->displayMode = 1;
    // The mouse is put exactly on the mark, so the refusal can come only from the mode and,
    // further down, from the shown table.
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_MOUSEMOVE, p.at(markAt(r.cursorX1), middle)), 0);
    p.w->displayMode = 2;
    p.w->tableShown = true;
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_MOUSEMOVE, p.at(markAt(r.cursorX1), middle)), 0);
    p.w->tableShown = false;
}

TEST(ProfileGraph, ABandOfOneColumnHasBothCursorsAtThePlotsLeftEdge)
{
    // One sample: the cursor formulas would divide by N - 1 = 0.  Both
    // marks stand at the left edge and a drag keeps the only index.
    Profile p(IMC_GRAY, {10, 5, 10, 15}, true, ThickType::Horizontal);
    ASSERT_EQ(p.w->profile.sampleCount, 1);
    const std::unique_ptr<Canvas> canvas = p.paint();
    const RECT plot = ProfilePlotRect(*p.w);
    ASSERT_GT(plot.right, plot.left);
    EXPECT_EQ(CursorMarkX(plot, p.w->profile.cursorX1, 1, 0), plot.left | 1);
    const int middle = (plot.top + plot.bottom) / 2;
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_MOUSEMOVE, p.at(plot.left + 2, middle)), 1);
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_LBUTTONDOWN, p.at(plot.left + 2, middle)), 1);
    // Far right, far left and the middle all have to end at index 0, the one sample there is.
    for (int x : {plot.right + 50, plot.left - 50, (plot.left + plot.right) / 2}) {
        EXPECT_EQ(GraphCursorMouse(*p.w, WM_MOUSEMOVE, p.at(x, middle)), 1);
        EXPECT_EQ(p.w->profile.cursorX1, 0) << x;
    }
    EXPECT_EQ(GraphCursorMouse(*p.w, WM_LBUTTONUP, p.at(0, 0)), 1);
    EXPECT_EQ(p.w->profile.rangeStats.low, 0);
    EXPECT_EQ(p.w->profile.rangeStats.high, 0);
}

// ---- The data table ---------------------------------------------------------------------------

TEST(ProfileGraph, TheTableHoldsPositionsDistancesAndValuesUnderTitlesWithUnits)
{
    Profile grey(IMC_GRAY, kLine);
    const ProfileRecord& r = grey.w->profile;
    ProfileTableContent t = ProfileTableOf(*grey.w);
    EXPECT_EQ(t.columns, 4);
    ASSERT_EQ(t.rows, r.sampleCount);
    EXPECT_EQ(t.titles, (std::vector<std::string> {"X(ﾋﾟｸｾﾙ)", "Y(ﾋﾟｸｾﾙ)", "  距離  (ﾋﾟｸｾﾙ)", "ｸﾞﾚｲﾚﾍﾞﾙ"}));
    for (size_t i = 0; i < size_t(t.rows); ++i) {
        SCOPED_TRACE(i);
        // The table holds float cells, so the record's numbers are narrowed the same way before
        // the comparison. The cells go row by row: column c of row i is at i * columns + c.
        EXPECT_EQ(t.cells[i * 4 + 0], float(r.xPositions[i]));
        EXPECT_EQ(t.cells[i * 4 + 1], float(r.yPositions[i]));
        EXPECT_EQ(t.cells[i * 4 + 2], float(r.distances[i]));
        EXPECT_EQ(t.cells[i * 4 + 3], float(r.values[i]));
    }

    // Calibrated: positions times the pixel sizes, the unit in the titles.
    OPXCAL cal = OpxCalCreateSpatial();
    char unit[] = "mm";
    double sx = 0.5, sy = 0.25;
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, unit);
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &sx);
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 1, 0, &sy);
    OpxCalSetSpatial(grey.image.handle(), cal);
    // The distances are stored in the record and have to be worked out again for the new pixel
    // sizes. The positions stay in pixels there and are scaled as the table is filled: x = 10
    // becomes 5 mm and y = 10 becomes 2.5 mm.
    ComputeDistanceAxis(grey.w->profile);
    t = ProfileTableOf(*grey.w);
    EXPECT_EQ(t.titles, (std::vector<std::string> {"X(mm)", "Y(mm)", "距離(mm)", "ｸﾞﾚｲﾚﾍﾞﾙ"}));
    for (size_t i = 0; i < size_t(t.rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.cells[i * 4 + 0], float(r.xPositions[i] * 0.5));
        EXPECT_EQ(t.cells[i * 4 + 1], float(r.yPositions[i] * 0.25));
        EXPECT_EQ(t.cells[i * 4 + 2], float(r.distances[i]));
    }
    // The calibration switched off in the profile: pixels again.
    grey.w->profile.spatialCalibration = false;
    EXPECT_EQ(ProfileTableOf(*grey.w).titles[0], "X(ﾋﾟｸｾﾙ)");
    // Detached first and freed after, as the image must not keep a handle to a freed calibration.
    OpxCalSetSpatial(grey.image.handle(), nullptr);
    OpxCalFreeSpatial(cal);

    // Colour: three value columns named for the colour model, right-aligned
    // in ten narrow columns, the unit cut to eight.
    Profile colour(IMC_RGB, kLine);
    // Only the names are wanted, so the profile is not sampled again; the cells are compared with
    // whatever values the record holds.
    colour.w->profile.colourModel = kColourHsv;
    t = ProfileTableOf(*colour.w);
    EXPECT_EQ(t.columns, 6);
    EXPECT_EQ(t.titles,
        (std::vector<std::string> {"X(ﾋﾟｸｾﾙ)", "Y(ﾋﾟｸｾﾙ)", "  距離  (ﾋﾟｸｾﾙ)", "    H:色相(ｸﾞﾚｲﾚﾍﾞﾙ)",
            "    S:彩度(ｸﾞﾚｲﾚﾍﾞﾙ)", "    V:明度(ｸﾞﾚｲﾚﾍﾞﾙ)"}));
    const ProfileRecord& c = colour.w->profile;
    const auto n = size_t(c.sampleCount);
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < 3; ++k)
            ASSERT_EQ(t.cells[i * 6 + 3 + k], float(c.values[k * n + i])) << i << " " << k;
}

// The grid's text, as its clipboard copy gives it.
std::string gridText(HWND item)
{
    // A null handle means that there is no grid to copy, and the tests take the empty text as "no
    // table". The block belongs to the caller, so the text is copied out before the block is
    // unlocked and freed.
    HGLOBAL block = GridToHandle(item, 0);
    if (!block)
        return {};
    std::string text(static_cast<const char*>(GlobalLock(block)));
    GlobalUnlock(block);
    GlobalFree(block);
    return text;
}

TEST(ProfileGraph, ATableWithoutMemorySaysSoInsteadOfShowingAnOlderTable)
{
    Profile p(IMC_GRAY, kLine, true);
    ASSERT_TRUE(ShowProfileTable(*p.w, true));
    EXPECT_TRUE(p.w->tableShown);
    // Kept for the comparison after the failure: the table built again later must match it
    // exactly.
    const std::string shown = gridText(p.control());
    EXPECT_NE(shown.find("ﾎﾟｲﾝﾄ"), std::string::npos) << shown;
    EXPECT_NE(shown.find("ｸﾞﾚｲﾚﾍﾞﾙ"), std::string::npos) << shown;
    {
        // The shortage lasts as long as this object lives, and the inner block ends it before the
        // rebuild further down.
        const NoRoom noRoom;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(BuildProfileTable(*p.w));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("no memory for the data table"), std::string::npos) << said;
    }
    EXPECT_TRUE(p.w->graph.tableFailed);
    EXPECT_EQ(gridText(p.control()), "") << "the older table is gone";
    char text[256] = {};
    GetWindowText(p.control(), text, sizeof text);
    // The control itself carries the message as its text, in the place where the table stood.
    EXPECT_STREQ(text, kTableNoMemory);
    // The painted area says it too, and no graph is painted under it.
    const std::unique_ptr<Canvas> canvas = p.paint();
    EXPECT_GT(canvas->inked(0, 0, canvas->width(), canvas->height()), 0);
    // Red is the live curve's colour, so without a red pixel no graph was painted below the
    // message.
    EXPECT_EQ(canvas->count(0, 0, canvas->width(), canvas->height(), RGB(255, 0, 0)), 0);

    // With memory again the next rebuild shows the table.
    EXPECT_TRUE(BuildProfileTable(*p.w));
    EXPECT_FALSE(p.w->graph.tableFailed);
    EXPECT_EQ(gridText(p.control()), shown);
    GetWindowText(p.control(), text, sizeof text);
    // The message has to go as well, or it would stay beside the restored table.
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(ShowProfileTable(*p.w, false));
    EXPECT_FALSE(p.w->tableShown);
    EXPECT_EQ(gridText(p.control()), "");
}

// ---- Clipboard, report picture, printing ------------------------------------------------------

TEST(ProfileGraph, TheGraphGoesToTheClipboardAndTheReportAsAPicture)
{
    Profile p(IMC_GRAY, kLine, true);
    ASSERT_TRUE(CopyGraphToClipboard(*p.w));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle still belongs to the clipboard, so it is looked at but not freed. The report
    // picture below belongs to the caller and is freed here.
    HANDLE picture = GetClipboardData(CF_METAFILEPICT);
    EXPECT_NE(picture, nullptr);
    CloseClipboard();

    HGLOBAL report = ProfileGraphPicture(*p.w);
    ASSERT_NE(report, nullptr);
    const std::string file = testing::TempDir() + "profile-graph.png";
    EXPECT_EQ(GrPictureToFile(report, file.c_str()), GR_FILE_WRITTEN);
    GlobalFree(report);

    // Without a window the picture has a size of its own; without a graph
    // there is none.
    Profile headless(IMC_GRAY, kLine);
    HGLOBAL alone = ProfileGraphPicture(*headless.w);
    EXPECT_NE(alone, nullptr);
    GlobalFree(alone);
    // From here on the profile has a record and samples but no graph. Picture, copy and print have
    // to answer with a failure, and painting has to cope as well.
    DestroyProfileGraph(*headless.w);
    EXPECT_EQ(ProfileGraphPicture(*headless.w), nullptr);
    EXPECT_FALSE(CopyGraphToClipboard(*headless.w));
    EXPECT_FALSE(PrintProfile(*headless.w, false));
    // The area of no graph: white inside an etched frame.
    Canvas empty(120, 80);
    // Black to begin with, so white pixels prove that the painting filled the area itself.
    FillRect(empty.dc(), &kWholeCanvas, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    PaintProfileGraph(*headless.w, empty.dc(), empty.rect());
    // The inside from 3 to 117 and from 3 to 77 is 114 by 74 pixels, and not one of them may be
    // other than white.
    EXPECT_EQ(empty.count(3, 3, 117, 77, kWhite), 114 * 74);
    // The frame is required by count alone: more than 240 pixels that are not white, as many as
    // two full rows of 120.
    EXPECT_GT(120 * 80 - empty.count(0, 0, 120, 80, kWhite), 2 * 120);
}

} // namespace
} // namespace proftest::graph
