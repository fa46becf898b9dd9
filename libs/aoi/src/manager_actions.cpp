// What the manager does to its list and to the active image, for the
// dialog and the macro commands alike; each change is recorded as the
// statement that repeats it.
#include "aoi_internal.h"
#include "manager_internal.h"

#include "vtproto/appmsg.h"
#include "vtutil/basicstr.h"

#include <algorithm>
#include <cstdio>

extern "C" int vtsysIsHeadless(void);

namespace aoimgr {

namespace {

constexpr WPARAM kOutputCommand = 26230; // VtOutput

// Names are not compared. Points must match in order, so the same polygon started from another
// vertex counts as different.
bool sameShape(const Entry& a, const Entry& b)
{
    return a.type == b.type && a.points.size() == b.points.size()
        && std::equal(a.points.begin(), a.points.end(), b.points.begin(),
            [](const POINT& p, const POINT& q) { return p.x == q.x && p.y == q.y; });
}

// The reply carries the window as a numeric id, which has to be turned back into a handle; zero or
// less means there is no active window.
HWND activeWindow()
{
    const LRESULT w = aoi::request(REQ_ACTIVE_WINDOW, 0);
    return w > 0 ? vtHandleFromId<HWND>(static_cast<uint32_t>(w)) : nullptr;
}

} // namespace

// SendMessage returns only after the main window has handled the message, so the pointer into
// statement stays valid for the whole call. Without a main window nothing is recorded.
void record(const std::string& statement)
{
    if (HWND main = aoi::mainWindow())
        SendMessage(main, MSG_MACRO_RECORD, MACRO_KIND_RESULT, reinterpret_cast<LPARAM>(statement.c_str()));
}

// Prints only in headless runs; otherwise callers have just the returned code to go by.
void sayFailure(const std::string& what)
{
    if (vtsysIsHeadless())
        std::fprintf(stderr, "VTAOI32: %s\n", what.c_str());
}

void outputLine(const std::string& text)
{
    HWND main = aoi::mainWindow();
    if (!main) {
        sayFailure(text);
        return;
    }
    const std::string line = text + "\r\n";
    MacroArgs args {};
    args.argCount = 2;
    args.values[0] = reinterpret_cast<LONG_PTR>(line.c_str());
    args.values[1] = -1;
    SendMessage(main, MSG_MACRO_COMMAND, kOutputCommand, reinterpret_cast<LPARAM>(&args));
}

// Takes the active window's shape, puts it at the front of the list, records the statement and
// updates the dialog. With ask set and the dialog open, a shape already in the list needs the
// user's consent first.
int addCurrentAoi(const std::string& name, bool ask)
{
    if (!activeWindow()) {
        sayFailure("no image window to take the AOI from");
        return kNoImage;
    }
    if (!name.empty() && !validName(name)) {
        sayFailure("an AOI name has 1 to 32 characters and no blanks: \"" + name + "\"");
        return kBadArgument;
    }
    AoiShapeRequest shape {};
    aoi::request(REQ_GET_AOI_SHAPE, reinterpret_cast<LPARAM>(&shape));
    Entry entry;
    entry.type = shape.shape;
    if (shape.shape == 1 || shape.shape == 2) {
        entry.points = {POINT {shape.left, shape.top}, POINT {shape.right, shape.bottom}};
    } else if (shape.shape == 3 && shape.count >= 3 && shape.count <= kMostPoints) {
        // Outlines are read in two requests: the first gives the count that sizes the buffer, the
        // second fills it. The second answer is used only if it is still a polygon with the same
        // count.
        entry.points.resize(static_cast<size_t>(shape.count));
        AoiShapeRequest again {};
        again.points = entry.points.data();
        aoi::request(REQ_GET_AOI_SHAPE, reinterpret_cast<LPARAM>(&again));
        if (again.shape != 3 || again.count != shape.count) {
            sayFailure("the image window's outline changed while it was read");
            return kNoEntry;
        }
    } else {
        sayFailure("the active image window has no AOI to add");
        return kNoEntry;
    }
    if (ask && dialog()) {
        for (const Entry& e : entries()) {
            if (!sameShape(e, entry))
                continue;
            const std::string question = "この AOI は \"" + e.name + "\" と同じです。追加しますか?";
            HWND main = aoi::mainWindow();
            // The message box is owned by the manager dialog and so disables only that; the main
            // window has to be disabled separately while the question is open.
            EnableWindow(main, FALSE);
            const int answer = MessageBox(dialog(), question.c_str(), "AOI マネージャ", MB_ICONQUESTION | MB_YESNO);
            EnableWindow(main, TRUE);
            if (answer != IDYES)
                return kCancelled;
            // One question is enough, even if further entries have the same shape.
            break;
        }
    }
    entry.name = name.empty() ? defaultName(entry.type) : name;
    // A name names one entry: an entry of that name gives way to the new one.
    if (Entry* old = findByName(entry.name))
        deleteEntry(*old);
    // The name is copied because entry is moved into the list on the next line, while the record
    // and the dialog still need it.
    const std::string added = entry.name;
    addFirst(std::move(entry));
    record("VtAoiManager(AOIADD, " + KsBasicQuote(added) + ")");
    dialogEntryAdded(added);
    return kDone;
}

int applyEntry(const Entry& entry)
{
    if (!activeWindow()) {
        sayFailure("no image window to put the AOI \"" + entry.name + "\" on");
        return kNoImage;
    }
    if (entry.points.empty())
        return kNoEntry;
    AoiShapeRequest shape {};
    shape.shape = entry.type;
    // A copy, because the request gets a writable pointer and entry is const. It has to live until
    // the requests below are done.
    std::vector<POINT> points = entry.points;
    if (entry.type == 1 || entry.type == 2) {
        shape.left = entry.points[0].x;
        shape.top = entry.points[0].y;
        shape.right = entry.points[1].x;
        shape.bottom = entry.points[1].y;
    } else {
        shape.points = points.data();
        shape.count = static_cast<short>(points.size());
    }
    record("VtAoiManager(AOISET, " + KsBasicQuote(entry.name) + ")");
    const auto type = static_cast<WORD>(entry.type);
    // The shape is set between two tool requests with the type in the low word and 0, then 1, in
    // the high word. For a polygon the second value is 0x10003.
    aoi::request(REQ_AOI_TOOL, MAKELONG(type, 0));
    aoi::request(REQ_SET_AOI_SHAPE, reinterpret_cast<LPARAM>(&shape));
    aoi::request(REQ_AOI_TOOL, MAKELONG(type, 1));
    return kDone;
}

// Position and name are taken before removeEntry, because entry refers to the very item that goes
// away. With the dialog closed the position stays 0 and dialogEntryRemoved does nothing with it.
int deleteEntry(Entry& entry)
{
    // Its place in the dialog's list is wanted only while the dialog is open.
    const long position = dialog() ? positionOf(entry) : 0;
    if (position < 0)
        return kNoEntry;
    const std::string name = entry.name;
    removeEntry(entry);
    record("VtAoiManager(AOIDELETE, " + KsBasicQuote(name) + ")");
    dialogEntryRemoved(position);
    return kDone;
}

void deleteAll()
{
    removeAll();
    record("VtAoiManager(AOIDELETE, \"\")");
    refreshDialog();
}

int renameEntry(Entry& entry, const std::string& newName)
{
    if (!validName(newName)) {
        sayFailure("an AOI name has 1 to 32 characters and no blanks: \"" + newName + "\"");
        return kBadArgument;
    }
    // Must come before the lookup below, which would find the entry itself and report its own name
    // as in use.
    if (newName == entry.name)
        return kDone;
    if (findByName(newName)) {
        sayFailure("the AOI name \"" + newName + "\" is in use");
        return kBadArgument;
    }
    // Recorded before setName, since the statement needs the old name as well as the new one.
    record("VtAoiChangeName(" + KsBasicQuote(entry.name) + ", " + KsBasicQuote(newName) + ")");
    setName(entry, newName);
    refreshDialog();
    return kDone;
}

} // namespace aoimgr
