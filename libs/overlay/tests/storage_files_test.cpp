// An overlay travels with its image through the file library's own save
// and load paths: a tool's client procedure, registered with a stand-in
// main program, answers the document file event (2018) with the storage
// functions while a TIFF file or a workspace is written and read again.
// What the files hold is read back without the overlay code: the TIFF tag
// through the system's tiffdump, the workspace stream through the
// compound-file library.
#include "ovr_fixture.h"

#include "ksovr50/graphrect.h"
#include "ksovr50/graphtext.h"
#include "ksovr50/ovrstorage.h"

#include "corimg.h"
#include "vtfile32.h"
#include "vtfile32_docio.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"
#include "vtstorage/storage.h"
#include "vtsys/harness.h"

#include <appfw/archive.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace storage_files_test {
namespace {

constexpr UINT kStorageId = 40101;
constexpr int kImageTag = -2301;

// ---- The tool: what it attaches, what it answers -----------------------------

enum class Store {
    Attached, // PfxWriteObjectToFile of the attached object
    Raw,      // the bytes in Tool::raw, as a damaged file holds them
    Nothing,  // no block at all
};

struct Answer {
    WPARAM kind;
    LONG writing, perFrame, frame;
    BOOL result;
    CObject* object;
};

struct Tool {
    Store store = Store::Attached;
    std::vector<uint8_t> raw;
    const CRuntimeClass* readClass = RUNTIME_CLASS(CkGraphOverlay);
    std::vector<Answer> answers;
};

Tool& tool()
{
    static Tool t;
    return t;
}

// The client procedure, as a tool registers it with REQ_REGISTER_CLIENT.
int WINAPI overlayClient(HWND, int, int flag, UINT event, WPARAM kind, LPARAM lParam)
{
    if (event != TE_DOC_FILE_IO || flag != 1 || !lParam)
        return 0;
    auto* io = reinterpret_cast<DOCFILEIO*>(lParam);
    Tool& t = tool();
    Answer a {kind, io->writing, io->perFrame, io->frame, FALSE, nullptr};
    if (io->writing) {
        if (t.store == Store::Attached) {
            a.result = PfxWriteObjectToFile(static_cast<int>(kind), io, kStorageId, kImageTag);
        } else if (t.store == Store::Raw && !io->perFrame) {
            const LONG n = static_cast<LONG>(t.raw.size());
            CString name;
            PfxGenStorageName(name, kStorageId);
            a.result = kind == DOCFILEIO_WORKSPACE
                ? StdDocWriteStream(io->window, io->handle, name.c_str(), t.raw.data(), n)
                : StdFileWriteTag(0, io->handle, kStorageId, t.raw.data(), n);
        }
    } else {
        a.result = PfxReadObjectFromFile(static_cast<int>(kind), io, kStorageId, kImageTag, a.object, t.readClass);
    }
    t.answers.push_back(a);
    return 0;
}

// ---- The main program: registers clients and broadcasts tool events to them

std::vector<ToolClientProc>& clients()
{
    static std::vector<ToolClientProc> procs;
    return procs;
}

LRESULT CALLBACK programProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_MACRO_RECORD)
        return 1;
    if (msg != MSG_APP_REQUEST)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (wParam) {
    case REQ_REGISTER_CLIENT:
        clients().push_back(reinterpret_cast<const ClientRegistration*>(lParam)->procedure);
        return static_cast<LRESULT>(clients().size() - 1);
    case REQ_UNREGISTER_CLIENT:
        if (lParam >= 0 && static_cast<size_t>(lParam) < clients().size())
            clients()[static_cast<size_t>(lParam)] = nullptr;
        return 0;
    case REQ_BROADCAST: {
        const auto* b = reinterpret_cast<const BroadcastRequest*>(lParam);
        for (size_t slot = 0; slot < clients().size(); ++slot)
            if (ToolClientProc proc = clients()[slot])
                proc(hwnd, static_cast<int>(slot), 1, static_cast<UINT>(static_cast<uint16_t>(b->event)), b->wParam,
                    b->lParam);
        return 1;
    }
    case REQ_GET_CAPTION:
        std::strcpy(reinterpret_cast<char*>(lParam), "Vistrel Test");
        return 1;
    case REQ_OPEN_IMAGE_WINDOW:
        return reinterpret_cast<LRESULT>(hwnd);
    default:
        return 0;
    }
}

