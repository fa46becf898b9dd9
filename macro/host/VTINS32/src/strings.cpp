// The texts of the insert tool, by the ids its dialogs and messages use.
#include "insert_internal.h"

namespace vtins {

namespace {

// Looks texts up by number with a plain scan, so the order of the entries is free but the ids are
// not. The message dialogs fill their lists by counting up from a first id, which is why 11 to 14
// and 15 to 17 must stay unbroken and in the order of the choices they name.
struct Text {
    int id;
    const char* text;
};

constexpr Text kTexts[] = {
    {1, "Insert a Stop statement?\nThe macro stops there and the BASIC editor shows the line."},
    {3, "Choose the program"},
    {4, "Menu Command"},
    {5, "No menu item has this name or id."},
    {6, "Enter a comment:"},
    {8, "Switching the image redraw off makes some macros faster."},
    {10, "\nWhen the macro is not run from the BASIC editor, the images are redrawn when it ends."},
    {9, "The image redraw is resumed from here on."},
    {11, "Continue"},
    {12, "OK / Cancel"},
    {13, "Yes / No"},
    {14, "Yes / No / Cancel"},
    {15, "Stop for the given time"},
    {16, "Wait for a button"},
    {17, "As the macro pause setting says"},
    {18, "Pause/Message"},
    {19, "A wait lasts at most 54 minutes 36.7 seconds."},
};

} // namespace

const char* insertText(int id)
{
    for (const Text& t : kTexts)
        if (t.id == id)
            return t.text;
    return "";
}

} // namespace vtins
