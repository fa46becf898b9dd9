// What the line profile tool's parts share: the tool object with its table
// of profile records (one per image, at most kMaxProfiles), the current
// record that macro commands address, the settings section, and the ways a
// profile leaves the tool (files, clipboard, data transfer, printer).
//
// A record stands for its profile window: it exists exactly while the
// window would, and the commands that act on the window itself answer that
// no window is shown while the window is not built.
#ifndef VTPROF32_PROF_H
#define VTPROF32_PROF_H

#include "graph.h"
#include "graphwin/output.h"
#include "graphwin/recordtask.h"
#include "graphwin/tool.h"
#include "overlay.h"
#include "pathedit.h"
#include "profile.h"
#include "window.h"

#include <array>
#include <string>

namespace vtprof {

inline constexpr int kMaxProfiles = 20;
inline constexpr const char* kSection = "LineProfile";
inline constexpr int kHelpContext = 137;

// Output flags of VtProfSave and of the output commands, and the answer of a
// file that cannot be written.
using namespace graphwin::output_flags;
using graphwin::kFileError;

class ProfileTool;

// One profile window's record: the profile and what the window adds to it.
struct ProfileWindow {
    HWND mainWindow = nullptr;
    HWND imageWindow = nullptr;
    int slot = -1;
    WORD displayMode = 2; // 0 graph only, 1 statistics, 2 range and area
    bool autoUpdate = false;
    bool fullScale = false;
    bool tableShown = false;
    std::array<bool, 3> channelShown {true, true, true};
    ProfileRecord profile;
    WindowView view;
    GraphView graph;
    OverlayView overlay;
    PathEdit edit;
};

// The task: the table of records and the library's state beside it.
class ProfileTask : public graphwin::RecordTask<ProfileWindow, kMaxProfiles> {
public:
    explicit ProfileTask(HWND mainWindow);
    ~ProfileTask() override;

    int ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    // The menu item and VtProfCreate: the record of the active image, made
    // when there is none.  1 when the active image has a record afterwards,
    // 0 otherwise; `why` says what stood in the way.
    int open(bool record, std::string* why);
    // The record of the image `window` shows (0: the active image).
    ProfileWindow* forWindow(HWND window) const override;
    // Ends a record as its window's end would: settings written, buffers
    // freed, its slot cleared.
    void close(ProfileWindow* record) override;
    // Samples the profile again and its statistics; a fault is said on the
    // error output (the values are then cleared).
    ProfileFault recompute(ProfileWindow& record);
    // The arrow keys: the path moved by (dx, dy), kept inside the image.
    void movePath(ProfileWindow& record, int dx, int dy);

    // Library state that outlives the records.
    WORD fileBits = 0;     // "SaveHeader": header, legend, axis, coordinates of files
    WORD transferBits = 0; // "DDESaveHeader": the same and statistics for transfers
    WORD displayMode = 2;  // "Display": the statistics panel of new records
    bool mouseSuspended = false;
    RECT remembered {-1, -1, -1, -1}; // the last path set in any profile
    std::string outputFolder;
    std::string dataName = "profile.HST";
    std::string statsName = "profstat";

private:
    void readLibrarySettings();
    void writeSettings(const ProfileWindow& record);
};

class ProfileTool : public graphwin::GraphTool<ProfileTask> {
public:
    int menu(const pfx::MenuCall& call) override;
    LONG beginCommand(const MacroCall& call) override;
    LONG unknownCommand(const MacroCall& call) override;

    // The report object "Profile Chart".
    void registerReport();
};

ProfileTool& tool();

// ---- Attribute changes (commands.cpp) ----

// Switches to `geometry` (also to the current one with `force`), each
// geometry keeping its own path, band, reference and freeze; the fault of
// the path it applies (None when it applies none).  A refused path refuses
// the switch whole: geometry, slots and samples stay as they were.
ProfileFault SwitchGeometry(ProfileTask& task, ProfileWindow& record, ProfileGeometry geometry, bool force);
// A band of rows, of columns, or the plain line; a path the band refuses
// keeps the previous thick type and rectangle.  False when refused.
bool SetThickType(ProfileTask& task, ProfileWindow& record, ThickType type);
// Colour model 1 RGB ... 4 YIQ: curves named, sampled again; false (and
// nothing recomputed) when it is already the model.
bool SetProfileColorModel(ProfileTask& task, ProfileWindow& record, int model);
// Calibrated distances or values on or off: the axis, the samples again.
void SetSpatialCal(ProfileTask& task, ProfileWindow& record, bool on);
void SetIntensityCal(ProfileTask& task, ProfileWindow& record, bool on);
// The reference (differences) or the frozen copy on or off, with the check
// box, the frozen curves and the paths on the image; sampled again.
void SetProfileReference(ProfileTask& task, ProfileWindow& record, bool on);
void SetProfileFreeze(ProfileTask& task, ProfileWindow& record, bool on);

// ---- Output (export.cpp) ----

// The data text or the statistics text of `record` as the files hold it.
std::string ProfileDataText(const ProfileTask& task, ProfileWindow& record, unsigned flags);
std::string ProfileStatsText(const ProfileTask& task, ProfileWindow& record, unsigned flags);
// The data file (with kData) or the statistics file written whole: 0, or
// kFileError when it cannot be written (an existing file is then as it was).
int WriteProfileData(const ProfileTask& task, const std::string& file, ProfileWindow& record, unsigned flags);
int WriteProfileStats(const ProfileTask& task, const std::string& file, ProfileWindow& record, unsigned flags);
// The statistics (kStats) or data text onto the clipboard; false when there
// was nothing to put there (the clipboard keeps what it held).
bool CopyProfileToClipboard(const ProfileTask& task, ProfileWindow& record, unsigned flags);
// The flag text of a recorded save statement ("S_DATA+S_HEADER", ...).
std::string SaveFlagText(unsigned flags, bool file);
// The output commands of the profile window's menu: 1101, 1104 (data),
// 1105, 1106 (statistics) into `file`, 1107 the clipboard, 1108 the data
// transfer.  The statement is recorded only when the output succeeded; the
// answer is the output's (0, kFileError, or -1 when a transfer found no
// receiver).
int RunOutputCommand(ProfileTask& task, ProfileWindow& record, int command, const std::string& file);

} // namespace vtprof

#endif // VTPROF32_PROF_H
