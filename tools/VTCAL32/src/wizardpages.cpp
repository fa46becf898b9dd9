// The first pages of the spatial calibration wizard: the route, the
// welcome, the capture test (with its wait window), the magnifier, the
// objective and the micrometer capture; and the wizard's page table.
#include "wizardpages.h"

#include "task.h"

#include "kspfx/host.h"
#include "ksedit.h"
#include "vtmcall32.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtutil/dyes.h"
#include "vtutil/errors.h"

#include <vtsys/commdlg.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>

#include <cstring>
#include <new>

namespace vtcal {
namespace {

// Runs the first part of the wizard, from choosing a route to having a micrometer image. The page
// classes each pair a constant dialog template with handlers that fill the controls, react to
// clicks and tell the frame in m_frame whether Next is allowed. The start page picks the route;
// the magnifier and objective pages hand their values to the shared SpatialCalTask in onNext, and
// not before. SpatialWizardTable creates the pages of both routes in one block, and
// FreeSpatialWizardTable has to be given the descriptor it returned.
constexpr const char* kSkipWelcome = "SCalWizSkipWelcome";

// ---- Start (25) ----

const VtDlgItem kStartItems[] = {
    {-1, "STATIC", "空間較正ウィザードへようこそ。\n作成する較正を選んで「次へ」をクリックして下さい。", kText, 0, 10,
        10, 256, 24},
    {kStartReference, "BUTTON", "ステージマイクロメータから基準較正を作成する",
        kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 20, 48, 240, 12},
    {kStartActiveImage, "BUTTON", "アクティブな画像を較正する", kChild | BS_AUTORADIOBUTTON, 0, 20, 66, 240, 12},
};
// The template keeps a pointer to the item array, so the array must live as long as the template;
// the item count comes from the array bound.
const VtDlgTemplate kStartTemplate = PageTemplate(kStartPageId, kStartItems);

// Offers the two routes and preselects one from whether an image is active. Nothing is passed on
// until onNext, which both records the route and picks the page that follows.
class StartPage : public WizardPage {
public:
    explicit StartPage(SpatialCalTask& task)
        : WizardPage(&kStartTemplate)
        , m_task(task)
    {
    }

    bool onInitDialog() override
    {
        WizardPage::onInitDialog();
        // A negative answer counts as no active image; index 0 is a valid image.
        const bool image = pfx::ActiveImage(m_task.MainWindow()) >= 0;
        EnableWindow(item(kStartActiveImage), image ? TRUE : FALSE);
        // Exactly one of the two buttons starts checked, and a disabled choice never does.
        check(kStartActiveImage, image);
        check(kStartReference, !image);
        return false;
    }

    bool onNext() override
    {
        const bool image = isChecked(kStartActiveImage);
        // Recorded for both answers, so going back and choosing the other route overwrites the
        // earlier one.
        m_frame->setActiveImageRoute(image);
        // The active-image route jumps to page 39, past the capture pages. The reference route
        // goes to page 36, or straight to 26 when the skip setting is nonzero.
        if (image)
            m_frame->goNextToPageId(kNamePageId);
        else if (m_task.settings().GetInt(kSkipWelcome, 0) != 0)
            m_frame->goNextToPageId(kCaptureTestPageId);
        else
            m_frame->goNextToPageId(kWelcomePageId);
        return true;
    }

private:
    SpatialCalTask& m_task;
};

// ---- Welcome (36) ----

const VtDlgItem kWelcomeItems[] = {
    {-1, "STATIC",
        "このウィザードは、ステージマイクロメータの画像から対物レンズごとの基準較正を作成します。\n\n"
        "カメラを準備し、ステージマイクロメータを顕微鏡にセットして下さい。",
        kText, 0, 10, 10, 256, 60},
    {kWelcomeSkip, "BUTTON", "次回からこのページを表示しない", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 10, 120, 200,
        10},
};
const VtDlgTemplate kWelcomeTemplate = PageTemplate(kWelcomePageId, kWelcomeItems);

// Shows the introduction and keeps the "do not show again" choice. The setting it writes is the
// one StartPage::onNext reads, so a tick already counts the next time the start page is left, even
// in the same run.
class WelcomePage : public WizardPage {
public:
    explicit WelcomePage(SpatialCalTask& task)
        : WizardPage(&kWelcomeTemplate)
        , m_task(task)
    {
    }

