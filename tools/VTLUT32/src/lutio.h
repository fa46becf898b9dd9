// LUT files read into and written from an image's display settings: every
// display channel's record of the image core, and the display table the
// core built from them.  A failure is said in words (a message box, or the
// error output while a macro runs or without a main window) and answered
// with a negative code; it changes no display record and, for a save,
// leaves an existing file as it was.
#ifndef VTLUT32_LUTIO_H
#define VTLUT32_LUTIO_H

#include "lutformat.h"

#include "vtsys/wintypes.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vtlut {

// Answers of the file functions (the negated numbers of their messages).
constexpr int kLutOpenError = -3007;   // the file cannot be opened
constexpr int kLutCreateError = -3008; // the file cannot be created or written whole
constexpr int kLutReadError = -3009;   // not a LUT file, or damaged

// A LUT file holds at most this many bytes (a full one takes about 4 KB);
// a larger file is refused as damaged.
constexpr size_t kLutFileLimit = 1 << 20;

// The display channels of an image type: 4 for palette (2) and colour
// images (3, 8, 9), 1 for the others.
int LutChannelsOfType(int type);

// The image's display record of channel `c` as the file keeps it, and back
// (followed by the core's rebuild of the display when `rebuild`).  False
// when the image has no such record.
bool GetChannelSettings(int32_t image, int channel, LutChannelSettings& settings);
bool PutChannelSettings(int32_t image, int channel, const LutChannelSettings& settings);

// Where a file function says what went wrong: the main window (null: the
// error output only) and the command name it says it for.
struct LutSayer {
    HWND mainWindow = nullptr;
    const char* command = "LUT file";
};

// The caption of the tool's messages: the main window's, "Vistrel Prime"
// without one.
std::string ProgramCaption(HWND mainWindow);

// `text` said as the file functions say their failures (for `s.command`);
// `code`.
int SayLutFileProblem(const LutSayer& s, int code, const std::string& text);

// The file at `path` into the display records of `image`; its description
// into `description` when given.  `beforeChange`, when given, runs once the
// file has been read and found good, before the first record changes (a
// load resets the display settings there).  0, or kLutOpenError /
// kLutReadError with nothing changed.
int LoadLutSettings(int32_t image, const std::string& path, std::string* description, const LutSayer& say,
    const std::function<void()>& beforeChange = {});
// The display settings of `image` into the file at `path` (through a
// temporary file renamed over it).  0, or kLutCreateError.
int SaveLutSettings(int32_t image, const std::string& path, const std::string& description, const LutSayer& say);

// The description of the file at `path` into `buffer` (at most `size`
// bytes with its zero).  1 when the file is a LUT file; 0 otherwise (said
// when it cannot be opened).
int LutFileDescription(const std::string& path, char* buffer, int size, const LutSayer& say);
// The tables of the file at `path` (1 or 3 tables of 256 bytes); n, or 0
// (said when it cannot be opened or read) with identity tables where
// nothing was read.
int LutFileResponse(const std::string& path, uint8_t* tables, int n, const LutSayer& say);

} // namespace vtlut

#endif // VTLUT32_LUTIO_H
