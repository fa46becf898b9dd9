// The menu editor tool: the tool object that keeps the editor's attributes
// and the modal editor dialog over the two menus (what plugin.cpp, the tool
// object and its exports, and dialog.cpp, the dialog and its pages, share).
//
// The main program sets the menu file's name (attribute 4), shows the
// editor (VtMenuEdShow(1)) and then reads whether the user asked for the
// saved menu to be loaded (attribute 7) and under which name (4).
#pragma once

#include "kspfx/kspfx.h"
#include "kspfx/tool.h"
#include "menu_edit.h"
#include "menu_list.h"

#include <cstdint>
#include <string>

namespace menued {

// The tool's texts by their string numbers.
const char* toolString(int id);

// The editor's attributes (VtMenuEdSet / VtMenuEdGet).
struct Attributes {
    int16_t first = 1;          // 1: kept, no effect
    int32_t second = 1;         // 2: kept, no effect
    float third = 1.0f;         // 3: kept, no effect
    std::string name = "Task1"; // 4: the menu file, relative to Resources/
    int16_t changed = 0;        // 6: changed and not saved
    int16_t reload = 0;         // 7: the user asked that the saved menu be loaded
};
constexpr size_t kMaxName = 259;

class EditorDialog;

// The library's tool object.
class EditorTool : public pfx::Tool {
public:
    int menu(const pfx::MenuCall& call) override;
    LONG beginCommand(const MacroCall& call) override;

    // Records the statement; false shows nothing; otherwise runs the editor
    // and answers whether it ended with OK.
    bool show(bool shown);

    // 10020 and 10030: 0, or -7 for an attribute that is not there.
    int setAttribute(int attribute, int flag, const void* data);
    int getAttribute(int attribute, void* buffer) const;

    Attributes attributes;
    EditorDialog* dialog = nullptr; // while the editor runs

private:
    // The attributes belong to one main window: when it is gone (and the
    // editor is not running) they start afresh for the next.
    void follow();
    HWND m_attributesWindow = nullptr;
    bool m_started = false;
};

// The editor dialog (110) and what it holds.
class EditorDialog {
public:
    explicit EditorDialog(EditorTool& tool);
    // Modal; true when it ended with OK (the close button).
    bool run(HWND owner);

    // Both trees filled again from the lists (attribute 5 with a flag).
    void rebuildTrees();
    void changed(); // attribute 6 set and the save button enabled

    static INT_PTR CALLBACK proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // A command of the page window `page` (ignored when it is no longer
    // the page shown).
    static void pageCommand(EditorDialog& editor, HWND page, int id, int code);

private:
    bool init();
    void command(int id, int code);
    void notify(const NMHDR& header);
    void destroyed();

    void fillTree(int treeId, MenuList& list, bool reference);
    int selectedRecord(int treeId) const;
    void selectRecord(int treeId, int record);
    // After an edit of the list: changed, both trees filled again, the
    // edited tree's `record` selected.
    void showEdit(int record);
    void showPage(int treeId);
    void hidePage();

    void browseEdited();
    void browseReference();
    void checkListing();
    void newFile();
    bool save();
    void saveAs();
    void add();
    void remove();
    void newEntry();
    void move(Direction direction);

    // Page controls.
    void groupPageCommand(int id, int code);
    void itemPageCommand(int id, int code);
    void showItemValues();

    std::string folder() const; // the Resources folder, ending with '/'
    bool readEdited(const std::string& path);
    bool readReference(const std::string& path);
    int ask(int stringId, int mode) const;

    EditorTool& m_task;
    HWND m_hwnd = nullptr;
    MenuList m_edited;
    std::string m_description;
    MenuList m_reference;
    std::string m_editedPath;
    std::string m_editedName;
    std::string m_referenceName;
    bool m_saved = false;
    bool m_filling = false; // the trees are being filled: their notices are not choices

    // The page in the option pane: the record it shows, whether it may
    // change it, and which tree it came from.
    HWND m_page = nullptr;
    Page m_pageKind = Page::None;
    int m_pageRecord = -1;
    bool m_pageEditable = false;
};

} // namespace menued
