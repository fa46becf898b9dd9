// scaldlgbench: the spatial calibration dialog with 1,000 calibrations in
// its list, in the headless backend, one thread, in the same run and the
// same rounds:
//   - a keystroke in the scale X field and the end of the typing (the
//     calibration set, the aspect shown again, the statements recorded);
//   - a keystroke in the name field and the name committed (the
//     calibration renamed, recorded, the list of 1,001 items filled again);
//   - a command on the current calibration (VtSCalSetAngle through the
//     program's macro channel), after which the dialog shows everything
//     again: the list, the values, the buttons, the system name, the
//     caption;
//   - the floor: the list filling alone, as the task fills every
//     calibration list: the same 1,001 items put into a combo box of the
//     same kind and its drop-down width fitted to their texts (the
//     utility library's combo box sizing, which measures every text).
// The first run (cold) beside the median of the rounds.  The target: each
// of the dialog's figures under 10 ms and at most twice the floor.
//
//   scaldlgbench [rounds]   (default 25)
#include "bench_setup.h"
#include "bench_stats.h"
#include "vtimg/threadpool.h"
#include "vtmcall32_commands.h"
#include "vtutil/errors.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kCalibrations = 1000;
constexpr const char* kCaption = "空間較正";
constexpr int kNames = 1003, kScaleX = 1005;
constexpr UINT kGetEdit = 1037, kSetEditing = 1038;

HWND findDialog()
{
    struct Search {
        HWND found = nullptr;
    } search;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            char text[256] = {};
            GetWindowText(window, text, sizeof text);
            if (IsWindowVisible(window) && std::string(text).rfind(kCaption, 0) == 0) {
                reinterpret_cast<Search*>(data)->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 25;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("scaldlgbench", WS_OVERLAPPEDWINDOW, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    const InterfaceFunctionProc entry
        = benchkit::loadToolEntry("scaldlgbench", "VTCAL32", "the calibration tool").entry;
    if (!entry)
        return 1;
    if (entry(nullptr, frame, 0, 0, 0, -1, nullptr) != 0) {
        std::fprintf(stderr, "scaldlgbench: the calibration tool cannot be started\n");
        return 1;
    }
    // The whole list shown, 1,000 calibrations in it.
    VtSCalSetLong(0, 14, 0);
    std::vector<std::string> names {"<なし>"};
    LONG first = 0;
    for (int i = 0; i < kCalibrations; ++i) {
        const LONG h = VtSCalCreate();
        if (h <= 0) {
            std::fprintf(stderr, "scaldlgbench: no calibration can be made\n");
            return 1;
        }
        if (i == 0)
            first = h;
        names.push_back("空間較正 " + std::to_string(i));
    }
    VtSCalSetLong(first, 11, 0);
    // Measure > Calibration > Spatial.
    entry(nullptr, frame, 0, 0, 0, 0, nullptr);
    benchkit::pump();
    const HWND dialog = findDialog();
    const HWND list = dialog ? GetDlgItem(dialog, kNames) : nullptr;
    if (!list || SendMessage(list, CB_GETCOUNT, 0, 0) != kCalibrations + 1) {
        std::fprintf(stderr, "scaldlgbench: the dialog does not list the calibrations\n");
        return 1;
    }
    const HWND edit = reinterpret_cast<HWND>(SendDlgItemMessage(dialog, kScaleX, kGetEdit, 0, 0));
    // The floor's combo box, of the same kind as the name list.
    const HWND floorCombo
        = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 0,
            200, 200, frame, nullptr, nullptr, nullptr);
    if (!edit || !floorCombo) {
        std::fprintf(stderr, "scaldlgbench: the fields cannot be had\n");
        return 1;
    }

    int turn = 0;
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds,
        {[&] {
             vtsys::harness::typeText(turn % 2 ? "5" : "4");
             SendDlgItemMessage(dialog, kScaleX, kSetEditing, 0, 0);
             benchkit::pump();
         },
            [&] {
                SetWindowText(list, turn % 2 ? "Stage A" : "Stage B");
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kNames, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(list));
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kNames, CBN_KILLFOCUS), reinterpret_cast<LPARAM>(list));
                benchkit::pump();
            },
            [&] {
                VtSCalSetAngle(turn % 2 ? 10.0f : 20.0f);
                benchkit::pump();
            },
            [&] {
                SendMessage(floorCombo, CB_RESETCONTENT, 0, 0);
                for (size_t i = 0; i < names.size(); ++i) {
                    const auto at
                        = SendMessage(floorCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i].c_str()));
                    SendMessage(floorCombo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
                }
                SendMessage(floorCombo, CB_SETCURSEL, 1, 0);
                AdjustComboBoxSize(floorCombo);
                benchkit::pump();
            }},
        {[&] {
             ++turn;
             SetFocus(edit);
             SendMessage(edit, EM_SETSEL, 0, -1);
         },
            nullptr, nullptr, nullptr});
    ResetStatementBuffer();
    if (SendMessage(list, CB_GETCOUNT, 0, 0) != kCalibrations + 1) {
        std::fprintf(stderr, "scaldlgbench: the list lost calibrations\n");
        return 1;
    }

    const double load = benchstats::loadAverage();
    std::printf("scaldlgbench: %d calibrations listed, %d rounds, one thread (pool threads %d), load %.2f\n",
        kCalibrations, rounds, vtimg::poolThreads(), load);
    std::printf("  %-52s %s\n", "", "ms cold / median (min-max)");
    const char* labels[] = {"keystroke in X, typing ended", "name typed and committed (list refilled)",
        "VtSCalSetAngle, the dialog shown again", "floor: the 1,001 items filled and sized"};
    for (size_t i = 0; i < figures.size(); ++i)
        std::printf("  %-52s %.2f / %s\n", labels[i], figures[i].cold, benchstats::show(figures[i]).c_str());
    bool good = true;
    for (size_t i = 0; i < 3; ++i) {
        const bool fast = figures[i].median < 10.0;
        const bool near = figures[i].median <= 2.0 * figures[3].median;
        std::printf("  %-52s %s of the floor%s%s\n", labels[i], benchstats::ratio(figures[i], figures[3]).c_str(),
            fast ? "" : ", over 10 ms", near ? "" : ", over twice the floor");
        good = good && fast && near;
    }
    DestroyWindow(floorCombo);
    // Closed as the user closes it, before the program's windows go.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1022, BN_CLICKED), 0);
    benchkit::pump();
    return good ? 0 : 2;
}
