// The last pages of the spatial calibration wizard: the name page of the
// route that calibrates the active image, the reference-line page of both
// routes (each accepted line one value in units per pixel; the mean makes
// the calibration) and the result pages.
#include "wizardpages.h"

#include "caldialogs.h"
#include "onimagedlg.h"
#include "marker.h"
#include "task.h"

#include "kspfx/colourchoice.h"
#include "kspfx/host.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtutil/errors.h"

#include <vtsys/commdlg.h>
#include <vtsys/wingdi.h>
#include <vtsys/winctrl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace vtcal {
namespace {

constexpr const char* kLastUnit = "SCalLastUnit";
// Stands in twice in fillUnits: when the setting is absent, and when it is present but empty.
constexpr const char* kDefaultUnit = "microns";
// The reference route's unit, whatever the last unit was.
constexpr const char* kReferenceUnit = "um";
// A new line's value may differ from the running mean by this factor
// (either way) without a question.
constexpr double kLowRatio = 0.97;
// The reciprocal makes the band symmetric in ratio: a value passes without a question from 0.97 to
// about 1.031 times the mean.
constexpr double kHighRatio = 1.0 / 0.97;
// Lines shorter than this many pixels give no value: a line of one pixel
// measures nothing but the rounding of its ends.
constexpr double kShortestLine = 2.0;

// The unit names the name page offers.
const char* const kUnitNames[] = {"nm", "nanometer", "nanometers", "nanometre", "nanometres", "mm", "millimeter",
    "millimeters", "millimetre", "millimetres", "cm", "centimeter", "centimeters", "centimetre", "centimetres", "dm",
    "decimeter", "decimeters", "decimetre", "decimetres", "m", "meter", "meters", "metre", "metres", "km", "kilometer",
    "kilometers", "kilometre", "kilometres", "\xC2\xB5m", "um", "ums", "micron", "microns", "mil", "mils", "minch",
    "minches", "inch", "inches", "in", "foot", "feet", "ft", "yard", "yards", "yd"};

// A text made from one of the tool's formats.
template<typename... Args> std::string formatted(int id, Args... args)
{
    // The arguments must match the placeholders of the string table's format in number, order and
    // type, since the format is known only at run time and the compiler cannot check it. Strings
    // go in as c_str(), not as std::string. Text beyond 1023 characters is cut, and an empty
    // format gives an empty text.
    const std::string format = WizardString(id);
    char text[1024];
    std::snprintf(text, sizeof text, format.c_str(), args...);
    return text;
}

// ---- Name (39) ----

const VtDlgItem kNameItems[] = {
    {-1, "STATIC", "較正名を入力するか、対物レンズを選択して下さい。", kText, 0, 10, 10, 256, 10},
    {-1, "STATIC", "較正名:", kText, 0, 10, 28, 40, 8},
    {kNameEdit, "EDIT", "", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 52, 26, 140, 12},
    {kNameSelect, "BUTTON", "対物レンズ...", kButton, 0, 198, 25, 68, 14},
    {-1, "STATIC", "単位:", kText, 0, 10, 48, 40, 8},
    {kNameReference, "BUTTON", "基準較正を作成する", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 10, 70, 200, 10},
    {kNameSystem, "BUTTON", "システム基準較正に設定する", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 22, 86, 200, 10},
    // Last, so that its dropped list lies over the controls below it.
    {kNameUnit, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 52, 46, 100, 100},
};
const VtDlgTemplate kNameTemplate = PageTemplate(kNamePageId, kNameItems);

// Collects name, unit and kind of the calibration for the active-image route. Nothing is created
// here: onNext leaves the choices in the task's WizardValues, and ReferenceLinePage::make reads
// them once lines have been accepted.
class NamePage : public WizardPage {
public:
    explicit NamePage(SpatialCalTask& task)
        : WizardPage(&kNameTemplate)
        , m_task(task)
    {
    }

    bool onInitDialog() override
    {
        WizardPage::onInitDialog();
        m_frame->goBackToPageId(kStartPageId);
        SendDlgItemMessage(m_hwnd, kNameEdit, EM_LIMITTEXT, kNameLength, 0);
        if (HWND window = pfx::ActiveWindow(m_task.MainWindow())) {
            std::string title = pfx::WindowTitle(m_task.MainWindow(), window);
            if (title.size() > 259)
                title.resize(259);
            // Only the last extension goes: "cells.v2.tif" proposes "cells.v2". With no active
            // image window the name stays empty and nextState keeps Next disabled until the user
            // types one.
            if (const size_t dot = title.find_last_of('.'); dot != std::string::npos)
                title.resize(dot);
            m_name = title;
        }
        setItemText(kNameEdit, m_name);
        fillUnits();
        referenceBoxes();
        // Must come after m_name has its proposal, because the state of Next is worked out from
        // m_name and not from the edit control.
        nextState();
        return false;
    }

