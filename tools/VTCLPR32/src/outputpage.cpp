// The input/output page: settings files and the output of profiles and
// measurements.
//
// The page loads and saves caliper settings files, and sends out either
// the profile of the current sampler (a picture: a bitmap, PNG or SVG file,
// the clipboard, the printer) or the two tables of the measurement page
// (text: a file, appended to or replaced, the clipboard, a transfer to a
// spreadsheet, the printer).  A file is always written whole through a
// temporary file beside it that replaces it only once complete, so that a
// failure keeps the old file; nothing is written into the current folder.
#include "source.h"
#include "window.h"

#include "kspfx/dialogpage.h"
#include "kspfx/cliptext.h"
#include "kspfx/host.h"
#include "ksgrid32.h"
#include "ksgrph32.h"
#include "vtutil/resources.h"
#include "vtutil/timeprint.h"

#include <vtbase/safeappend.h>
#include <vtbase/staletemp.h>
#include <vtsys/commdlg.h>
#include <vtsys/winbase.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace clpr {

namespace {

using namespace vtutil::styles;

// Sends the caliper's results out from two sides: the page's output button and the public Output
// method both end in dataOutput, which goes on to tablesOut for text or profileOut for a picture.
// Failures are told by fail, which hands back the code to return. The page's choices live in the
// settings section: activated reads them when the window is shown, deactivated writes them when it
// is hidden, left or destroyed, and m_active keeps the two in pairs. The settings file buttons
// work on the last file name and folder kept in the task.
enum : int {
    kIdSettingFile = 1083,
    kIdLoad = 1024,
    kIdSave = 1025,
    kIdLoadAsTemplate = 1097,
    kIdProfile = 1056,
    kIdMeasurements = 1057,
    kIdClipboard = 1044,
    kIdFile = 1058,
    kIdTransfer = 1053,
    kIdPrinter = 1054,
    kIdAppend = 1091,
    kIdTransferOptions = 1052,
    kIdOutput = 1060,
};

// Destinations and data of an output, as VtClprSave's flags.
enum : int {
    // The file destination is zero and so has no bit to test: Output takes it when none of the
    // three other destination bits is set. Flags 9, for example, are 8 + 1: the measurements,
    // appended to a file.
    kDestFile = 0,
    kDestClipboard = 16,
    kDestTransfer = 4096,
    kDestPrinter = 16384,
    kDataProfile = 4,
    kDataMeasurements = 8,
    kFlagAppend = 1,
};

// The chart's size while there is no profile page to take it from.
constexpr int kChartWidth = 400;
constexpr int kChartHeight = 300;

constexpr const char* kSettingsFilter = "ｷｬﾘﾊﾟｰ設定ﾌｧｲﾙ (*.cps)|*.cps||";
// The bitmap of the chart, also as PNG or SVG.
constexpr const char* kPictureFilter = "Bitmap (*.bmp)|*.bmp|PNG (*.png)|*.png|SVG (*.svg)|*.svg||";
constexpr const char* kMeasurementFilter = "ｷｬﾘﾊﾟｰ測定値ﾌｧｲﾙ (*.cpm)|*.cpm||";
constexpr const char* kTextNoMeasurementTable = "測定テーブルは空です。";
constexpr const char* kTextNoStatisticsTable = "統計テーブルは空です。";
constexpr const char* kTextNoPrinter = "ﾌﾟﾘﾝﾀDCを生成できません";

const VtDlgItem kItems[] = {
    {-1, "STATIC", "ファイル名：", kLabel, 0, 7, 8, 52, 8},
    {kIdSettingFile, "STATIC", "", kLabel | SS_LEFTNOWORDWRAP, 0, 60, 8, 168, 8},
    {kIdLoad, "BUTTON", "ロード", kDefault, 0, 7, 20, 50, 14},
    {kIdSave, "BUTTON", "保存", kButton, 0, 61, 20, 50, 14},
    {kIdLoadAsTemplate, "BUTTON", "テンプレートとしてロード", kCheck, 0, 117, 22, 110, 10},
    {kIdProfile, "BUTTON", "輝度プロファイル", kRadio | WS_GROUP, 0, 13, 54, 90, 10},
    {kIdMeasurements, "BUTTON", "測定値", kRadio, 0, 13, 66, 90, 10},
    {kIdClipboard, "BUTTON", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ", kRadio | WS_GROUP, 0, 124, 54, 60, 10},
    {kIdFile, "BUTTON", "ﾌｧｲﾙ", kRadio, 0, 124, 66, 40, 10},
    {kIdAppend, "BUTTON", "ｱﾍﾟﾝﾄﾞ", kCheck, 0, 170, 66, 50, 10},
    {kIdTransfer, "BUTTON", "データ転送", kRadio, 0, 124, 78, 60, 10},
    {kIdPrinter, "BUTTON", "プリンタ", kRadio, 0, 124, 90, 60, 10},
    {kIdTransferOptions, "BUTTON", "オプション...", kButton | WS_GROUP, 0, 7, 118, 60, 14},
    {kIdOutput, "BUTTON", "データ出力", kButton, 0, 71, 118, 60, 14},
    // The frames last, below the controls they hold.
    {-1, "BUTTON", "出力データ", kFrame, 0, 7, 42, 104, 62},
    {-1, "BUTTON", "出力先", kFrame, 0, 117, 42, 111, 62},
};
const VtDlgTemplate kTemplate = {nullptr, 147, "入力/出力", WS_CHILD | DS_CONTROL, 0, 0, 235, 151, kItems,
    vtutil::ItemCount(kItems), "MS PGothic", 9};

// A filter kept with "|" between its parts, as the file dialog takes it:
// a zero for each "|".
std::string dialogFilter(const char* kept)
{
    // std::string keeps zeros inside it, so the whole list survives the return, but a caller must
    // hold on to the string while the dialog reads its c_str(). The two bars that end each kept
    // filter become the double zero that closes the list.
    std::string f = kept;
    std::replace(f.begin(), f.end(), '|', '\0');
    return f;
}

std::string lowerExtension(const std::string& name)
{
    // A dot counts only after the last slash. In /a.b/plot the dot is at 2 and the slash at 4, so
    // there is no extension; /a.b/plot.PNG gives png, without the dot.
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string e = name.substr(dot + 1);
    for (char& c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

// Deletes a picture block and the metafile it names.
void destroyPicture(HGLOBAL picture)
{
    if (!picture)
        return;
    // The block only holds the metafile's handle, so GlobalFree alone would leave the metafile
    // behind; it is deleted while the block is locked and its field can be read.
    if (const auto* p = static_cast<const METAFILEPICT*>(GlobalLock(picture))) {
        if (p->hMF)
            DeleteMetaFile(p->hMF);
        GlobalUnlock(picture);
    }
    GlobalFree(picture);
}

// `text` into the file `path` (after its old bytes with `append`): the
// old file is replaced only by the whole new one.  Empty, or why not.
std::string writeWhole(const std::string& path, const std::string& text, bool append)
{
    // A folder without any write bit is read-only for every user, root
    // too; so is a file the user may not write, which the rename alone
    // would replace.
    struct stat folder { };
    // The mode bits are tested directly, as access checks let root through: 0555 & 0222 is 0 and
    // is refused, 0755 & 0222 is 0200 and passes. A folder that cannot be looked up passes here
    // too and is left to the open below.
    if (::stat(vtbase::SafeFile::folderOf(path).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)
        && (folder.st_mode & 0222) == 0)
        return std::strerror(EACCES);
    if (vtbase::isWriteProtected(path))
        return std::strerror(EACCES);
    vtbase::SafeFile out;
    if (const int err = vtbase::openAfterExisting(out, path, append))
        return std::strerror(err);
    out.write(text.data(), text.size());
    if (const int err = out.commit())
        return std::strerror(err);
    return {};
}

// The object can work without a window of its own: Output then uses the main window as owner,
// while Place, Refresh and deactivated do nothing. Methods that read or set check marks need the
// window.
class OutPage final : public pfx::DialogPage<OutputPage> {
public:
    explicit OutPage(CaliperTask& task)
        : m_task(task)
    {
    }
    ~OutPage() override
    {
        if (Window()) {
            SetWindowLongPtr(m_window, GWLP_USERDATA, 0);
            DestroyWindow(m_window);
        }
    }

    HWND Create(HWND toolWindow, const RECT& area) override
    {
        if (Window())
            return m_window;
        if (!makeWindow(ToolModule(), kTemplate, toolWindow))
            return nullptr;
        ShowWindow(m_window, SW_HIDE);
        Place(area);
        return m_window;
    }
    void Place(const RECT& area) override
    {
        if (Window())
            MoveWindow(m_window, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    }
    void Refresh() override
    {
        if (Window())
            SetDlgItemText(m_window, kIdSettingFile, m_task.lastSettingFile.c_str());
    }
    bool CanLeave() override
    {
        deactivated();
        return true;
    }

    LONG Output(int flags, const std::string& file) override
    {
        // Measurements win when both data bits are set, and the profile is what remains without
        // the measurement bit, so flags 0 mean the profile into a file. Among the destinations the
        // order of the tests decides: 16 + 4096 goes to the clipboard.
        const int kind = (flags & kDataMeasurements) ? kDataMeasurements : kDataProfile;
        const int dest = (flags & kDestClipboard) ? kDestClipboard
            : (flags & kDestTransfer)             ? kDestTransfer
            : (flags & kDestPrinter)              ? kDestPrinter
                                                  : kDestFile;
        if (dest == kDestFile && file.empty())
            return fail(kBad, "no output file is named");
        return dataOutput(kind, dest, (flags & kFlagAppend) != 0, file);
    }

    void SetMeasurementPage(MeasurementPage* page) override { m_measurementPage = page; }

private:
    // ---- Saying what went wrong ----

    // The failure said on the error output and, with the user there, in a
    // message box; `code` back.
    LONG fail(LONG code, const std::string& why)
    {
        std::fprintf(stderr, "Vistrel Prime: caliper: %s\n", why.c_str());
        // A message box would hold up a running macro, so there the error output alone carries the
        // text. Handing the code back lets callers refuse in one return statement.
        if (!pfx::MacroRunning(m_task.MainWindow()))
            AskUser(m_task, why, nullptr, MB_OK | MB_ICONWARNING, IDOK);
        return code;
    }

    HWND owner() const { return Window() ? m_window : m_task.MainWindow(); }

    MeasurementPage* measurementPage() const
    {
        return m_measurementPage ? m_measurementPage : MeasurementPageOf(m_task);
    }

    // ---- The output ----

    LONG dataOutput(int kind, int dest, bool append, const std::string& name)
    {
        return kind == kDataMeasurements ? tablesOut(dest, append, name) : profileOut(dest, name);
    }

    LONG tablesOut(int dest, bool append, const std::string& name)
    {
        MeasurementPage* page = measurementPage();
        // Both tables are fetched before the destination is touched, so an empty one leaves the
        // file or the clipboard as it was. false asks for the measurements, true for the
        // statistics.
        std::string measurements, statistics;
        if (!page || !page->TableText(false, measurements))
            return fail(kMissing, kTextNoMeasurementTable);
        if (!page->TableText(true, statistics))
            return fail(kMissing, kTextNoStatisticsTable);
        const std::string text = measurements + statistics;
        switch (dest) {
        case kDestFile:
            if (const std::string why = writeWhole(name, text, append); !why.empty())
                return fail(kBad, name + ": cannot be written (" + why + "); the file is kept as it was");
            return 0;
        case kDestClipboard:
        case kDestTransfer:
            // The transfer runs through the clipboard too: the text has to be there before
            // DDEclipboard is called, and a negative result from that call becomes -1 without a
            // message from here.
            if (!pfx::putTextOnClipboard(owner(), text))
                return fail(kBad, "the clipboard does not take the tables");
            // Without a program to take the table, the transfer says where
            // it went.
            if (dest == kDestTransfer && DDEclipboard() < 0)
                return -1;
            return 0;
        default:
            return printText(text);
        }
    }

    // The tables printed on the default printer from a file of their own
    // in the temporary folder, removed afterwards.
    LONG printText(const std::string& text)
    {
        // This context only answers whether there is a printer before a file is made;
        // PrintTextFile is given the window and the file name and not this context, so it is
        // deleted at once.
        HDC dc = GetPrinterDC(owner(), FALSE);
        if (!dc)
            return fail(kBad, kTextNoPrinter);
        DeleteDC(dc);
        const char* folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/caliper-print-XXXXXX";
        // mkstemp writes the name it chose over the six X in the pattern, so from here on pattern
        // is the file's real path, used for printing and removal.
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            return fail(
                kBad, std::string("the tables cannot be made ready for printing (") + std::strerror(errno) + ")");
        // A short write counts as a failure: 5000 bytes taken of 8000 would print a table cut off
        // in the middle. The size is cast to the signed type so that -1 compares as an error.
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        if (written)
            PrintTextFile(owner(), pattern.c_str(), "", nullptr);
        ::unlink(pattern.c_str());
        if (!written)
            return fail(kBad, "the tables cannot be made ready for printing");
        return 0;
    }

    LONG profileOut(int dest, const std::string& name)
    {
        if (dest == kDestTransfer)
            return 0; // a picture is not transferred
        CaliperImageState* state = m_task.activeState(false);
        const Sampler* sampler = state ? state->current() : nullptr;
        if (!sampler || sampler->profile.empty())
            return fail(kMissing, "there is no profile to put out: the active image has no current sampler");
        int width = kChartWidth, height = kChartHeight;
        // The picture takes the proportions seen on the page. A client area starts at 0, 0, so
        // right and bottom are its width and height; both must exceed 10, so a page of 640 by 10
        // still gives 400 by 300.
        if (ProfilePage* p = ProfilePageOf(m_task); p && p->Window()) {
            RECT r {};
            GetClientRect(p->Window(), &r);
            if (r.right > 10 && r.bottom > 10) {
                width = r.right;
                height = r.bottom;
            }
        }
        // From here on this method owns the block, and each way out has to destroy it or hand it
        // to the clipboard.
        HGLOBAL picture = ProfilePicture(*sampler, m_task, width, height);
        if (!picture)
            return fail(kNoMemory, "the profile's picture cannot be made");
        LONG result = 0;
        if (dest == kDestFile) {
            const std::string e = lowerExtension(name);
            // The extension was made lower case, so plot.PNG passes; a name without one gives an
            // empty string and is refused before anything is written.
            if (e != "bmp" && e != "png" && e != "svg") {
                result
                    = fail(kBad, name + ": the profile is written as a bitmap (.bmp), PNG (.png) or SVG (.svg) file");
            } else {
                const LONG r = GrPictureToFile(picture, name.c_str());
                if (r != GR_FILE_WRITTEN)
                    result = fail(kBad,
                        name
                            + (r == GR_FILE_NOTWRITTEN ? ": cannot be written; the file is kept as it was"
                                                       : ": the profile's picture cannot be drawn"));
            }
            destroyPicture(picture);
            return result;
        }
        if (dest == kDestClipboard) {
            if (!OpenClipboard(owner())) {
                destroyPicture(picture);
                return fail(kBad, "the clipboard does not take the profile");
            }
            // EmptyClipboard also makes the window that opened the clipboard its owner, which
            // SetClipboardData relies on.
            EmptyClipboard();
            // After success the system owns the block and the metafile in it, and freeing them
            // here would break a later paste. On null they are still ours and are destroyed below,
            // after the clipboard is closed for other programs.
            const bool placed = SetClipboardData(CF_METAFILEPICT, picture) != nullptr;
            CloseClipboard();
            if (!placed) {
                destroyPicture(picture);
                return fail(kBad, "the clipboard does not take the profile");
            }
            return 0;
        }
        result = printPicture(picture, width, height);
        destroyPicture(picture);
        return result;
    }

    // The picture over the whole printable page of a printer the user
    // picks (the default printer while a macro runs).
    LONG printPicture(HGLOBAL picture, int width, int height)
    {
        const HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        HDC dc = GetPrinterDC(owner(), pfx::MacroRunning(m_task.MainWindow()) ? FALSE : TRUE);
        SetCursor(cursor);
        if (!dc)
            return fail(kBad, kTextNoPrinter);
        bool printed = false;
        DOCINFO info {};
        info.cbSize = sizeof info;
        info.lpszDocName = "";
        if (StartDoc(dc, &info) > 0) {
            if (StartPage(dc) > 0) {
                // The extents count only in a mapping mode that lets them be set, so the mode
                // comes first. Each axis is scaled by itself: a 400 by 300 chart on a page of 4800
                // by 6600 dots is drawn 12 times as wide and 22 times as high, filling the page
                // without keeping its proportions.
                SetMapMode(dc, MM_ANISOTROPIC);
                SetWindowExtEx(dc, width, height, nullptr);
                SetViewportExtEx(dc, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES), nullptr);
                if (const auto* p = static_cast<const METAFILEPICT*>(GlobalLock(picture))) {
                    printed = PlayMetaFile(dc, p->hMF) != FALSE;
                    GlobalUnlock(picture);
                }
                // EndPage stands first in the condition because a page begun has to be ended even
                // when the picture did not play; with printed in front, a false value would skip
                // the call.
                printed = EndPage(dc) > 0 && printed;
            }
            if (printed)
                printed = EndDoc(dc) > 0;
            else
                AbortDoc(dc);
        }
        DeleteDC(dc);
        return printed ? 0 : fail(kBad, "the profile could not be printed");
    }

    // ---- The page ----

    bool checked(int id) const { return IsDlgButtonChecked(m_window, id) == BST_CHECKED; }
    void check(int id, bool on) { CheckDlgButton(m_window, id, on ? BST_CHECKED : BST_UNCHECKED); }
    void enable(int id, bool on) { EnableWindow(GetDlgItem(m_window, id), on ? TRUE : FALSE); }

    void activated()
    {
        const CkSetting setting(m_task.MainWindow(), kSection);
        const bool measurements = setting.GetInt("LastOutputType", 0) != 0;
        // Without a stored value the printer is chosen. A number that is none of the four
        // destinations is shown as the printer too, through the last branch below.
        m_dest = setting.GetInt("LastOutputDest", kDestPrinter);
        const bool append = setting.GetInt("FileAppend", 0) != 0;
        SetDlgItemText(m_window, kIdSettingFile, m_task.lastSettingFile.c_str());
        check(kIdProfile, !measurements);
        check(kIdMeasurements, measurements);
        const int shown = m_dest == kDestFile ? kIdFile
            : m_dest == kDestClipboard        ? kIdClipboard
            : m_dest == kDestTransfer         ? kIdTransfer
                                              : kIdPrinter;
        for (int id : {kIdClipboard, kIdFile, kIdTransfer, kIdPrinter})
            check(id, id == shown);
        check(kIdAppend, append);
        enabling();
        m_active = true;
    }

    void deactivated()
    {
        // Reached from CanLeave, from the hide message and from destroyed; the first one writes
        // and clears the flag. Without it a page that was never shown would store its blank
        // controls over the user's choices.
        if (!m_active || !Window())
            return;
        m_active = false;
        char text[1024] = "";
        GetDlgItemText(m_window, kIdSettingFile, text, sizeof text);
        m_task.lastSettingFile = text;
        CkSetting setting(m_task.MainWindow(), kSection);
        setting.SetInt("LastOutputType", checked(kIdProfile) ? 0 : 1);
        setting.SetInt("LastOutputDest", m_dest);
        setting.SetInt("FileAppend", checked(kIdAppend) ? 1 : 0);
    }

    void enabling()
    {
        // Only the controls are greyed; check marks and m_dest stay as they are. With the
        // measurements and File chosen, Append can be used; with the clipboard chosen it cannot,
        // and a mark left in it is ignored by outputButton.
        const bool measurements = checked(kIdMeasurements);
        enable(kIdTransfer, measurements);
        enable(kIdFile, measurements);
        enable(kIdAppend, measurements && checked(kIdFile));
        enable(kIdTransferOptions, measurements && checked(kIdTransfer));
    }

    void destination(int id)
    {
        m_dest = id == kIdClipboard ? kDestClipboard
            : id == kIdFile         ? kDestFile
            : id == kIdTransfer     ? kDestTransfer
                                    : kDestPrinter;
        for (int other : {kIdClipboard, kIdFile, kIdTransfer, kIdPrinter})
            check(other, other == id);
        enabling();
    }

    std::string askFile(
        bool save, const char* filter, const std::string& name, const char* folder, const char* ext, DWORD flags)
    {
        // The string needs a name of its own: the dialog reads through its pointer until the call
        // returns. An empty result means no file was chosen, and the callers stop there.
        const std::string f = dialogFilter(filter);
        return pfx::AskFile(owner(), save, f.c_str(), folder, nullptr, flags, name, ext);
    }

    // The folder of the settings dialogs follows the file chosen.
    void followFolder(const std::string& path)
    {
        // The slash stays with the folder: /home/x/a.cps gives /home/x/. A bare name leaves the
        // folder alone, and 260 characters is the limit the task also applies when it reads the
        // setting.
        const size_t slash = path.find_last_of("/\\");
        if (slash != std::string::npos)
            m_task.settingsFolder = path.substr(0, slash + 1).substr(0, 260);
    }

    void loadButton()
    {
        const std::string path = askFile(false, kSettingsFilter, m_task.lastSettingFile,
            m_task.settingsFolder.empty() ? nullptr : m_task.settingsFolder.c_str(), "cps",
            OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST);
        if (path.empty())
            return;
        m_task.lastSettingFile = path;
        SetDlgItemText(m_window, kIdSettingFile, path.c_str());
        LoadCaliperSettings(m_task, path, "VtClprSettings");
        m_task.lastSettingFile = path;
        SetDlgItemText(m_window, kIdSettingFile, path.c_str());
        WindowRebuildAll(m_task);
        pfx::Record(m_task.MainWindow(), "VtClprSettings(" + PfxMakeQuoteString(path.c_str()) + ", 0)");
        followFolder(path);
    }

    void saveButton()
    {
        // OFN_OVERWRITEPROMPT is left out because the question about an existing file is asked
        // below and would otherwise come twice.
        const std::string path = askFile(true, kSettingsFilter, m_task.lastSettingFile,
            m_task.settingsFolder.empty() ? nullptr : m_task.settingsFolder.c_str(), "cps",
            OFN_HIDEREADONLY | OFN_NOCHANGEDIR);
        if (path.empty())
            return;
        m_task.lastSettingFile = path;
        SetDlgItemText(m_window, kIdSettingFile, path.c_str());
        struct stat st { };
        const bool exists = ::stat(path.c_str(), &st) == 0;
        if (!exists
            || AskUser(m_task, path + " は既に存在します。上書きしますか?", nullptr, MB_YESNO | MB_ICONQUESTION, IDYES)
                == IDYES)
            SaveCaliperSettings(m_task, path, "VtClprSettings");
        pfx::Record(m_task.MainWindow(), "VtClprSettings(" + PfxMakeQuoteString(path.c_str()) + ", 1)");
        followFolder(path);
    }

    void outputButton()
    {
        const bool measurements = checked(kIdMeasurements);
        const bool toFile = measurements && m_dest == kDestFile;
        const bool append = toFile && checked(kIdAppend);
        std::string name;
        if (m_dest == kDestFile) {
            std::string& last = measurements ? m_task.lastMeasFile : m_task.lastPlotFile;
            // Appending asks for a file that may exist without asking to
            // replace it.
            name = askFile(true, measurements ? kMeasurementFilter : kPictureFilter, last, nullptr,
                measurements ? "cpm" : "bmp", OFN_HIDEREADONLY | OFN_NOCHANGEDIR | (append ? 0 : OFN_OVERWRITEPROMPT));
            if (name.empty())
                return;
            last = name;
        }
        // The text rebuilds the flags as a command names them. A file has no word of its own, so
        // appending the tables gives S_DATA2 + S_APPEND.
        std::string flags = measurements ? "S_DATA2" : "S_DATA1";
        if (m_dest == kDestClipboard)
            flags += " + S_CLIPBOARD";
        else if (m_dest == kDestTransfer)
            flags += " + S_DDE";
        else if (m_dest == kDestPrinter)
            flags += " + S_PRINTER";
        if (append)
            flags += " + S_APPEND";
        pfx::Record(m_task.MainWindow(), "VtClprSave(" + PfxMakeQuoteString(name.c_str()) + ", " + flags + ")");
        dataOutput(measurements ? kDataMeasurements : kDataProfile, m_dest, append, name);
    }

    void command(int id, int code) override
    {
        if (code != BN_CLICKED)
            return;
        switch (id) {
        case kIdClipboard:
        case kIdFile:
        case kIdTransfer:
        case kIdPrinter:
            destination(id);
            return;
        case kIdProfile:
        case kIdMeasurements:
        case kIdAppend:
            enabling();
            return;
        case kIdLoadAsTemplate:
            m_task.loadAsTemplate = checked(kIdLoadAsTemplate) ? 1 : 0;
            pfx::Record(m_task.MainWindow(),
                "VtClprSet(CLPRO_LOAD_AS_TEMPLATE, " + std::to_string(m_task.loadAsTemplate) + ")");
            return;
        case kIdTransferOptions:
            DDEoptions(m_task.MainWindow());
            return;
        case kIdLoad:
            loadButton();
            return;
        case kIdSave:
            saveButton();
            return;
        case kIdOutput:
            outputButton();
            return;
        default:
            return;
        }
    }

    INT_PTR message(UINT msg, WPARAM wParam, LPARAM) override
    {
        if (msg == WM_SHOWWINDOW) {
            if (wParam)
                activated();
            else
                deactivated();
        }
        return FALSE;
    }
    void destroyed() override { deactivated(); }

    CaliperTask& m_task;
    MeasurementPage* m_measurementPage = nullptr;
    int m_dest = kDestPrinter;
    // True from the end of activated until deactivated; only then do the controls hold the user's
    // choices.
    bool m_active = false;
};

} // namespace

std::unique_ptr<OutputPage> MakeOutputPage(CaliperTask& task)
{
    // With no memory the pointer comes back empty, so the caller has to test it.
    return std::unique_ptr<OutputPage>(new (std::nothrow) OutPage(task));
}

} // namespace clpr