// ---- Attachments ----------------------------------------------------------------

void attach(CORIMG image, CObject* object)
{
    ovrtest::attachObject(image, object, kImageTag);
}

CObject* attached(CORIMG image)
{
    return ovrtest::attachedObject(image, kImageTag);
}

// The tool takes its object off the image and deletes it, then the image goes.
void closeImage(CORIMG image)
{
    if (image < 0)
        return;
    delete attached(image);
    CorImgDeleteData(image, kImageTag);
    CorImgFree(image);
}

std::vector<uint8_t> archiveOf(const CObject* object)
{
    std::vector<uint8_t> bytes;
    appfw::Archive out(bytes);
    out.WriteObject(object);
    out.Close();
    return bytes;
}

// ---- The overlay the tests store -------------------------------------------------

// A box, a line with its label, a circle, and a user default for boxes.
struct Drawing {
    CkGraphOverlay* overlay = new CkGraphOverlay("OVR=601", nullptr);
    CkGraphObjRect* box = nullptr;
    CkGraphObjLine* line = nullptr;
    CkGraphObjCircle2Point* circle = nullptr;

    Drawing()
    {
        box = static_cast<CkGraphObjRect*>(overlay->CreateObj(RUNTIME_CLASS(CkGraphObjRect), 0, FALSE));
        overlay->AddObj(box);
        box->MoveObjTo(CPoint(3, 4), FALSE, FALSE);
        box->MoveHandleTo(box->GetDefaultDragHandle(), CPoint(17, 12), FALSE, FALSE);
        box->SetPenWidth(4);
        box->SetPenColor(RGB(250, 10, 20));
        box->UseAsDefault();

        line = static_cast<CkGraphObjLine*>(overlay->CreateObj(RUNTIME_CLASS(CkGraphObjLine), 0, FALSE));
        overlay->AddObj(line);
        line->MoveObjTo(CPoint(5, 20), FALSE, FALSE);
        line->MoveHandleTo(line->GetDefaultDragHandle(), CPoint(33, 26), FALSE, FALSE);
        line->SetLineEnding(1, GLE_ARROW);
        line->ModifyStyle(0, GOS_LABEL_TOPRIGHT);

        circle
            = static_cast<CkGraphObjCircle2Point*>(overlay->CreateObj(RUNTIME_CLASS(CkGraphObjCircle2Point), 0, FALSE));
        overlay->AddObj(circle);
        circle->MoveObjTo(CPoint(24, 8), FALSE, FALSE);
        circle->MoveHandleTo(circle->GetDefaultDragHandle(), CPoint(29, 8), FALSE, FALSE);
        circle->SetCircleType(C2P_DIAMETER);
    }
};

std::vector<CPoint> handlesOf(CkGraphObj* obj)
{
    std::vector<CPoint> points;
    for (int h = 1; h <= obj->GetHandleCount(); ++h)
        points.push_back(obj->GetHandlePoint(h));
    return points;
}

