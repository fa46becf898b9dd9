/*
 * The negative results of the macro client's exports, by name: those of the
 * transport (CallMacroFunc, SendNamedRequest) and those of the commands
 * (VtDoc..., VtSt..., VtIniFile, the window and control commands).  The
 * numbers are what macros and tools have always received, so none of them
 * may change; one number may have a name in each family of commands:
 *
 *     const LONG length = VtDocGetLine(handle, row, buffer);
 *     if (length == MCR_BAD_ARGUMENT)
 *         ...
 *
 * A command that can put its failure in words has said it on the error
 * output before the code comes back.  An exception inside an export
 * becomes the code named at its guard (VT_EXPORT_GUARD).
 */
#ifndef VTMCALL32_CODES_H
#define VTMCALL32_CODES_H

/* Transport: no main window to send to. */
#define MCR_NO_MAIN_WINDOW (-1)
/* Transport: the target module cannot be loaded. */
#define MCR_NO_MODULE (-3)
/* Transport: the module has no such entry. */
#define MCR_NO_PROCEDURE (-4)
/* Transport: the shared packet between processes cannot be made. */
#define MCR_NO_PACKET (-8)
/* Transport: the packet cannot be read, or is not a valid one. */
#define MCR_BAD_PACKET (-1000)
/* Transport: the request record is not a valid one. */
#define MCR_BAD_RECORD (-1001)

/* VtStGetInt ... VtStGetString: no place for the value, or the dialog
   could not run. */
#define MCR_PROMPT_FAILED (-1)
/* No such window, control, document or entry. */
#define MCR_NOT_FOUND (-2)
/* VtIniFile: the key has no value in the file. */
#define MCR_NO_VALUE (-2)
/* The command runs only in the program's own process. */
#define MCR_OTHER_PROCESS (-2)
/* The command number is not one the library serves. */
#define MCR_UNKNOWN_COMMAND (-5)
/* A kind or selector argument the command does not know. */
#define MCR_UNKNOWN_KIND (-5)
/* An attribute the document or setting command does not know. */
#define MCR_UNKNOWN_ATTRIBUTE (-5)
/* No window of that number, or none active. */
#define MCR_NO_WINDOW (-6)
/* No image of that number, or none active. */
#define MCR_NO_IMAGE (-6)
/* An argument is missing or out of range, or the command failed inside. */
#define MCR_BAD_ARGUMENT (-7)
/* The caller's buffer is known to be smaller than the answer: nothing was
   written. */
#define MCR_DOES_NOT_FIT (-7)
/* The program opened no window for the image. */
#define MCR_NO_WINDOW_OPENED (-8)
/* Out of memory. */
#define MCR_NO_MEMORY (-8)
/* The shared memory that carries rows between processes cannot be made. */
#define MCR_NO_SHARED_MEMORY (-8)
/* The image holds no such information (comment, exposure ...). */
#define MCR_ABSENT (-10)
/* The value stored under an attribute is not of the size asked. */
#define MCR_WRONG_SIZE (-11)
/* No tool window is active. */
#define MCR_NO_TOOL_WINDOW (-1000)
/* The setting is kept only in the program's own process. */
#define MCR_NOT_MAIN_PROCESS (-1000)

#endif /* VTMCALL32_CODES_H */