    // Runs when the user comes back to the page. The name and unit are not proposed again, so what
    // the user entered before stays.
    void onShow() override { referenceBoxes(); }

    bool onNext() override
    {
        const bool reference = isChecked(kNameReference);
        // The name is looked up only in the list the calibration would go to. An ordinary
        // calibration may therefore share its name with a reference one without a question. Yes to
        // the question means that make() later finds the same entry and overwrites it instead of
        // creating a second one.
        const CalHandle found
            = SpatialCalTask::findByName(reference ? m_task.references() : m_task.calibrations(), m_name);
        if (found != 0
            && pfx::Message(m_task.MainWindow(), m_frame->hwnd(), m_frame->caption(), WizardString(25057),
                   MB_YESNO | MB_ICONQUESTION)
                != IDYES)
            return false;
        WizardValues& values = m_task.wizardValues();
        values.name = m_name;
        // 1 is an ordinary calibration, 2 a reference one, 3 a reference one that also becomes the
        // system calibration. make() relies on this order when it tests for mode >= 2. With the
        // first box off the result is 1, whatever the second holds.
        values.referenceMode = !reference ? 1 : (isChecked(kNameSystem) ? 3 : 2);
        values.unit = itemText(kNameUnit);
        // On to this route's own reference-line page, the record that
        // follows (the first record of that id is the reference route's,
        // whose page would take the route for the reference one).
        const int index = m_frame->currentIndex();
        // The bound is tested first because record() indexes the table without a check of its own.
        if (index + 1 < m_frame->pageCount() && m_frame->record(index + 1).templateId == kReferenceLinePageId)
            m_frame->record(index).next = index + 1;
        else
            m_frame->goNextToPageId(kReferenceLinePageId);
        return true;
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        // The box is an automatic one and has already toggled when the click arrives, so
        // referenceBoxes reads the new state.
        if (id == kNameReference && code == BN_CLICKED) {
            referenceBoxes();
            return true;
        }
        // m_name follows each edit, so onNext and nextState can use it without reading the control
        // again.
        if (id == kNameEdit && code == EN_CHANGE) {
            m_name = itemText(kNameEdit);
            nextState();
            return true;
        }
        if (id == kNameSelect && code == BN_CLICKED) {
            // The buffer carries the present name in and the chosen one out. At most 4095 bytes
            // are copied, so the last byte remains zero and the text stays terminated.
            std::string buffer(4096, '\0');
            std::memcpy(buffer.data(), m_name.data(), std::min(m_name.size(), buffer.size() - 1));
            // A nonzero result or an empty text leaves the name as it was.
            if (VtLensSelect(buffer.data()) == 0 && buffer[0] != '\0') {
                // Taken through c_str() so that the name ends at the first zero byte; assigning
                // the whole buffer would give a name of 4096 characters.
                m_name = buffer.c_str();
                setItemText(kNameEdit, m_name);
                nextState();
            }
            return true;
        }
        return WizardPage::onCommand(wParam, lParam);
    }

private:
    void fillUnits()
    {
        const HWND combo = item(kNameUnit);
        SendMessage(combo, CB_RESETCONTENT, 0, 0);
        for (const char* unit : kUnitNames)
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit));
        const std::string last = m_task.settings().GetString(kLastUnit, kDefaultUnit);
        int found = -1;
        // The combo has no sort style, so its list order is that of kUnitNames and the array index
        // can serve as the selection. The default "microns" is found at index 34. Adding CBS_SORT
        // to the template would break this match.
        for (int i = 0; i < static_cast<int>(sizeof kUnitNames / sizeof kUnitNames[0]); ++i)
            if (last == kUnitNames[i]) {
                found = i;
                break;
            }
        // A unit outside the list, typed by the user at some time, still appears: the combo is of
        // the drop-down kind, whose edit field takes free text.
        if (found >= 0)
            SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        else
            SetWindowText(combo, last.empty() ? kDefaultUnit : last.c_str());
        AdjustComboBoxSize(combo);
    }

    // Ties the system box to the reference box: only a reference calibration can become the system
    // one. Unchecking it as well as disabling it prevents an old tick from reappearing when the
    // reference box is set again.
    void referenceBoxes()
    {
        const bool reference = isChecked(kNameReference);
        EnableWindow(item(kNameSystem), reference ? TRUE : FALSE);
        if (!reference)
            check(kNameSystem, false);
    }

    // A name of blanks alone counts as no name.
    void nextState() { m_frame->enableNext(!m_name.empty() && !OnlyBlanks(m_name)); }

    SpatialCalTask& m_task;
    std::string m_name;
};

