// The system information dialog (221) and the About box's Save Settings.
//
//     ShowSystemInfoDialog(aboutBox);   // modal; IDOK or IDCANCEL
//
// The dialog shows the report of model/system_report.h in control 1002, a
// read-only text view whose lines keep their columns at the tab stops 20,
// 80 and 120 dialog units; Copy (1061) puts the report on the clipboard as
// text, Mail (1062) opens a mailto: link to the installation's support
// address (the site profile's [Support] MailAddress) with the caption and
// " version information" as subject and the report as body, through the
// system layer's link opener (headless: the link on standard output).
//
// Save Settings of the About box asks for a ".reg" file (filter string
// 61546, overwrite prompt, no read-only box) and writes the program's
// settings there (model/settings_export.h); a file that cannot be written
// is reported with string 61549 and the reason.
#ifndef VTWIN32_UI_SYSTEM_INFO_H
#define VTWIN32_UI_SYSTEM_INFO_H

#include "model/system_report.h"
#include "vtsys/windows.h"

#include <functional>
#include <string>

enum : int {
    IDD_SYSTEM_INFO = 221,
    IDC_SYSINFO_REPORT = 1002,
    IDC_SYSINFO_COPY = 1061,
    IDC_SYSINFO_MAIL = 1062,
};

enum : UINT {
    IDS_SETTINGS_FILTER = 61546,
    IDS_SETTINGS_SAVE_FAILED = 61549, // placeholders: the file, the reason
};

// What the dialog reads and starts; an empty member takes the running
// system's (tests give their own report input and link opener).
struct SystemInfoServices {
    std::function<SystemReportInput()> input;
    std::function<int(const std::string& link)> openLink; // above 32 when handed on
};
SystemInfoServices& systemInfoServices();

INT_PTR ShowSystemInfoDialog(HWND owner);

// The report the open dialog shows (empty for another window).
std::string SystemInfoReportText(HWND dialog);

// Puts the text on the clipboard as CF_TEXT with the main window as owner;
// false (and nothing copied) when the clipboard cannot be opened.
bool CopySystemInfoToClipboard(const std::string& report);

// The mailto: link of a mail: the address, then "?subject=" and "&body="
// with every byte but letters, digits and "-._~" percent-encoded (the
// address keeps its '@'); line ends of the body go as %0D%0A.  A body that
// would make the link longer than the opener takes (kMaxMailLink) is cut
// after its last whole line that fits.
constexpr size_t kMaxMailLink = 100000;
std::string MailLink(const std::string& address, const std::string& subject, const std::string& body);

// The support address of the installation: [Support] MailAddress of the
// site profile beside the program, empty when not set.
std::string SupportMailAddress();

// Opens the mail of the report; the opener's result (above 32 when the
// link was handed on).
int MailSystemInfo(const std::string& report);

// The About box's Save Settings: the file dialog, then the export of the
// program's settings; false when cancelled or not written (the failure
// shown to the user).
bool SaveSettingsFromAbout(HWND owner);

// Gives the About box its System Info and Save Settings buttons.
void InstallAboutBoxServices();

#endif