// The restored overlay holds the drawing's objects (built-in defaults are
// not stored), in order, with their classes, ids, geometry and label link,
// and its user default for boxes is the one set.
void expectSameDrawing(const Drawing& d, CkGraphOverlay* back)
{
    ASSERT_NE(back, nullptr);
    std::vector<CkGraphObj*> stored;
    for (CkGraphObj* obj : d.overlay->GetObjList())
        if (!obj->IsCategory(CAT_SYSTEM | CAT_BUILTIN_DEFAULT))
            stored.push_back(obj);
    // box, its user default, line, the line's label, circle
    ASSERT_EQ(stored.size(), 5u);
    const auto& list = back->GetObjList();
    ASSERT_EQ(list.size(), stored.size());
    for (size_t i = 0; i < list.size(); ++i) {
        CkGraphObj* a = stored[i];
        CkGraphObj* b = list[i];
        SCOPED_TRACE(a->GetRuntimeClass()->name);
        EXPECT_STREQ(b->GetRuntimeClass()->name, a->GetRuntimeClass()->name);
        EXPECT_EQ(b->GetID(), a->GetID());
        EXPECT_EQ(b->GetCategory(), a->GetCategory());
        EXPECT_EQ(b->GetStyle(), a->GetStyle());
        EXPECT_EQ(b->GetPosition(), a->GetPosition());
        EXPECT_EQ(handlesOf(b), handlesOf(a));
        EXPECT_EQ(b->GetPenWidth(), a->GetPenWidth());
        EXPECT_EQ(b->GetPenColor(), a->GetPenColor());
        EXPECT_EQ(b->GetOwner(), back);
    }
    EXPECT_GE(back->GetIDCounter(), d.circle->GetID());

    // The geometry as the test drew it.
    auto* box = dynamic_cast<CkGraphObjRect*>(back->GetObjectA(d.box->GetID()));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetPosition(), CPoint(3, 4));
    EXPECT_EQ(box->GetHandlePoint(box->GetDefaultDragHandle()), CPoint(17, 12));
    auto* line = dynamic_cast<CkGraphObjLine*>(back->GetObjectA(d.line->GetID()));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetHandlePoint(1), CPoint(5, 20));
    EXPECT_EQ(line->GetHandlePoint(line->GetDefaultDragHandle()), CPoint(33, 26));
    EXPECT_EQ(line->GetLineEnding(1), GLE_ARROW);
    auto* circle = dynamic_cast<CkGraphObjCircle2Point*>(back->GetObjectA(d.circle->GetID()));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetCircleType(), C2P_DIAMETER);
    EXPECT_EQ(circle->GetHandlePoint(circle->GetDefaultDragHandle()), CPoint(29, 8));

    // The label is linked again and says the line's id.
    CkGraphObjText* label = line->GetLabelObj();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetID(), d.line->GetLabelID());
    EXPECT_TRUE(label->IsCategory(CAT_LABEL));
    EXPECT_EQ(label->GetText(), std::to_string(d.line->GetID()));
    EXPECT_EQ(box->GetLabelObj(), nullptr);

    // The user default is found again, with the box's pen.
    CkGraphObj* def = back->GetDefaultObj(RUNTIME_CLASS(CkGraphObjRect), 0);
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->IsCategory(CAT_SYSTEM | CAT_USER_DEFAULT));
    EXPECT_EQ(def->GetPenWidth(), 4);
    EXPECT_EQ(def->GetPenColor(), RGB(250, 10, 20));
}

// ---- Independent readers -----------------------------------------------------------

bool haveTiffdump()
{
    return std::system("command -v tiffdump >/dev/null 2>&1") == 0;
}

struct DumpedTag {
    int directory = -1; // -1: not found
    std::string type;
    std::vector<uint8_t> bytes;
};

// Tag `tag` as the system's tiffdump shows it (every value printed): the
// directory it is in, its type and its values.
DumpedTag dumpTag(const std::string& path, unsigned tag)
{
    DumpedTag out;
    const std::string command = "tiffdump -m 100000000 '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::string text;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        text.append(chunk, n);
    pclose(pipe);
    char head[32];
    std::snprintf(head, sizeof head, "%u (0x%x) ", tag, tag);
    int directory = -1;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.rfind("Directory ", 0) == 0) {
            directory = std::atoi(line.c_str() + 10);
            continue;
        }
        if (line.rfind(head, 0) != 0)
            continue;
        out.directory = directory;
        const size_t open = line.find('<'), close = line.rfind('>');
        const size_t typeEnd = line.find(' ', std::strlen(head));
        out.type = line.substr(std::strlen(head), typeEnd - std::strlen(head));
        if (open == std::string::npos || close == std::string::npos)
            break;
        std::string values = line.substr(open + 1, close - open - 1);
        char* p = values.data();
        while (*p) {
            char* next = nullptr;
            const unsigned long v = std::strtoul(p, &next, 0);
            if (next == p)
                break;
            out.bytes.push_back(static_cast<uint8_t>(v));
            p = next;
        }
        break;
    }
    return out;
}