    bool onInitDialog() override
    {
        WizardPage::onInitDialog();
        check(kWelcomeSkip, m_task.settings().GetInt(kSkipWelcome, 0) != 0);
        m_frame->setCaption(WizardString(25051));
        return false;
    }

    bool onNext() override
    {
        save();
        return true;
    }
    // Finish stores the tick just as Next does, so the choice is kept whichever of the two buttons
    // ends the page.
    bool onFinish() override
    {
        save();
        return true;
    }

private:
    void save() { m_task.settings().SetInt(kSkipWelcome, isChecked(kWelcomeSkip) ? 1 : 0); }

    SpatialCalTask& m_task;
};

// ---- Capture test (26) and its wait window (42) ----

const VtDlgItem kCaptureItems[] = {
    {kCaptureStatus, "STATIC", "", kText, 0, 10, 10, 256, 34},
    {kCaptureTest, "BUTTON", "テスト取り込み", kButton, 0, 10, 48, 80, 14},
    {kCaptureOpenFile, "BUTTON", "画像ファイルを開く...", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 96, 48, 90, 14},
    {kCaptureText, "STATIC", "", kText, 0, 10, 70, 256, 20},
    {kCaptureReset, "BUTTON", "取り込み範囲を元に戻す", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 10, 92, 100, 14},
    {kCaptureText2, "STATIC", "", kText, 0, 10, 112, 256, 20},
};
// The reset and open-file buttons are created without WS_VISIBLE; CaptureTestPage::onShow decides
// which of them appears.
const VtDlgTemplate kCaptureTemplate = PageTemplate(kCaptureTestPageId, kCaptureItems);

const VtDlgItem kWaitItems[] = {
    {-1, "STATIC", "取り込みが初期化されるまでお待ち下さい...", kText | SS_CENTER, 0, 10, 14, 180, 10},
};
const VtDlgTemplate kWaitTemplate = {nullptr, 42, "", WS_POPUP | WS_BORDER | DS_CENTER, 0, 0, 200, 38, kWaitItems,
    static_cast<int>(sizeof kWaitItems / sizeof kWaitItems[0]), "MS Sans Serif", 8};

// An image file of the stage micrometer opened in a window instead of a
// capture; whether one was.
bool openImageFile(HWND owner)
{
    // The filter is a list of label and pattern pairs separated by NUL characters and closed by a
    // double NUL, so the embedded terminators must stay.
    const std::string file = pfx::AskFile(owner, false,
        "画像ファイル (*.tif;*.tiff;*.bmp;*.png;*.jpg)\0*.tif;*.tiff;*.bmp;*.png;*.jpg\0すべてのファイル "
        "(*.*)\0*.*\0\0",
        nullptr, "ステージマイクロメータの画像", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    // With no file name nothing is loaded, and the callers leave their Next button as it was.
    if (file.empty())
        return false;
    return VtWsLoad(file.c_str(), "") >= 0;
}

// Lets the user go on once capture is known to work, or when there is no capture source at all.
// m_source and m_initialised are both set again in onShow; onActivate and testCapture then update
// m_initialised, and status() turns it into the text and the state of Next.
class CaptureTestPage : public ShownWhenMadePage {
public:
    CaptureTestPage()
        : ShownWhenMadePage(&kCaptureTemplate)
    {
    }

    void onShow() override
    {
        m_frame->enableFinish(false);
        m_source = CaptureSourceExists();
        // The test button and the file button are alternatives: with a source the file button is
        // hidden, without one the test button is disabled.
        ShowWindow(item(kCaptureOpenFile), m_source ? SW_HIDE : SW_SHOW);
        EnableWindow(item(kCaptureTest), m_source ? TRUE : FALSE);
        if (!m_source) {
            // Without a capture source the user goes on with an image file.
            m_initialised = false;
            setItemText(kCaptureStatus, WizardString(25034));
            setItemText(kCaptureText, "");
            setItemText(kCaptureText2, "");
            ShowWindow(item(kCaptureReset), SW_HIDE);
            // Next is allowed here without a file having been opened; the micrometer page is where
            // an image is required.
            m_frame->enableNext(true);
            return;
        }
        m_initialised = VtAcqShow(kAcqShowInitialised, 0) > 0;
        int16_t rect[4] = {};
        int16_t size[2] = {};
        const bool sized = VtAcqControl(kAcqFrameSize | kAcqRead, 1, size) >= 0;
        const bool rectRead = VtAcqControl(kAcqCaptureRect | kAcqRead, 1, rect) >= 0;
        // The rectangle holds inclusive corners, and size lists its two extents in the opposite
        // order. With size {1024, 1280} the full frame is {0, 0, 1279, 1023}, and {0, 0, 639,
        // 1023} is partial. If either read fails, the frame is not reported as partial.
        const bool partial
            = sized && rectRead && (rect[0] != 0 || rect[1] != 0 || rect[2] != size[1] - 1 || rect[3] != size[0] - 1);
        setItemText(kCaptureText, partial ? WizardString(25018) : std::string());
        ShowWindow(item(kCaptureReset), partial ? SW_SHOW : SW_HIDE);
        int16_t binning[2] = {1, 1};
        // Either factor above 1 is enough: {2, 1} counts as binned, {1, 1} does not. A failed read
        // leaves no notice.
        if (VtAcqControl(kAcqBinning | kAcqRead, 1, binning) >= 0 && (binning[0] > 1 || binning[1] >= 2)) {
            // The notices fill the lines from the top: the binning text takes the second line only
            // when the partial-frame text already has the first.
            setItemText(partial ? kCaptureText2 : kCaptureText, WizardString(25017));
            if (!partial)
                setItemText(kCaptureText2, "");
            int16_t one[2] = {1, 1};
            // Binning is set back to 1 x 1 without asking; the notice just written is what tells
            // the user.
            VtAcqControl(kAcqBinning, 1, one);
        } else {
            // Clears a notice left from an earlier showing, since the page's controls are reused.
            setItemText(kCaptureText2, "");
        }
        status();
    }

    void onActivate() override
    {
        // Asks again when the window is activated, because the source may have become ready
        // meanwhile. The query is skipped once the flag is set, and this method never clears it.
        if (m_source && !m_initialised && VtAcqShow(kAcqShowInitialised, 0) > 0) {
            m_initialised = true;
            status();
        }
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case kCaptureTest:
                testCapture();
                return true;
            case kCaptureReset:
                resetRectangle();
                return true;
            case kCaptureOpenFile:
                // A cancelled or failed open changes nothing, so Next keeps its present state.
                if (openImageFile(m_frame->hwnd()))
                    m_frame->enableNext(true);
                return true;
            default:
                break;
            }
        }
        return WizardPage::onCommand(wParam, lParam);
    }

private:
    // Keeps the status text and the Next button in step, both taken from m_initialised. Call it
    // after changing that flag.
    void status()
    {
        setItemText(kCaptureStatus, WizardString(m_initialised ? 25016 : 25015));
        m_frame->enableNext(m_initialised);
    }