// ---- Reference lines (29) ----

const VtDlgItem kLineItems[] = {
    {kLineText, "STATIC", "", kText, 0, 10, 8, 256, 20},
    {kLineBestFit, "BUTTON", "ベストフィット", kButton, 0, 10, 32, 70, 14},
    {kLineDraw, "BUTTON", "直線を引く...", kButton, 0, 86, 32, 70, 14},
    {kLineColour, "BUTTON", "色", kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 162, 32, 40, 14},
    {kLineStatistics, "STATIC", "", kText, 0, 10, 54, 256, 30},
    {kLineText2, "STATIC", "", kText, 0, 10, 100, 256, 20},
};
const VtDlgTemplate kLineTemplate = PageTemplate(kReferenceLinePageId, kLineItems);

// Serves both routes with one class; the route is read from the page's place in the table. Lines
// arrive as commands from the on-image dialog, accepted() turns each into a value in m_values, and
// make() turns their mean into the calibration when the user presses Next or Finish.
class ReferenceLinePage : public WizardPage {
public:
    explicit ReferenceLinePage(SpatialCalTask& task)
        : WizardPage(&kLineTemplate)
        , m_task(task)
    {
    }

    ~ReferenceLinePage() override
    {
        if (m_brush)
            DeleteObject(m_brush);
    }

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // The colour button is owner-drawn, so it shows nothing unless this message is handled.
        // TRUE reports that the drawing is done.
        if (msg == WM_DRAWITEM && wParam == static_cast<WPARAM>(kLineColour) && lParam) {
            drawColourButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        return WizardPage::windowProc(msg, wParam, lParam);
    }

    bool onInitDialog() override
    {
        WizardPage::onInitDialog();
        replaceBrush(m_task.marker().colour);
        // Pages that stand after the name page belong to the active-image route. With the name
        // page at index 5, a line page at 3 is on the reference route and one at 6 on the image
        // route. currentIndex() gives the new index during a switch, which is this page's own
        // while it is being made. The table must hold a name page: for a missing one the index is
        // -1, which is below every page.
        m_imageRoute = m_frame->indexOfPageId(kNamePageId) < m_frame->currentIndex();
        setItemText(kLineText, WizardString(m_imageRoute ? 25059 : 25058));
        setItemText(kLineText2, WizardString(m_imageRoute ? 25061 : 25060));
        // The frame's onShow is meant for pages already made, so the first showing has to do the
        // same preparation here.
        onShow();
        return false;
    }

    // Each showing starts a new series: the values of an earlier visit are dropped, so lines drawn
    // before and after going back never mix in one mean. Next stays off until accepted() has taken
    // a line.
    void onShow() override
    {
        const bool image = pfx::ActiveWindow(m_task.MainWindow()) != nullptr;
        EnableWindow(item(kLineBestFit), image ? TRUE : FALSE);
        EnableWindow(item(kLineDraw), image ? TRUE : FALSE);
        m_values.clear();
        setItemText(kLineStatistics, "");
        m_frame->enableNext(false);
    }