// A workspace stream as the compound-file library reads it; "absent" is
// told apart from empty.
bool workspaceStream(const std::string& path, const std::string& name, std::vector<uint8_t>& bytes)
{
    auto root = vtstg::Storage::open(path);
    if (!root)
        return false;
    auto stream = root->openStream(name);
    if (!stream)
        return false;
    bytes.assign(static_cast<size_t>(stream->size()), 0);
    return stream->read(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
}

// ---- The fixture: program, tool, folder ----------------------------------------------

class OverlayFiles : public ::testing::Test {
protected:
    HWND main = nullptr;
    std::string dir;
    int slot = -1;

    void SetUp() override
    {
        tool() = Tool {};
        clients().clear();
        WNDCLASS wc {};
        wc.lpfnWndProc = programProc;
        wc.lpszClassName = "OverlayFilesMain";
        RegisterClass(&wc);
        main = CreateWindow(
            "OverlayFilesMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(main);
        ASSERT_EQ(InitializeStdFile(main), 1);
        ClientRegistration registration {CLIENT_TYPE_BOUND, &overlayClient};
        slot = static_cast<int>(
            SendMessage(main, MSG_APP_REQUEST, REQ_REGISTER_CLIENT, reinterpret_cast<LPARAM>(&registration)));
        ASSERT_GE(slot, 0);
        const char* base = std::getenv("VISTREL_RUNTIME_DIR");
        dir = std::string(base ? base : "/tmp") + "/ovr_files_" + std::to_string(::getpid());
        (void)std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
        vtsys::harness::clearShownMessageBoxes();
    }
    void TearDown() override
    {
        SendMessage(main, MSG_APP_REQUEST, REQ_UNREGISTER_CLIENT, slot);
        clients().clear();
        tool() = Tool {};
        DestroyWindow(main);
        (void)std::system(("rm -rf '" + dir + "'").c_str());
    }

    // Saves under the image's name and format, as File Save does.
    LONG save(CORIMG image, const std::string& path, const char* format)
    {
        CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path.c_str()));
        CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>(format));
        return StdFilePut(main, 0, image, nullptr, nullptr);
    }

    static CORIMG makeImage(int frames)
    {
        const CORIMG image = CorImgCreateEx(40, 30, frames, IMC_GRAY, 0);
        EXPECT_GE(image, 0);
        // A sequence is saved whole: every frame a page.
        COR_FRAME_RANGE range {0, frames, 1};
        if (frames > 1)
            CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
        return image;
    }

    // The answers the tool gave for the whole file (not for one frame).
    static std::vector<Answer> wholeFileAnswers(LONG writing)
    {
        std::vector<Answer> out;
        for (const Answer& a : tool().answers)
            if (a.writing == writing && !a.perFrame)
                out.push_back(a);
        return out;
    }

    static bool overlayMessageShown()
    {
        for (const auto& box : vtsys::harness::shownMessageBoxes())
            if (box.text.find("overlay stored with this image") != std::string::npos)
                return true;
        return false;
    }
};

// ---- A TIFF file: the private tag holds the archive and brings it back --------------

struct TiffCase {
    int frames;
};

class OverlayTiff : public OverlayFiles, public ::testing::WithParamInterface<TiffCase> { };