    void testCapture()
    {
        // The wait window is modeless, so the capture runs while it is on screen. If it can't be
        // created, the capture goes ahead without it.
        appfw::Dialog wait(&kWaitTemplate, m_frame->hwnd());
        if (wait.create(m_frame->hwnd())) {
            ShowWindow(wait.hwnd(), SW_SHOW);
            // Paints the text at once instead of leaving it to the message loop, which this
            // function does not return to before the snap.
            UpdateWindow(wait.hwnd());
        }
        const LONG result = VtAcqSnap(-1);
        // The wait window is removed before either result is handled, so it does not stay up after
        // a failure.
        if (wait.hwnd())
            DestroyWindow(wait.hwnd());
        if (result < 0) {
            m_initialised = false;
            // Sets its own text and does not go through status(), which would replace the failure
            // message with the one for "not initialised".
            setItemText(kCaptureStatus, WizardString(25033));
            m_frame->enableNext(false);
            return;
        }
        m_initialised = true;
        status();
    }

    void resetRectangle()
    {
        int16_t size[2] = {};
        if (VtAcqControl(kAcqFrameSize | kAcqRead, 1, size) >= 0) {
            // Builds the same full-frame corners that onShow compares with, extents swapped and
            // reduced by one: size {1024, 1280} gives {0, 0, 1279, 1023}.
            int16_t rect[4] = {0, 0, static_cast<int16_t>(size[1] - 1), static_cast<int16_t>(size[0] - 1)};
            VtAcqControl(kAcqCaptureRect, 1, rect);
        }
        // Reads everything back from the library, so the notice and the reset button disappear
        // only if the rectangle really changed.
        onShow();
    }

