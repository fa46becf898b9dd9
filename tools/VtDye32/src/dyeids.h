// The names and control ids of the dye manager's dialogs, by which the
// tool, its tests and its screen tests find them.
#pragma once

namespace dye {

inline constexpr const char* kTaskName = "DyeManagement";
inline constexpr const char* kManagerCaption = "Dye Manager";
inline constexpr const char* kApplyCaption = "Apply Dye";
inline constexpr const char* kNewCaption = "New Dye";

// Control ids of the manager, the apply and the new-dye dialogs.
enum : int {
    kColourButton = 1000,
    kFolderButton = 1011,
    kDeleteButton = 1012,
    kAddButton = 1014,
    kNameList = 1010,
    kSpectrum = 1015,
    kSlider = 1016,
    kSwatch = 1017,
    kColourText = 1018,
    kExcitationEdit = 1021,
    kEmissionEdit = 1022,
    kApplyButton = 1023,
    kSaveButton = 1024,
    kSaveAsButton = 1025,
    kFrameChoice = 1001,
    kTintBox = 1003,
    kNewName = 1005,
};

} // namespace dye