TEST_P(OverlayTiff, SavedFileHoldsTheArchiveInTagAndReopensWithTheSameObjects)
{
    const int frames = GetParam().frames;
    const std::string path = dir + "/overlay.tif";
    const CORIMG image = makeImage(frames);
    Drawing d;
    attach(image, d.overlay);
    const std::vector<uint8_t> archive = archiveOf(d.overlay);

    ASSERT_EQ(save(image, path, "tif,6"), 0);
    std::vector<Answer> writes = wholeFileAnswers(1);
    ASSERT_EQ(writes.size(), 1u) << "one announcement for the whole file";
    EXPECT_EQ(writes[0].kind, static_cast<WPARAM>(DOCFILEIO_TIFF));
    EXPECT_TRUE(writes[0].result);
    for (const Answer& a : tool().answers) {
        if (a.perFrame) {
            EXPECT_FALSE(a.result) << "nothing is stored per frame (frame " << a.frame << ")";
        }
    }
    EXPECT_EQ(attached(image), d.overlay) << "saving leaves the attachment";

    if (haveTiffdump()) {
        const DumpedTag tag = dumpTag(path, kStorageId);
        EXPECT_EQ(tag.directory, 0) << "the tag of the whole file is on the first page";
        EXPECT_EQ(tag.type, "BYTE");
        EXPECT_EQ(tag.bytes, archive) << "the tag holds exactly the overlay's archive";
        if (frames > 1) {
            std::string pages;
            FILE* pipe = popen(("tiffinfo '" + path + "' 2>/dev/null | grep -c 'TIFF Directory'").c_str(), "r");
            char buf[32] = {};
            if (pipe && std::fgets(buf, sizeof buf, pipe))
                pages = buf;
            if (pipe)
                pclose(pipe);
            EXPECT_EQ(std::atoi(pages.c_str()), frames) << "no page more than the image's frames";
        }
    } else {
        ADD_FAILURE() << "tiffdump (libtiff-tools) is needed to read the file independently";
    }

    tool().answers.clear();
    const LONG loaded = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(loaded, 0);
    std::vector<Answer> reads = wholeFileAnswers(0);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].kind, static_cast<WPARAM>(DOCFILEIO_TIFF));
    EXPECT_TRUE(reads[0].result);
    for (const Answer& a : tool().answers) {
        if (a.perFrame) {
            EXPECT_FALSE(a.result) << "a frame's announcement reads nothing";
        }
    }
    ASSERT_NE(reads[0].object, nullptr);
    EXPECT_EQ(attached(loaded), reads[0].object) << "the restored overlay is attached to the image";
    expectSameDrawing(d, dynamic_cast<CkGraphOverlay*>(reads[0].object));

    closeImage(loaded);
    closeImage(image);
}

std::string framesName(const ::testing::TestParamInfo<TiffCase>& info)
{
    return std::to_string(info.param.frames) + "Frames";
}

INSTANTIATE_TEST_SUITE_P(OnePage, OverlayTiff, ::testing::Values(TiffCase {1}), framesName);
// A sequence saved as pages: the file library announces the whole file
// after the last page, so the block lands in the last directory while the
// load announces the whole file with the first page selected; enabled once
// the whole-file announcement of a save comes while the first page is open.
INSTANTIATE_TEST_SUITE_P(Pages, OverlayTiff, ::testing::Values(TiffCase {3}), framesName);

// ---- A workspace: the stream "StorageID=40101" ---------------------------------------

TEST_F(OverlayFiles, SavedWorkspaceHoldsTheArchiveInItsStreamAndReopensWithTheSameObjects)
{
    const std::string path = dir + "/overlay.vtw";
    const CORIMG image = makeImage(1);
    Drawing d;
    attach(image, d.overlay);
    const std::vector<uint8_t> archive = archiveOf(d.overlay);

    ASSERT_EQ(save(image, path, "vtw,6"), 0);
    std::vector<Answer> writes = wholeFileAnswers(1);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].kind, static_cast<WPARAM>(DOCFILEIO_WORKSPACE));
    EXPECT_TRUE(writes[0].result);

    std::vector<uint8_t> stream;
    ASSERT_TRUE(workspaceStream(path, "StorageID=40101", stream));
    EXPECT_EQ(stream, archive) << "the stream holds exactly the overlay's archive";

    tool().answers.clear();
    const LONG loaded = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(loaded, 0);
    std::vector<Answer> reads = wholeFileAnswers(0);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].kind, static_cast<WPARAM>(DOCFILEIO_WORKSPACE));
    EXPECT_TRUE(reads[0].result);
    ASSERT_NE(reads[0].object, nullptr);
    EXPECT_EQ(attached(loaded), reads[0].object);
    expectSameDrawing(d, dynamic_cast<CkGraphOverlay*>(reads[0].object));

    closeImage(loaded);
    closeImage(image);
}

// ---- Blocks that cannot be read ------------------------------------------------------

enum class Bad { OtherClass, Truncated, Missing };

struct BadCase {
    const char* name;
    const char* format;
    Bad bad;
};

class OverlayDamaged : public OverlayFiles, public ::testing::WithParamInterface<BadCase> { };