    bool m_initialised = false;
    bool m_source = false;
};

// ---- Magnifier (27) ----

const VtDlgItem kMagnifierItems[] = {
    {-1, "STATIC", "顕微鏡の光路に変倍レンズ（中間変倍）がある場合は、その倍率を指定して下さい。", kText, 0, 10, 10,
        256, 24},
    {kMagnifierUse, "BUTTON", "変倍レンズを使用する", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 10, 44, 200, 10},
    {kMagnifierValue, KSEDIT_CLASS, "倍率", kChild | WS_TABSTOP | KSES_REAL | KSES_CAPTION(3), 0, 20, 60, 120, 13},
};
const VtDlgTemplate kMagnifierTemplate = PageTemplate(kMagnifierPageId, kMagnifierItems);

// Edits the magnification held by the task. The value 1.0 stands for no magnifier, so the check
// box has no stored state of its own and is derived from the number.
class MagnifierPage : public ShownWhenMadePage {
public:
    explicit MagnifierPage(SpatialCalTask& task)
        : ShownWhenMadePage(&kMagnifierTemplate)
        , m_task(task)
    {
    }

    void onShow() override
    {
        // These are the wide limits of the field itself; the narrower plausible range is checked
        // in onNext, where the user may override it.
        KseSetRange(m_hwnd, kMagnifierValue, 1e-10, 1e10);
        double step = 0.1;
        SendDlgItemMessage(m_hwnd, kMagnifierValue, KSM_SETSTEP, 0, reinterpret_cast<LPARAM>(&step));
        const double m = m_task.magnification();
        KseSetValue(m_hwnd, kMagnifierValue, m);
        // Box and field follow the same test, so the field can be edited exactly when the box is
        // ticked.
        check(kMagnifierUse, m != 1.0);
        EnableWindow(item(kMagnifierValue), m != 1.0 ? TRUE : FALSE);
    }

    bool onNext() override
    {
        if (!isChecked(kMagnifierUse)) {
            // Unticking discards whatever number is in the disabled field.
            m_task.setMagnification(1.0);
            return true;
        }
        const double m = KseValue(m_hwnd, kMagnifierValue);
        // Values from 0.1 to 10 pass without a question. For 1.25 no box appears; for 12 the user
        // is asked, and any answer but Yes keeps the page open with the task unchanged.
        if ((m < 0.1 || m > 10.0)
            && pfx::Message(m_task.MainWindow(), m_frame->hwnd(), m_frame->caption(), WizardString(25024),
                   MB_YESNO | MB_ICONQUESTION)
                != IDYES)
            return false;
        m_task.setMagnification(static_cast<float>(m));
        return true;
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == kMagnifierUse && HIWORD(wParam) == BN_CLICKED) {
            // Only the enabled state changes; the number stays in the field, so ticking the box
            // again brings it back.
            EnableWindow(item(kMagnifierValue), isChecked(kMagnifierUse) ? TRUE : FALSE);
            return true;
        }
        return WizardPage::onCommand(wParam, lParam);
    }

private:
    SpatialCalTask& m_task;
};

// ---- Objective (28) ----

const VtDlgItem kObjectiveItems[] = {
    {kObjectiveText, "STATIC", "", kText, 0, 10, 10, 256, 24},
    {-1, "STATIC", "対物レンズ:", kText, 0, 10, 42, 50, 8},
    {kObjectiveSelect, "BUTTON", "追加/編集...", kButton, 0, 196, 40, 70, 14},
    {kObjectiveNote, "STATIC", "", kText, 0, 10, 64, 256, 24},
    // Last, so that its dropped list lies over the texts below it.
    {kObjectiveName, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 62, 40, 128,
        100},
};
// Some control ids here have the same numbers as ids on the capture test page. They don't clash,
// as ids are looked up within their own dialog.
const VtDlgTemplate kObjectiveTemplate = PageTemplate(kObjectivePageId, kObjectiveItems);