    bool onNext() override { return make(); }
    bool onFinish() override { return make(); }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        // An accepted line comes in one of two ways: by pointer in lParam, or, when lParam is 0,
        // left with the task. In both cases the frame is shown again even if accepted() refuses
        // the line, since it was hidden when the line dialog opened.
        if (id == kWizardLineAccepted && lParam != 0) {
            accepted(*reinterpret_cast<const WizardLine*>(lParam));
            lineDialogEnded();
            return true;
        }
        // The line dialog, gone, leaves its measured line with the task.
        if (WizardLine line;
            id == kWizardLineAccepted && OnImageTakeWizardLine(m_task, line.pixelLength, line.knownLength)) {
            accepted(line);
            lineDialogEnded();
            return true;
        }
        // Also reached for an accepted command with no line to fetch; the frame must still come
        // back.
        if (id == kWizardLineCancelled || id == kWizardLineAccepted) {
            lineDialogEnded();
            return true;
        }
        if (code != BN_CLICKED)
            return WizardPage::onCommand(wParam, lParam);
        switch (id) {
        case kLineBestFit:
            VtHstEqualize(0);
            return true;
        case kLineDraw:
            // The frame is hidden only if the dialog did open. Otherwise no command would follow
            // to show it again.
            if (OpenOnImageDialog(m_task, m_hwnd, OnImageKind::WizardLine))
                m_frame->showFrame(false);
            return true;
        case kLineColour:
            chooseColour();
            return true;
        default:
            return WizardPage::onCommand(wParam, lParam);
        }
    }