// The image is reverted to its file (loaded again into itself), as the
// program does: a block that cannot be read leaves the overlay attached
// before, whole and still attached; a missing one says nothing.
TEST_P(OverlayDamaged, ReadAnswersFalseAndTheAttachedOverlayStays)
{
    const BadCase& c = GetParam();
    const std::string path = dir + "/damaged." + std::string(c.format).substr(0, 3);
    const CORIMG image = makeImage(1);

    Drawing good;
    const std::vector<uint8_t> archive = archiveOf(good.overlay);
    delete good.overlay;
    auto* other = new CkGraphObjRect;
    switch (c.bad) {
    case Bad::OtherClass:
        attach(image, other); // the tool stored a box, not an overlay
        tool().store = Store::Attached;
        break;
    case Bad::Truncated:
        tool().store = Store::Raw;
        tool().raw.assign(archive.begin(), archive.begin() + static_cast<long>(archive.size() * 2 / 3));
        break;
    case Bad::Missing:
        tool().store = Store::Nothing;
        break;
    }
    ASSERT_EQ(save(image, path, c.format), 0);
    if (c.bad != Bad::Missing) {
        std::vector<Answer> writes = wholeFileAnswers(1);
        ASSERT_EQ(writes.size(), 1u);
        ASSERT_TRUE(writes[0].result) << "the block is in the file";
    }
    CorImgDeleteData(image, kImageTag);
    delete other;

    // The overlay the image has now.
    Drawing now;
    attach(image, now.overlay);
    const size_t objects = now.overlay->GetObjList().size();
    const int overlaysBefore = CkGraphOverlay::c_nInstance;

    tool().answers.clear();
    ASSERT_EQ(StdFileLoadInVri(main, path.c_str(), 0, image, nullptr), image);
    std::vector<Answer> reads = wholeFileAnswers(0);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_FALSE(reads[0].result);
    EXPECT_EQ(reads[0].object, nullptr);
    EXPECT_EQ(attached(image), now.overlay) << "the overlay attached before stays";
    EXPECT_EQ(now.overlay->GetObjList().size(), objects);
    EXPECT_EQ(CkGraphOverlay::c_nInstance, overlaysBefore) << "no overlay is left behind";
    EXPECT_EQ(overlayMessageShown(), c.bad != Bad::Missing) << "damage is told, absence is not";

    closeImage(image);
}

INSTANTIATE_TEST_SUITE_P(Blocks, OverlayDamaged,
    ::testing::Values(BadCase {"TiffOtherClass", "tif,6", Bad::OtherClass},
        BadCase {"TiffTruncated", "tif,6", Bad::Truncated}, BadCase {"TiffWithoutTag", "tif,6", Bad::Missing},
        BadCase {"WorkspaceOtherClass", "vtw,6", Bad::OtherClass},
        BadCase {"WorkspaceTruncated", "vtw,6", Bad::Truncated},
        BadCase {"WorkspaceWithoutStream", "vtw,6", Bad::Missing}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// A good file reverted into its image replaces the overlay attached before;
// the replaced one is released, and the restored one is the file's.
TEST_F(OverlayFiles, RevertingReplacesTheAttachedOverlayWithTheStoredOne)
{
    const std::string path = dir + "/revert.tif";
    const CORIMG image = makeImage(1);
    Drawing d;
    attach(image, d.overlay);
    ASSERT_EQ(save(image, path, "tif,6"), 0);
    // The stored drawing's copy, to compare with once the image's is gone.
    Drawing reference;

    const int overlaysBefore = CkGraphOverlay::c_nInstance;
    tool().answers.clear();
    ASSERT_EQ(StdFileLoadInVri(main, path.c_str(), 0, image, nullptr), image);
    std::vector<Answer> reads = wholeFileAnswers(0);
    ASSERT_EQ(reads.size(), 1u);
    ASSERT_TRUE(reads[0].result);
    EXPECT_EQ(attached(image), reads[0].object);
    EXPECT_NE(reads[0].object, static_cast<CObject*>(d.overlay));
    EXPECT_EQ(CkGraphOverlay::c_nInstance, overlaysBefore) << "the replaced overlay is released";
    expectSameDrawing(reference, dynamic_cast<CkGraphOverlay*>(reads[0].object));

    delete reference.overlay;
    closeImage(image);
}

} // namespace
} // namespace storage_files_test