// The lens chooser of the lens tool, starting from `name`; the chosen
// name, empty when none was chosen.
std::string selectLens(const std::string& name)
{
    // One buffer serves as input and output of the chooser. It starts zero-filled and at most 4095
    // bytes are copied in, so it is always terminated when passed.
    std::string buffer(4096, '\0');
    std::memcpy(buffer.data(), name.data(), std::min(name.size(), buffer.size() - 1));
    if (VtLensSelect(buffer.data()) != 0)
        return {};
    // Cuts the string at the first NUL; otherwise its size would stay 4096 and comparisons with
    // real names would fail.
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// Asks for the objective's name. m_name is the master copy and the combo box only shows it: each
// way of changing the name updates m_name first, and fill() can then rebuild the list at any time
// without losing what was typed.
class ObjectivePage : public WizardPage {
public:
    explicit ObjectivePage(SpatialCalTask& task)
        : WizardPage(&kObjectiveTemplate)
        , m_task(task)
    {
    }

    bool onInitDialog() override
    {
        WizardPage::onInitDialog();
        SendDlgItemMessage(m_hwnd, kObjectiveName, CB_LIMITTEXT, kNameLength, 0);
        // Starts from the name held by the task, which onNext writes back once the name is
        // accepted.
        m_name = m_task.wizardValues().name;
        fill();
        return false;
    }

    void onShow() override { fill(); }

    void onActivate() override
    {
        // Lens files may have been added while another window was in front, so the list is rebuilt
        // on activation.
        const int before = m_lensFiles;
        fill();
        if (before == 0 && m_lensFiles > 0)
            nextState();
    }

    bool onNext() override
    {
        // The question comes only when a reference of this name exists. Any answer but Yes stays
        // on the page and leaves the task's name alone.
        if (CalHandle found = SpatialCalTask::findByName(m_task.references(), m_name); found != 0
            && pfx::Message(m_task.MainWindow(), m_frame->hwnd(), m_frame->caption(), WizardString(25057),
                   MB_YESNO | MB_ICONQUESTION)
                != IDYES)
            return false;
        m_task.wizardValues().name = m_name;
        return true;
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kObjectiveSelect && code == BN_CLICKED) {
            const std::string chosen = selectLens(m_name);
            // An empty result means nothing was chosen, and the current name is kept.
            if (!chosen.empty()) {
                m_name = chosen;
                fill();
            }
            return true;
        }
        if (id == kObjectiveName && code == CBN_SELCHANGE) {
            // At CBN_SELCHANGE the edit field still holds the old text, so the new name is read
            // from the list by its index.
            const HWND combo = item(kObjectiveName);
            const auto index = SendMessage(combo, CB_GETCURSEL, 0, 0);
            // CB_ERR is negative, so with no selection the name stays as it is.
            if (index >= 0) {
                const auto length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
                // The reported length leaves out the terminator, hence the extra byte: a name of 5
                // bytes needs 6. An error of -1 is raised to 0 and gives an empty string.
                std::string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
                SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
                text.resize(std::strlen(text.c_str()));
                m_name = text;
            }
            nextState();
            return true;
        }
        if (id == kObjectiveName && code == CBN_EDITCHANGE) {
            // CBN_EDITCHANGE comes after the field has been updated, so here its text can be read
            // directly.
            m_name = itemText(kObjectiveName);
            if (m_name.size() > static_cast<size_t>(kNameLength))
                m_name.resize(kNameLength);
            nextState();
            return true;
        }
        return WizardPage::onCommand(wParam, lParam);
    }

private:
    void fill()
    {
        // Starting from 0 makes a query that writes nothing count as no lens files.
        LONG count = 0;
        VtLensGetLong(10, &count);
        m_lensFiles = static_cast<int>(count);
        setItemText(kObjectiveText, WizardString(m_lensFiles > 0 ? 25019 : 25020));
        setItemText(kObjectiveNote, m_lensFiles > 0 ? std::string() : WizardString(25021));
        const HWND combo = item(kObjectiveName);
        // Resetting a drop-down combo also empties its edit field, so the name has to be put back
        // after the list is filled, including a name that is not in the list.
        SendMessage(combo, CB_RESETCONTENT, 0, 0);
        FillComboWithLenses(m_task.MainWindow(), m_hwnd, kObjectiveName, m_name.c_str());
        SetWindowText(combo, m_name.c_str());
        AdjustComboBoxSize(combo);
        nextState();
    }

    // Next needs at least one character that is not blank: "Obj40" enables it, while an empty name
    // or two spaces do not.
    void nextState() { m_frame->enableNext(!m_name.empty() && !OnlyBlanks(m_name)); }

    SpatialCalTask& m_task;
    std::string m_name;
    int m_lensFiles = 0;
};

// ---- Micrometer capture (31) ----