private:
    void lineDialogEnded() { m_frame->showFrame(true); }

    // A line of `line.pixelLength` pixels and `line.knownLength` units: one
    // value when it lies near the running mean or the user keeps it.
    void accepted(const WizardLine& line)
    {
        if (!std::isfinite(line.pixelLength) || line.pixelLength < kShortestLine) {
            pfx::Message(
                m_task.MainWindow(), m_frame->hwnd(), WizardString(10000), WizardString(25062), MB_OK | MB_ICONWARNING);
            return;
        }
        if (!std::isfinite(line.knownLength) || !(line.knownLength > 0.0)) {
            pfx::Message(
                m_task.MainWindow(), m_frame->hwnd(), WizardString(10000), WizardString(25063), MB_OK | MB_ICONWARNING);
            return;
        }
        // Units per pixel: 100 units over 250 pixels give 0.4.
        const double v = line.knownLength / line.pixelLength;
        const size_t n = m_values.size();
        double sum = 0.0, squares = 0.0;
        for (double x : m_values) {
            sum += x;
            squares += x * x;
        }
        double mean = v;
        double deviation = 0.0;
        if (n > 0) {
            // The comparison uses the mean without the new line. With 0.4 held, 0.41 has the ratio
            // 1.025 and passes, while 0.42 has 1.05 and is asked about. The values held are all
            // positive, as both lengths were checked above. Declining returns before anything is
            // stored or displayed. A first line has nothing to be compared with and is never asked
            // about.
            const double oldMean = sum / static_cast<double>(n);
            const double r = v / oldMean;
            if ((r < kLowRatio || r > kHighRatio)
                && pfx::Message(m_task.MainWindow(), m_frame->hwnd(), WizardString(10000), formatted(25025, v, oldMean),
                       MB_YESNO | MB_ICONQUESTION)
                    != IDYES)
                return;
            const double count = static_cast<double>(n + 1);
            mean = (sum + v) / count;
            // Mean of the squares less the square of the mean, divided by the full count. For 0.4
            // and 0.42 that is 0.1682 - 0.1681 = 0.0001, a deviation of 0.01.
            const double variance = (squares + v * v) / count - mean * mean;
            // Equal values can give a tiny negative variance through rounding, whose root would be
            // NaN; it counts as 0.
            deviation = variance > 0.0 ? std::sqrt(variance) : 0.0;
        }
        m_values.push_back(v);
        setItemText(kLineStatistics, formatted(25026, v, mean, deviation));
        m_frame->enableNext(true);
        m_frame->enableFinish(true);
    }

    void chooseColour()
    {
        static_assert(sizeof(COLORREF) == 4);
        COLORREF custom[16] = {};
        COLORREF chosen = m_task.marker().colour;
        // Cancelling changes neither the setting nor the button.
        if (!pfx::ChooseColourFor(m_frame->hwnd(), chosen, custom))
            return;
        // The task's on-image colour, as its set-long code 10 sets it (not
        // recorded here).
        m_task.marker().colour = chosen;
        m_task.settings().SetInt("SCalOnImageColor", static_cast<int>(chosen));
        MarkerSettingChanged(m_task, 10);
        // The brush must be replaced before the button is invalidated, because the repaint uses
        // m_brush and m_colour.
        replaceBrush(chosen);
        InvalidateRect(item(kLineColour), nullptr, TRUE);
    }

    // The page owns the brush: the old one is deleted here and the last one in the destructor.
    // m_colour is kept beside it because drawColourButton needs the components to choose the text
    // colour.
    void replaceBrush(COLORREF colour)
    {
        if (m_brush)
            DeleteObject(m_brush);
        m_brush = CreateSolidBrush(colour);
        m_colour = colour;
    }

    // A 3D frame, the inside (3 pixels in) in the colour, the caption
    // centred in black on a light colour and in white on a dark one.
    void drawColourButton(const DRAWITEMSTRUCT& d) const
    {
        const RECT r = d.rcItem;
        const HBRUSH light = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
        const HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
        // FillRect leaves out the right and bottom edge, so each of these rectangles is a line one
        // pixel wide. The shadow sides are filled last and take the two corners they share with
        // the light ones.
        const RECT top {r.left, r.top, r.right, r.top + 1}, left {r.left, r.top, r.left + 1, r.bottom};
        const RECT bottom {r.left, r.bottom - 1, r.right, r.bottom}, right {r.right - 1, r.top, r.right, r.bottom};
        FillRect(d.hDC, &top, light);
        FillRect(d.hDC, &left, light);
        FillRect(d.hDC, &bottom, shadow);
        FillRect(d.hDC, &right, shadow);
        const RECT inside {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
        if (m_brush)
            FillRect(d.hDC, &inside, m_brush);
        // A weighted brightness in which green counts most: pure green gives 150 and black text,
        // pure red 76 and white text.
        const int grey = (77 * GetRValue(m_colour) + 151 * GetGValue(m_colour) + 31 * GetBValue(m_colour)) / 256;
        SetTextColor(d.hDC, grey >= 128 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        SetBkMode(d.hDC, TRANSPARENT);
        char caption[64] = {};
        GetWindowText(d.hwndItem, caption, sizeof caption);
        RECT text = r;
        DrawText(d.hDC, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }

    // The calibration from the mean of the accepted values: created or
    // reused, made current and applied; recorded.
    bool make()
    {
        const HWND main = m_task.MainWindow();
        // Without a line the user may still go on: Yes leaves the page with no calibration made
        // and the frame's created flag untouched, No stays.
        if (m_values.empty())
            return pfx::Message(
                       main, m_frame->hwnd(), WizardString(10000), WizardString(25028), MB_YESNO | MB_ICONQUESTION)
                == IDYES;
        double sum = 0.0;
        for (double x : m_values)
            sum += x;
        const double mean = sum / static_cast<double>(m_values.size());
        const WizardValues& values = m_task.wizardValues();
        // The reference route ignores the mode left by the name page and acts as mode 3: its
        // calibration goes among the references and becomes the system one.
        const int mode = m_imageRoute ? values.referenceMode : 3;
        const bool amongReferences = !m_imageRoute || mode >= 2;
        CalHandle cal
            = SpatialCalTask::findByName(amongReferences ? m_task.references() : m_task.calibrations(), values.name);
        // Decides the later steps: a new calibration must still be put in a list, while one found
        // by name is already there and only has its name, unit and pixel size written again.
        const bool made = cal == 0;
        if (made) {
            cal = fromOpx(OpxCalCreateSpatial());
            if (cal == 0) {
                pfx::Message(
                    main, m_frame->hwnd(), WizardString(10000), "較正を作成できません。", MB_OK | MB_ICONWARNING);
                return false;
            }
        }
        const std::string unit = m_imageRoute ? values.unit : std::string(kReferenceUnit);
        OpxCalSpatialAttr(toOpx(cal), OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>(values.name.c_str()));
        OpxCalSpatialAttr(toOpx(cal), OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>(unit.c_str()));
        // The mean goes in under index 0 and index 1 alike, so both get the same pixel size.
        double size = mean;
        OpxCalSpatialAttr(toOpx(cal), OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &size);
        OpxCalSpatialAttr(toOpx(cal), OPXCAL_SP_SET_PIXEL_SIZE, 1, 0, &size);
        if (made) {
            pfx::Record(main, "VtSCalCreate()");
            // Mode 1 goes with the ordinary calibrations, modes 2 and 3 and the whole reference
            // route with the references. This matches the list searched above, so the same name is
            // found there next time.
            if (m_imageRoute && mode == 1)
                m_task.addWhenNew(cal);
            else
                m_task.addReference(cal);
            m_task.listsChanged();
        } else {
            pfx::Record(main, "VtSCalSelect(" + PfxMakeQuoteString(values.name.c_str()) + ")");
        }
        m_task.setCurrent(cal);
        pfx::Record(main, "VtSCalSetName(" + PfxMakeQuoteString(values.name.c_str()) + ")");
        pfx::Record(main, "VtSCalSetUnitName(" + PfxMakeQuoteString(unit.c_str()) + ")");
        char statement[128];
        // The recorded statement takes the reciprocal, pixels per unit: a mean of 0.4 is written
        // as 2.500000. The mean cannot be 0 here, as accepted() lets only positive lengths
        // through.
        std::snprintf(statement, sizeof statement, "VtSCalSetUnit(%f, %f)", 1.0 / mean, 1.0 / mean);
        pfx::Record(main, statement);
        if (made && !(m_imageRoute && mode == 1))
            pfx::Record(main, "VtSCalSetLong(SCAL_CURRENT_CAL, SCAL_ADD_TO_REF, 0)");
        const HWND window = pfx::ActiveWindow(main);
        const int32_t image = pfx::ActiveImage(main);
        // Modes 1 and 2 attach the calibration itself to the active image. Without an image it is
        // still made and current, but attached to nothing.
        if (m_imageRoute && mode != 3) {
            if (window && image >= 0) {
                m_task.attach(window, image, cal);
                pfx::Record(main, "VtSCalSetLong(SCAL_CURRENT_CAL, SCAL_APPLY, 0)");
            }
        } else {
            // The system calibration is set even when no image is open. It must be set before the
            // attach below, which takes the handle from system() and not from cal.
            m_task.setSystem(cal, true);
            pfx::Record(main, "VtSCalSetLong(SCAL_CURRENT_CAL, SCAL_SYSTEM, 0)");
            if (window && image >= 0) {
                m_task.attach(window, image, m_task.system());
                pfx::Record(main, "VtSCalSetLong(SCAL_SYSTEM_CAL, SCAL_APPLY, 0)");
            }
        }
        // Reached only after a calibration was really made or rewritten; the other ways out leave
        // the flag as it was.
        m_frame->setCreated(true);
        return true;
    }

    SpatialCalTask& m_task;
    HBRUSH m_brush = nullptr;
    COLORREF m_colour = 0;
    bool m_imageRoute = false;
    std::vector<double> m_values;
};

// ---- Results (30, 38) ----

const VtDlgItem kDoneItems[] = {
    {kDoneText, "STATIC", "", kText, 0, 10, 10, 256, 60},
    {kDoneAnother, "BUTTON", "別の較正を作成する", kButton, 0, 10, 80, 100, 14},
};
const VtDlgTemplate kReferenceDoneTemplate = PageTemplate(kReferenceDonePageId, kDoneItems);
const VtDlgTemplate kImageDoneTemplate = PageTemplate(kImageDonePageId, kDoneItems);

// Closes either route. Any id other than kReferenceDonePageId gives the page of the image route.
class DonePage : public ShownWhenMadePage {
public:
    DonePage(SpatialCalTask& task, int id)
        : ShownWhenMadePage(id == kReferenceDonePageId ? &kReferenceDoneTemplate : &kImageDoneTemplate)
        , m_task(task)
        , m_reference(id == kReferenceDonePageId)
    {
    }

    void onShow() override
    {
        // Each route names what make() has just set: the reference route always sets the system
        // calibration, the image route may set only the current one.
        const std::string name = SpatialCalTask::name(m_reference ? m_task.system() : m_task.current());
        setItemText(kDoneText, formatted(m_reference ? 25027 : 25052, name.c_str()));
        m_frame->enableNext(false);
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == kDoneAnother && HIWORD(wParam) == BN_CLICKED) {
            // Starts the same route again at the page where its calibration is chosen: the
            // objective page for references, the name page for the active image.
            m_frame->jumpToPageId(m_reference ? kObjectivePageId : kNamePageId);
            return true;
        }
        return WizardPage::onCommand(wParam, lParam);
    }

private:
    SpatialCalTask& m_task;
    bool m_reference;
};

} // namespace

// Null when memory runs out, as for the two makers below, so the caller has to test the result.
WizardPage* MakeNamePage(SpatialCalTask& task)
{
    return new (std::nothrow) NamePage(task);
}
WizardPage* MakeReferenceLinePage(SpatialCalTask& task)
{
    return new (std::nothrow) ReferenceLinePage(task);
}
WizardPage* MakeDonePage(SpatialCalTask& task, int id)
{
    return new (std::nothrow) DonePage(task, id);
}

} // namespace vtcal
