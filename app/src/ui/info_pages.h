// The information pages (main menu command 706): a modal dialog showing a
// short sequence of pages, each a picture with clickable areas that open
// web pages in the desktop's browser, stepped through with Prev and Next.
//
//     RunInfoPagesDialog(GetMainWindow());
//
// A page is a fragment of HTML held as text in the program: one picture
// and the image map over it,
//
//     <img id="DialogImage" src="start.bmp" alt="Getting started" border="0" usemap="#start">
//     <map name="start">
//       <area shape="rect" coords="40,120,380,200" href="https://..." alt="Tutorials" target="_blank">
//     </map>
//
// The areas follow the rules of HTML image maps: shapes rect, circle, poly
// and default; the first area in the fragment that holds the point and has
// a link wins.  The picture is a bitmap of the program folder's
// "InfoPages" folder; without it the page is drawn from the fragment (the
// picture's alt text as title, each area outlined with its alt text), so
// the links stay usable.  Links go to the system layer's ShellExecute,
// which prints them on standard output when there is no screen.
#ifndef VTWIN32_INFO_PAGES_H
#define VTWIN32_INFO_PAGES_H

#include "vtsys/windows.h"

#include <functional>
#include <string>
#include <vector>

#define DLG_INFO_PAGES 255
#define IDC_INFO_NEXT 1161
#define IDC_INFO_PREV 1162
// Posted to the dialog: show the current page once the page display is ready.
#define IDC_INFO_SHOW 1166
// The child window that shows the picture (not a control of the template).
#define IDC_INFO_PICTURE 1170

// Size of the picture area in pixels.
constexpr int kInfoPictureWidth = 800;
constexpr int kInfoPictureHeight = 600;

struct InfoPageArea {
    enum class Shape { Rect, Circle, Poly, Default };
    Shape shape = Shape::Rect;
    std::vector<int> coords;
    std::string href; // empty: no link (nohref or no href)
    std::string alt;
};

struct InfoPage {
    std::string picture; // the img element's src
    std::string alt;     // the img element's alt
    std::vector<InfoPageArea> areas;
};

// Reads a page fragment; unknown elements and attributes are skipped, and
// an area whose shape or coordinates HTML would ignore is left out.
InfoPage ParseInfoPage(const std::string& fragment);

// The area holding the picture point (x, y), or null.
const InfoPageArea* InfoPageAreaAt(const InfoPage& page, int x, int y);

// Runs the dialog modally; IDCANCEL when closed.
INT_PTR RunInfoPagesDialog(HWND owner);

// Moves the dialog's page index by step (-1, 0, +1; kept within the pages),
// shows that page and sets Prev and Next.
void ShowInfoPage(HWND dialog, int step);
// The dialog's current page index; -1 for a window that is not the dialog.
int CurrentInfoPage(HWND dialog);
// Clicks the picture of the dialog at (x, y) in picture coordinates, as the
// mouse does: the link under the point is opened.  The link, or "".
std::string ClickInfoPicture(HWND dialog, int x, int y);

// The page fragments the dialog shows (the program's own unless replaced).
const std::vector<std::string>& InfoPageFragments();
// Replaces the fragments; an empty list brings the program's own back.
void SetInfoPageFragments(std::vector<std::string> fragments);
// Replaces the check whether the page display is ready (it is at once
// unless replaced); an empty function restores that.
void SetInfoPagesReadyCheck(std::function<bool()> ready);

#endif