const VtDlgItem kMicrometerItems[] = {
    {-1, "STATIC", "ステージマイクロメータの目盛りにピントを合わせ、「取り込み」をクリックして画像を取り込んで下さい。",
        kText, 0, 10, 10, 256, 24},
    {kMicrometerPreview, "BUTTON", "", kButton, 0, 10, 44, 80, 14},
    {kMicrometerCapture, "BUTTON", "取り込み", kButton, 0, 96, 44, 80, 14},
    {kCaptureOpenFile, "BUTTON", "画像ファイルを開く...", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 182, 44, 84, 14},
    {kMicrometerStatus, "STATIC", "", kText, 0, 10, 66, 256, 34},
};
const VtDlgTemplate kMicrometerTemplate = PageTemplate(kMicrometerPageId, kMicrometerItems);

// Obtains the micrometer image, by capture or from a file. Next is switched off whenever the page
// is shown and comes on after a successful capture or open, so later pages are not reached from
// here by Next without one.
class MicrometerPage : public ShownWhenMadePage {
public:
    explicit MicrometerPage(SpatialCalTask& task)
        : ShownWhenMadePage(&kMicrometerTemplate)
        , m_task(task)
    {
    }

    void onShow() override
    {
        m_source = CaptureSourceExists();
        setItemText(kMicrometerStatus, m_source ? std::string() : WizardString(25034));
        EnableWindow(item(kMicrometerPreview), m_source ? TRUE : FALSE);
        EnableWindow(item(kMicrometerCapture), m_source ? TRUE : FALSE);
        ShowWindow(item(kCaptureOpenFile), m_source ? SW_HIDE : SW_SHOW);
        // The live image starts with the page, which is why the preview button gets string 25054,
        // the label that goes with a running preview; 25053 goes with a stopped one.
        if (m_source)
            VtAcqShow(kAcqShowLive, 1);
        setItemText(kMicrometerPreview, WizardString(25054));
        m_frame->enableNext(false);
    }

    bool onNext() override
    {
        // Stops the live image when leaving forward, whether or not it was running.
        if (m_source)
            VtAcqShow(kAcqShowLive, 0);
        return true;
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case kMicrometerPreview: {
                // The state is asked from the library and not remembered here, so the toggle is
                // right even if the live image was started or stopped elsewhere.
                const bool live = VtAcqShow(kAcqShowLiveState, 0) > 0;
                VtAcqShow(kAcqShowLive, live ? 0 : 1);
                setItemText(kMicrometerPreview, WizardString(live ? 25053 : 25054));
                return true;
            }
            case kMicrometerCapture:
                capture();
                return true;
            case kCaptureOpenFile:
                if (openImageFile(m_frame->hwnd())) {
                    setItemText(kMicrometerStatus, "");
                    m_frame->enableNext(true);
                }
                return true;
            default:
                break;
            }
        }
        return WizardPage::onCommand(wParam, lParam);
    }

private:
    void capture()
    {
        // Read before the snap, so the decision below rests on the state the user had when
        // clicking.
        const bool live = VtAcqShow(kAcqShowLiveState, 0) > 0;
        if (VtAcqSnap(-1) < 0) {
            // The failure stays in the page as well as in the box.
            setItemText(kMicrometerStatus, WizardString(25033));
            pfx::Message(
                m_task.MainWindow(), m_frame->hwnd(), WizardString(10000), WizardString(25033), MB_OK | MB_ICONWARNING);
            // Also withdraws a Next that an earlier successful capture had enabled. The live image
            // is not stopped on this path.
            m_frame->enableNext(false);
            return;
        }
        setItemText(kMicrometerStatus, "");
        // After a good capture a running preview is stopped and the button label follows; a
        // preview that was off needs neither.
        if (live) {
            VtAcqShow(kAcqShowLive, 0);
            setItemText(kMicrometerPreview, WizardString(25053));
        }
        m_frame->enableNext(true);
    }

    SpatialCalTask& m_task;
    bool m_source = false;
};

} // namespace

bool CaptureSourceExists()
{
    // GetModuleHandle adds no reference, so there is nothing to release on this path.
    if (GetModuleHandle("kscapt32"))
        return true;
    HMODULE module = LoadLibrary("kscapt32");
    if (!module)
        return false;
    // Balances the trial load, so asking the question does not keep the library in memory. The
    // pages ask each time they are shown.
    FreeLibrary(module);
    return true;
}

