/*
 * Dye and lens records: one INI file per record, dyes as "*.vtd" (section
 * "Definition") and lenses as "*.vtl" (section "LensDefinition"), in two
 * folders kept in the settings store ("DyeManagement"/"DyePath",
 * "LensManagement"/"LensPath"; default: the main program's user data
 * folder).  Every function takes the main window first to find them.
 *
 * Names: a name with '\', '/' or a drive letter ("D:...") is a full path;
 * other names are placed in the folder (dye names trimmed of blanks, tabs,
 * line ends and quotes first, an empty one becoming "NoName").  ".vtd" is
 * appended unless the name ends in it (any case); ".vtl" unless the name
 * contains it.
 *
 * Writes never leave a half-written record: the new file is written beside
 * the old one and renamed over it.
 */
#ifndef VTUTIL_DYES_H
#define VTUTIL_DYES_H

#include "vtsys/windows.h"

#define DYE_SUB_KEY "DyeManagement"
#define DYE_PATH_VALUE "DyePath"
#define LENS_SUB_KEY "LensManagement"
#define LENS_PATH_VALUE "LensPath"
#define DYE_SECTION "Definition"
#define LENS_SECTION "LensDefinition"
#define LENS_CALIB_SIZE 128 /* GetLensCalib output, at most 127 characters */

/* Folders: output of MAX_PATH bytes; a folder set always ends with a
   separator. */
VT_EXPORT int GetDyePath(HWND mainWindow, LPSTR folder);
VT_EXPORT int SetDyePath(HWND mainWindow, LPCSTR folder);
VT_EXPORT int GetLensPath(HWND mainWindow, LPSTR folder);
VT_EXPORT int SetLensPath(HWND mainWindow, LPCSTR folder);

/* Dyes.  colour: 3 bytes red, green, blue.  ReadDye gives 1 for a valid
   record (emission 300-800 nm), else 0 with the outputs at -1 and black. */
VT_EXPORT int ReadDye(
    HWND mainWindow, LPCSTR name, int* emission, BYTE* colour, int* excitation, int* displayWavelength);
/* colour may be null; displayWavelength -1 for none.  Non-zero when the
   record was written. */
VT_EXPORT int WriteDye(
    HWND mainWindow, LPCSTR name, int emission, int excitation, const BYTE* colour, int displayWavelength);
VT_EXPORT int DeleteDye(HWND mainWindow, LPCSTR name);
VT_EXPORT int IsDyeReadOnly(HWND mainWindow, LPCSTR name);

/* Lenses. */
VT_EXPORT int ReadLens(
    HWND mainWindow, LPCSTR name, double* magnification, double* numericAperture, double* refractiveIndex);
VT_EXPORT int WriteLens(
    HWND mainWindow, LPCSTR name, double magnification, double numericAperture, double refractiveIndex);
VT_EXPORT int DeleteLens(HWND mainWindow, LPCSTR name);
VT_EXPORT int IsLensReadOnly(HWND mainWindow, LPCSTR name);
VT_EXPORT int GetLensCalib(HWND mainWindow, LPCSTR name, LPSTR calibration);
VT_EXPORT int SetLensCalib(HWND mainWindow, LPCSTR name, LPCSTR calibration);

/* Lists: the number of valid records; *list receives consecutive
   terminated names without extension in a block from CorImgAlloc (free it
   with CorImgFreeMem), null when it could not be allocated. */
VT_EXPORT int GetDyeList(HWND mainWindow, LPSTR* list);
VT_EXPORT int GetLensList(HWND mainWindow, LPSTR* list);
/* Fills the combo box with the valid records (item data: emission
   wavelength, or magnification truncated); the number of entries. */
VT_EXPORT int FillComboWithDyes(HWND mainWindow, HWND dialog, int comboId, LPCSTR select);
VT_EXPORT int FillComboWithLenses(HWND mainWindow, HWND dialog, int comboId, LPCSTR select);

/* Wavelength (nm), hue (0-252, 42 per sextant) and display colour. */
VT_EXPORT int DyeWavelengthToHue(int wavelength);
VT_EXPORT int DyeHueToWavelength(int hue);
VT_EXPORT void DyeWavelengthToRGB(int wavelength, BYTE* colour);
VT_EXPORT int DyeRGBToWavelength(const BYTE* colour);

#endif /* VTUTIL_DYES_H */
