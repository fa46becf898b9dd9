// The utility library's string table: error texts of the image core and of
// the file format library, and the texts of the printing helper.
#include "vtsys/winbase.h"
#include "vtutil/errors.h"

namespace {

// Numeric ids paired with fixed English messages, which a file-local object hands to the runtime
// while static objects are being constructed. No lookup happens here: the code registers the array
// once and keeps no other state. The array is constant and has static storage, so the pointer that
// was handed over stays valid as long as the library is loaded. A new message needs just a new row
// with an id not yet in the table.
const VtStringEntry kStrings[] = {
    {25001, "The operation was cancelled."},
    {25002, "Not enough memory to run."},
    {25003, "An image line cannot be locked."},
    {25004, "The cache could not be reallocated while opening an image instance."},
    {25005, "Error while closing an instance."},
    {25006, "Invalid width or height parameter."},
    {25007, "Invalid line number."},
    {25008, "Invalid rectangle coordinates."},
    {25009, "The disk cache cannot be opened."},
    {25010, "Disk cache read error."},
    {25011, "Disk cache write error."},
    {25012, "Invalid image handle."},
    {25013, "The maximum number of images was exceeded."},
    {25014, "The operation is not possible for this image data type."},
    {25015, "Internal command error."},
    {25016, "A parameter passed as argument is invalid."},
    {25017, "Unsupported function."},
    {25018, "The area of interest was clipped."},
    {25019, "The area of interest is empty."},
    {25020, "Invalid operation type."},
    {IDS_UNKNOWN_ERROR, "Unknown error code."},
    {65037, "Too many files are open on screen."},
    {65038, "Invalid internal file input/output parameter."},
    {65039, "Unsupported file format function."},
    {65040, "A valid file input/output function could not be completed."},
    {65041, "Not enough memory for the file input/output function."},
    {65042, "Invalid image data."},
    {65043, "Invalid file header."},
    {65044, "Error while opening the file."},
    {65045, "Error while closing the file."},
    {65046, "File read error."},
    {65047, "File write error."},
    {65048, "Error while seeking in the file."},
    {65049, "The file was not found."},
    {65050, "Unknown file format."},
    {65051, "Invalid or unsupported width or height value."},
    {65052, "The compression function is disabled. Technical support can tell you how to use it."},
    {65053, "The file format library module was not found."},
    {65054, "The file format description file was not found."},
    {IDS_PRINTING, "Printing in progress..."},
    {IDS_PRINTER_ERROR, "A printer error occurred."},
};

// Registered when the library is loaded, keyed by this library's module.
const struct Registrar {
    // The table's address is passed twice: first as an address inside this library, which tells
    // the runtime the module, then as the data itself. The count comes from the array size, so
    // added rows are registered without further edits. kStrings is defined above g_registrar in
    // the same file and is therefore ready when this constructor runs.
    Registrar() { vtsysRegisterStringTable(kStrings, kStrings, sizeof kStrings / sizeof kStrings[0]); }
} g_registrar;

} // namespace
