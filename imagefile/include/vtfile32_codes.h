/*
 * The negative results of the image file library's exports, by name.  The
 * numbers are what the program, tools and macros have always received, so
 * none of them may change:
 *
 *     const LONG image = StdFileLoad(window, path, nullptr, nullptr);
 *     if (image == STDFILE_NO_MEMORY)
 *         ...
 *
 * A failure the library could put in words has been shown (in a message
 * box, or on the error output while a macro runs) before the code comes
 * back; the caller shows nothing more.  Which codes a function answers is
 * said beside its declaration.
 */
#ifndef VTFILE32_CODES_H
#define VTFILE32_CODES_H

/* Loads, saves, streams: the call failed and its message was shown, or the
   user cancelled (a cancel says nothing).  Saves: writing failed after the
   file was opened. */
#define STDFILE_FAILED (-1)
/* StdFileExport: the user would not save the frame shown alone. */
#define STDFILE_DECLINED (-2)
/* StdFileExport: the user cancelled the save dialog (not negative). */
#define STDFILE_EXPORT_CANCELLED 5
/* Out of memory, or an exception inside the library. */
#define STDFILE_NO_MEMORY (-3)
/* Saves: the area of the image to write cannot be opened. */
#define STDFILE_NO_AREA (-4)
/* Loads: the file cannot be opened or is of a form the loader does not
   take.  Saves: the file cannot be opened or prepared, or the dialog was
   cancelled. */
#define STDFILE_CANNOT_OPEN (-5)

/* MacroExecFunction: no image is active. */
#define STDFILE_MACRO_NO_IMAGE (-6)
/* MacroExecFunction: an argument is missing or out of range. */
#define STDFILE_MACRO_BAD_ARGUMENT (-7)
/* MacroExecFunction: the command was cancelled. */
#define STDFILE_MACRO_CANCELLED (-1)
/* MacroExecFunction: the command failed (its reason was shown). */
#define STDFILE_MACRO_FAILED (-1000)

#endif /* VTFILE32_CODES_H */