bool OnlyBlanks(const std::string& text)
{
    // True for an empty string as well, as nothing is found there either. " a" gives position 1
    // and so false.
    return text.find_first_not_of(" \t\n\r") == std::string::npos;
}

WizardPage* MakeStartPage(SpatialCalTask& task)
{
    // Yields null instead of throwing when memory runs out; SpatialWizardTable relies on this to
    // notice an incomplete set. The other factories here do the same.
    return new (std::nothrow) StartPage(task);
}
WizardPage* MakeWelcomePage(SpatialCalTask& task)
{
    return new (std::nothrow) WelcomePage(task);
}
WizardPage* MakeCaptureTestPage(SpatialCalTask&)
{
    // This page needs nothing from the task, so the parameter is there only to match the other
    // factories.
    return new (std::nothrow) CaptureTestPage;
}
WizardPage* MakeMagnifierPage(SpatialCalTask& task)
{
    return new (std::nothrow) MagnifierPage(task);
}
WizardPage* MakeObjectivePage(SpatialCalTask& task)
{
    return new (std::nothrow) ObjectivePage(task);
}
WizardPage* MakeMicrometerPage(SpatialCalTask& task)
{
    return new (std::nothrow) MicrometerPage(task);
}

// ---- The page table ----

namespace {

// The table and what it owns.
struct SpatialTable {
    // Must remain the first member: FreeSpatialWizardTable casts the descriptor's address back to
    // the whole table.
    WizardDescriptor descriptor;
    WizardPageRecord records[11];
};

} // namespace

WizardDescriptor* SpatialWizardTable(SpatialCalTask& task)
{
    auto* table = new (std::nothrow) SpatialTable;
    if (!table)
        return nullptr;
    // Entry i here belongs to entry i of ids, so both lists must be changed together. Entries 0 to
    // 7 serve the reference route and 8 to 10 the active-image route, which also begins at entry
    // 0. Each route has its own reference-line page object, so id 29 occurs twice and does not
    // name a single record.
    WizardPage* pages[11] = {MakeStartPage(task), MakeWelcomePage(task), MakeCaptureTestPage(task),
        MakeMagnifierPage(task), MakeObjectivePage(task), MakeMicrometerPage(task), MakeReferenceLinePage(task),
        MakeDonePage(task, kReferenceDonePageId), MakeNamePage(task), MakeReferenceLinePage(task),
        MakeDonePage(task, kImageDonePageId)};
    const int ids[11]
        = {kStartPageId, kWelcomePageId, kCaptureTestPageId, kMagnifierPageId, kObjectivePageId, kMicrometerPageId,
            kReferenceLinePageId, kReferenceDonePageId, kNamePageId, kReferenceLinePageId, kImageDonePageId};
    bool complete = true;
    // Runs to the end even after a page failed, because the cleanup walks all 11 records and needs
    // each page pointer set, null or not.
    for (int i = 0; i < 11; ++i) {
        table->records[i] = WizardPageRecord {kWizardPageRecordSize, ids[i], nullptr, pages[i], -1, -1};
        complete = complete && pages[i];
    }
    WizardDescriptor& d = table->descriptor;
    // Has to agree with the size of records and of the two lists above.
    d.pageCount = 11;
    d.startIndex = 0;
    d.titleId = 10003;
    d.questionId = 25022;
    d.section = kSettingsSection;
    d.key = "SCalWizardPos";
    d.standalone = 1;
    // Points into the same allocation, so the table must not be copied or moved while the
    // descriptor is in use.
    d.pages = table->records;
    if (!complete) {
        // Releases the pages that were made along with the table; the caller gets null and has
        // nothing to free.
        FreeSpatialWizardTable(&d);
        return nullptr;
    }
    return &d;
}

void FreeSpatialWizardTable(WizardDescriptor* descriptor)
{
    if (!descriptor)
        return;
    // The descriptor is the first member of its table.
    auto* table = reinterpret_cast<SpatialTable*>(descriptor);
    for (WizardPageRecord& r : table->records) {
        // The window goes before its page object, since DestroyWindow sends messages while it runs
        // and the page must still be there to receive them.
        if (r.page && r.page->hwnd())
            DestroyWindow(r.page->hwnd());
        // Deleting a null page is harmless, which lets a partly built table pass through here.
        delete r.page;
        r.page = nullptr;
    }
    delete table;
}

} // namespace vtcal
