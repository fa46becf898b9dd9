// The report interface's registry of report objects and application
// windows, and the two data exchange servers that offer them to the report
// generator: "Report Generator" (topic "Data Servers") for the list of
// objects, the report actions and the generator's file events, and one
// service per object (topic "Data Objects") for its items.
#include "report_state.h"

#include "vtproto/appmsg.h"
#include "vtutil/errors.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

static_assert(sizeof(RptItem) == 264, "report item layout");
static_assert(offsetof(RptObjectDesc, items) == 84, "report descriptor layout");

namespace vtrpt32 {

State& state()
{
    static State* s = new State; // used from the unload handler
    return *s;
}

namespace {

constexpr char kServerService[] = "Report Generator";
constexpr char kServerTopic[] = "Data Servers";
constexpr char kObjectTopic[] = "Data Objects";
constexpr char kActionItem[] = "Report Action";
constexpr char kAckItem[] = "Macro Ack Window";
constexpr DWORD kServerFlags = CBF_FAIL_EXECUTES | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS;
constexpr DWORD kObjectFlags = APPCMD_FILTERINITS | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS;
constexpr size_t kFileNameBuffer = 260;
constexpr size_t kItemBuffer = 120;

std::string fixedText(const char* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}

std::string textOf(DWORD instance, HSZ hsz)
{
    char text[256] = "";
    if (hsz)
        KsDdeQueryString(instance, hsz, text, sizeof text, CP_WINANSI);
    return text;
}

bool named(DWORD instance, HSZ hsz, const char* name)
{
    return hsz && strcasecmp(textOf(instance, hsz).c_str(), name) == 0;
}

HDDEDATA textData(DWORD instance, const std::string& text, HSZ item, UINT format)
{
    return KsDdeCreateDataHandle(instance, reinterpret_cast<LPBYTE>(const_cast<char*>(text.c_str())),
        static_cast<DWORD>(text.size() + 1), 0, item, format, 0);
}

// A text of a field that the lists carry as it is: one holding a
// separator of theirs would break the generator's reading of them.
bool listable(const char* text, size_t size, const char* separators)
{
    const size_t n = strnlen(text, size - 1);
    return std::find_first_of(text, text + n, separators, separators + std::strlen(separators)) == text + n;
}

// Every item has a name, a menu text and a title, none holding "," or ";",
// and no two names are the same without regard to case; the object name
// holds no ".".
bool validItems(const RptObjectDesc* d)
{
    if (!listable(d->objectName, sizeof d->objectName, ".,;"))
        return false;
    std::set<std::string> names;
    for (LONG i = 0; i < d->itemCount; ++i) {
        const RptItem& item = d->items[i];
        if (!strnlen(item.name, sizeof item.name) || !strnlen(item.menuText, sizeof item.menuText)
            || !strnlen(item.description, sizeof item.description))
            return false;
        if (!listable(item.name, sizeof item.name, ",;") || !listable(item.menuText, sizeof item.menuText, ",;")
            || !listable(item.description, sizeof item.description, ",;"))
            return false;
        std::string name = fixedText(item.name, sizeof item.name - 1);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!names.insert(std::move(name)).second)
            return false;
    }
    return true;
}

bool validDescriptor(const RptObjectDesc* d)
{
    return d && d->itemCount >= 1 && validItems(d);
}

// A copy of the description's items, their texts ended within their fields.
std::vector<RptItem> itemsOf(const RptObjectDesc* d)
{
    std::vector<RptItem> items(d->items, d->items + d->itemCount);
    for (RptItem& item : items) {
        item.name[sizeof item.name - 1] = '\0';
        item.menuText[sizeof item.menuText - 1] = '\0';
        item.description[sizeof item.description - 1] = '\0';
    }
    return items;
}

Record* findLocked(LONG handle)
{
    for (Record* r : state().objects)
        if (r->handle == handle)
            return r;
    return nullptr;
}

LONG newHandle()
{
    State& s = state();
    const LONG h = s.nextHandle;
    s.nextHandle = s.nextHandle == 0x7FFFFFFF ? 1 : s.nextHandle + 1;
    return h;
}

// Grows the list by kListGrowth slots when it is full.
bool roomLocked()
{
    State& s = state();
    if (s.objects.size() < s.capacity)
        return true;
    try {
        s.objects.reserve(s.capacity + kListGrowth);
    } catch (const std::bad_alloc&) {
        return false;
    }
    s.capacity += kListGrowth;
    return true;
}

void endConversation(Record* r)
{
    if (!r->conv)
        return;
    KsDdeSetUserHandle(r->conv, QID_SYNC, 0);
    KsDdeDisconnect(r->conv);
    r->conv = nullptr;
}

bool nameService(const std::string& name, UINT command)
{
    State& s = state();
    HSZ hsz = KsDdeCreateStringHandle(s.objectInstance, name.c_str(), CP_WINANSI);
    if (!hsz)
        return false;
    KsDdeNameService(s.objectInstance, hsz, nullptr, command);
    KsDdeFreeStringHandle(s.objectInstance, hsz);
    return true;
}

// Initialises both instances and the "Report Generator" service (under the lock).
LONG ensureInstancesLocked()
{
    State& s = state();
    if (s.serverInstance && s.objectInstance)
        return 0;
    if (KsDdeInitialize(&s.serverInstance, SrvrCallback, kServerFlags, 0) != DMLERR_NO_ERROR) {
        s.serverInstance = 0;
        return RPT_NO_SERVICE;
    }
    if (KsDdeInitialize(&s.objectInstance, ObjCallback, kObjectFlags, 0) != DMLERR_NO_ERROR) {
        KsDdeUninitialize(s.serverInstance);
        s.serverInstance = s.objectInstance = 0;
        return RPT_NO_SERVICE;
    }
    HSZ service = KsDdeCreateStringHandle(s.serverInstance, kServerService, CP_WINANSI);
    if (!service) {
        KsDdeUninitialize(s.objectInstance);
        KsDdeUninitialize(s.serverInstance);
        s.serverInstance = s.objectInstance = 0;
        return RPT_NO_MEMORY;
    }
    KsDdeNameService(s.serverInstance, service, nullptr, DNS_REGISTER);
    KsDdeFreeStringHandle(s.serverInstance, service);
    return 0;
}

// The object served under a name; the server's own names never match.
Record* findByServiceLocked(const std::string& name)
{
    for (const char* reserved : {kServerService, kServerTopic, kObjectTopic})
        if (strcasecmp(name.c_str(), reserved) == 0)
            return nullptr;
    for (Record* r : state().objects)
        if (strcasecmp(r->service.c_str(), name.c_str()) == 0)
            return r;
    return nullptr;
}

// The object of a conversation: by its user handle, else by the stored
// conversations.
Record* findByConvLocked(HCONV conv)
{
    CONVINFO info {};
    info.cb = sizeof info;
    if (KsDdeQueryConvInfo(conv, QID_SYNC, &info) && info.hUser)
        if (Record* r = findLocked(static_cast<LONG>(info.hUser)))
            return r;
    for (Record* r : state().objects)
        if (r->conv == conv)
            return r;
    return nullptr;
}

// The first item named so without regard to case, else the first whose
// name occurs in the requested name; -1 when none.
int findItem(const Record& r, const char* requested)
{
    for (size_t i = 0; i < r.items.size(); ++i)
        if (strcasecmp(r.items[i].name, requested) == 0)
            return static_cast<int>(i);
    for (size_t i = 0; i < r.items.size(); ++i)
        if (std::strstr(requested, r.items[i].name))
            return static_cast<int>(i);
    return -1;
}

struct HandlerTarget {
    RptObjHandlerProc proc = nullptr;
    HWND window = nullptr;
    WORD commandId = 0;
};

// Called without the lock.
HGLOBAL callHandler(const HandlerTarget& t, const RptObjRequest& request)
{
    if (t.proc)
        return t.proc(&request, t.window);
    if (t.window)
        return reinterpret_cast<HGLOBAL>(
            SendMessage(t.window, WM_COMMAND, t.commandId, reinterpret_cast<LPARAM>(&request)));
    return nullptr;
}

std::string listOfServicesLocked()
{
    std::string text;
    for (const Record* r : state().objects)
        text += r->service + ";";
    return text;
}

std::string listOfItemsLocked(const Record& r)
{
    std::string text;
    char entry[400];
    for (const RptItem& item : r.items) {
        const int kind = item.kind == RPT_KIND_PICTURE || item.kind == RPT_KIND_TABLE ? item.kind : 0;
        if (!r.objectName.empty())
            std::snprintf(entry, sizeof entry, "%s,%s.%s,%s,%d;", item.name, r.objectName.c_str(), item.menuText,
                item.description, kind);
        else
            std::snprintf(entry, sizeof entry, "%s,%s,%s,%d;", item.name, item.menuText, item.description, kind);
        text += entry;
    }
    return text;
}

// The handler's text block as data of the requested format: the text up to
// its first zero within the block, then a zero, copied once; the block is
// freed.
HDDEDATA textAnswer(DWORD instance, HGLOBAL block, HSZ item, UINT format)
{
    const SIZE_T size = GlobalSize(block);
    const char* text = static_cast<const char*>(GlobalLock(block));
    HDDEDATA data = nullptr;
    if (text) {
        data = vtsysDdeCreateTextHandle(instance, text, size, item, format);
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return data;
}

// The handler's METAFILEPICT as mapping mode, extents and the metafile's
// bytes; the block and its metafile are freed.
HDDEDATA pictureAnswer(DWORD instance, HGLOBAL block, HSZ item)
{
    HDDEDATA data = nullptr;
    if (GlobalSize(block) >= sizeof(METAFILEPICT))
        if (const auto* pict = static_cast<const METAFILEPICT*>(GlobalLock(block))) {
            const METAFILEPICT p = *pict;
            GlobalUnlock(block);
            const UINT size = p.hMF ? GetMetaFileBitsEx(p.hMF, 0, nullptr) : 0;
            if (size) {
                std::vector<BYTE> bytes(RPT_PICTURE_HEADER_SIZE + size);
                const int32_t header[3]
                    = {static_cast<int32_t>(p.mm), static_cast<int32_t>(p.xExt), static_cast<int32_t>(p.yExt)};
                std::memcpy(bytes.data(), header, sizeof header);
                if (GetMetaFileBitsEx(p.hMF, size, bytes.data() + RPT_PICTURE_HEADER_SIZE) == size)
                    data = KsDdeCreateDataHandle(
                        instance, bytes.data(), static_cast<DWORD>(bytes.size()), 0, item, CF_METAFILEPICT, 0);
            }
            if (p.hMF)
                DeleteMetaFile(p.hMF);
        }
    GlobalFree(block);
    return data;
}

HDDEDATA answerItem(HCONV conv, HSZ item, UINT format)
{
    State& s = state();
    const DWORD instance = s.objectInstance;
    char requested[kItemBuffer] = "";
    KsDdeQueryString(instance, item, requested, sizeof requested, CP_WINANSI);
    if (strcasecmp(requested, kAckItem) == 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(vtHandleId(s.ackWindow)));
        return textData(instance, text, item, CF_TEXT);
    }
    HandlerTarget target;
    std::string itemName;
    LONG kind = 0;
    {
        Guard g;
        if (!g.owns() || s.objects.empty())
            return nullptr;
        Record* r = findByConvLocked(conv);
        if (!r)
            return nullptr;
        if (strcasecmp(requested, kObjectTopic) == 0)
            return textData(instance, listOfItemsLocked(*r), item, CF_TEXT);
        const int index = findItem(*r, requested);
        if (index >= 0) {
            itemName = r->items[static_cast<size_t>(index)].name;
            kind = r->items[static_cast<size_t>(index)].kind;
        }
        target = HandlerTarget {r->proc, r->window, r->commandId};
    }
    RptObjRequest request {RPTREQ_AVAILABLE, format, requested, itemName.c_str()};
    if (format == RPT_FORMAT_AVAILABILITY) {
        const bool available = callHandler(target, request) != nullptr;
        return textData(instance, available ? "True" : "False", item, RPT_FORMAT_AVAILABILITY);
    }
    request.request = kind == RPT_KIND_TABLE ? RPTREQ_TABLE : RPTREQ_PICTURE;
    HWND active = GetActiveWindow();
    HGLOBAL block = callHandler(target, request);
    if (active)
        BringWindowToTop(active);
    if (!block)
        return nullptr;
    if (format == CF_TEXT || format == CF_OEMTEXT)
        return textAnswer(instance, block, item, format);
    return pictureAnswer(instance, block, item);
}

// Doubles the quotes of a text that goes between quotes in a statement.
std::string quoted(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out;
}

// The handlers that asked for file events hear one; the lock is not held
// while they run.
void notifyFileEvent(LONG code, const std::string& fileName)
{
    std::vector<HandlerTarget> targets;
    {
        Guard g;
        if (!g.owns())
            return;
        for (const Record* r : state().objects)
            if (r->notify)
                targets.push_back(HandlerTarget {r->proc, r->window, r->commandId});
    }
    for (const HandlerTarget& t : targets) {
        const RptObjRequest request {code, CF_TEXT, fileName.c_str(), ""};
        callHandler(t, request);
    }
}

HDDEDATA onPoke(HSZ item, HDDEDATA data)
{
    const DWORD instance = state().serverInstance;
    const std::string name = textOf(instance, item);
    char buffer[kFileNameBuffer] = "";
    KsDdeGetData(data, reinterpret_cast<LPBYTE>(buffer), sizeof buffer - 1, 0);
    const std::string file(buffer, strnlen(buffer, sizeof buffer - 1));
    struct Poke {
        const char* item;
        LONG event;            // 0: none
        const char* statement; // with %s for the file name, or null
    };
    static const Poke kPokes[] = {
        {"Print", 0, "VtRptPrint()"},
        {"Close", 0, "VtRptClose()"},
        {"LTemplate", RPTREQ_TEMPLATE_LOADED, "VtRptNew(\"%s\")"},
        {"LDocument", RPTREQ_DOCUMENT_LOADED, "VtRptOpen(\"%s\")"},
        {"STemplate", RPTREQ_TEMPLATE_SAVED, nullptr},
        {"SDocument", RPTREQ_DOCUMENT_SAVED, "VtRptSave(\"%s\")"},
    };
    for (const Poke& p : kPokes) {
        if (strcasecmp(name.c_str(), p.item) != 0)
            continue;
        if (p.event)
            notifyFileEvent(p.event, file);
        if (p.statement) {
            std::string statement = p.statement;
            const size_t at = statement.find("%s");
            if (at != std::string::npos)
                statement.replace(at, 2, quoted(file));
            recordStatement(statement);
        }
        return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(DDE_FACK));
    }
    return nullptr;
}

} // namespace

void recordStatement(const std::string& statement)
{
    Guard g;
    if (!g.owns())
        return;
    for (HWND w : state().apps)
        SendMessage(w, MSG_MACRO_RECORD, 0, reinterpret_cast<LPARAM>(statement.c_str()));
}

void shutdownServers()
{
    State& s = state();
    {
        Guard g;
        for (Record* r : s.objects) {
            endConversation(r);
            delete r;
        }
        s.objects.clear();
        s.objects.shrink_to_fit();
        s.capacity = 0;
    }
    if (s.objectInstance)
        KsDdeUninitialize(s.objectInstance);
    if (s.serverInstance) {
        HSZ service = KsDdeCreateStringHandle(s.serverInstance, kServerService, CP_WINANSI);
        KsDdeNameService(s.serverInstance, service, nullptr, DNS_UNREGISTER);
        KsDdeFreeStringHandle(s.serverInstance, service);
        KsDdeUninitialize(s.serverInstance);
    }
    s.objectInstance = s.serverInstance = 0;
    s.slots[0] = s.slots[1] = nullptr;
    s.advise = false;
}

} // namespace vtrpt32

using namespace vtrpt32;

VT_EXPORT LONG RegisterRptObject(const RptObjectDesc* descriptor)
{
    if (!validDescriptor(descriptor))
        return RPT_BAD_DESCRIPTOR;
    State& s = state();
    {
        Guard g;
        if (!g.owns())
            return RPT_NO_MEMORY;
        if (const LONG failed = ensureInstancesLocked())
            return failed;
        if (!roomLocked())
            return RPT_NO_MEMORY;
    }
    Record* r = new (std::nothrow) Record;
    if (!r)
        return RPT_NO_MEMORY;
    try {
        r->items = itemsOf(descriptor);
        r->objectName = fixedText(descriptor->objectName, sizeof descriptor->objectName - 1);
        r->service = r->objectName.empty() ? std::string(r->items[0].name) : r->objectName;
    } catch (const std::bad_alloc&) {
        delete r;
        return RPT_NO_MEMORY;
    }
    Guard g;
    if (!g.owns() || !roomLocked()) {
        delete r;
        return RPT_NO_MEMORY;
    }
    r->handle = newHandle();
    s.objects.push_back(r);
    if (!nameService(r->service, DNS_REGISTER)) {
        s.objects.pop_back();
        delete r;
        return RPT_NO_MEMORY;
    }
    return r->handle;
}

VT_EXPORT LONG RegisterRptObjectHandler(
    LONG object, RptObjHandlerProc handler, HWND window, UINT commandId, LONG notify)
{
    Guard g;
    if (!g.owns())
        return RPT_NO_MEMORY;
    Record* r = findLocked(object);
    if (!r)
        return RPT_NOT_REGISTERED;
    r->proc = handler;
    r->window = window;
    r->commandId = static_cast<WORD>(commandId);
    r->notify = notify;
    return 0;
}

VT_EXPORT LONG UnregisterRptObject(LONG object)
{
    State& s = state();
    Record* r = nullptr;
    {
        Guard g;
        if (!g.owns())
            return RPT_NO_MEMORY;
        auto it = std::find_if(s.objects.begin(), s.objects.end(), [&](Record* x) { return x->handle == object; });
        if (it == s.objects.end())
            return RPT_NOT_REGISTERED;
        r = *it;
        s.objects.erase(it);
    }
    endConversation(r);
    nameService(r->service, DNS_UNREGISTER);
    delete r;
    return 0;
}

VT_EXPORT LONG UpdateRptObject(LONG object, const RptObjectDesc* descriptor)
{
    if (object <= 0 || !validDescriptor(descriptor))
        return RPT_BAD_DESCRIPTOR;
    State& s = state();
    Guard g;
    if (!g.owns())
        return RPT_NO_MEMORY;
    Record* old = findLocked(object);
    if (!old)
        return RPT_NOT_REGISTERED;
    endConversation(old);
    nameService(old->service, DNS_UNREGISTER);
    Record* r = new (std::nothrow) Record;
    bool made = r != nullptr;
    if (made) {
        try {
            r->service = old->service;
            r->objectName = old->objectName;
            r->proc = old->proc;
            r->window = old->window;
            r->commandId = old->commandId;
            r->notify = old->notify;
            r->items = itemsOf(descriptor);
        } catch (const std::bad_alloc&) {
            made = false;
        }
    }
    if (made && !nameService(r->service, DNS_REGISTER))
        made = false;
    if (!made) {
        // The old object stays, served under its name again.
        delete r;
        nameService(old->service, DNS_REGISTER);
        return RPT_NO_MEMORY;
    }
    r->handle = newHandle();
    *std::find(s.objects.begin(), s.objects.end(), old) = r;
    delete old;
    return r->handle;
}

VT_EXPORT LONG InsertRptObject(LONG, LONG, LONG, LONG)
{
    return 0;
}

VT_EXPORT HDDEDATA CALLBACK SrvrCallback(
    UINT type, UINT, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR, ULONG_PTR)
{
    State& s = state();
    const DWORD instance = s.serverInstance;
    auto yes = [](bool b) { return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(b ? TRUE : FALSE)); };
    switch (type) {
    case XTYP_CONNECT:
        return yes(named(instance, hsz2, kServerService) && named(instance, hsz1, kServerTopic));
    case XTYP_CONNECT_CONFIRM:
        if (!s.slots[0])
            s.slots[0] = conv;
        else
            s.slots[1] = conv;
        return nullptr;
    case XTYP_DISCONNECT:
        if (conv == s.slots[1]) {
            s.slots[1] = nullptr;
        } else if (conv == s.slots[0]) {
            s.slots[0] = s.slots[1];
            s.slots[1] = nullptr;
        }
        if (!s.slots[0])
            generatorGone();
        return nullptr;
    case XTYP_ADVSTART:
    case XTYP_ADVSTOP:
        if (!named(instance, hsz2, kActionItem))
            return yes(false);
        s.advise = type == XTYP_ADVSTART;
        return yes(true);
    case XTYP_ADVREQ:
        if (!named(instance, hsz2, kActionItem))
            return nullptr;
        return textData(instance, s.action, hsz2, CF_TEXT);
    case XTYP_REQUEST: {
        if (!named(instance, hsz1, kServerTopic))
            return nullptr;
        Guard g;
        if (!g.owns() || s.objects.empty())
            return nullptr;
        return textData(instance, listOfServicesLocked(), hsz2, CF_TEXT);
    }
    case XTYP_POKE:
        if (!named(instance, hsz1, kServerTopic) || !data)
            return nullptr;
        return onPoke(hsz2, data);
    default:
        return nullptr;
    }
}

VT_EXPORT HDDEDATA CALLBACK ObjCallback(
    UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    State& s = state();
    const DWORD instance = s.objectInstance;
    switch (type) {
    case XTYP_CONNECT: {
        if (!named(instance, hsz1, kObjectTopic))
            return nullptr;
        Guard g;
        return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(
            g.owns() && !s.objects.empty() && findByServiceLocked(textOf(instance, hsz2)) ? TRUE : FALSE));
    }
    case XTYP_CONNECT_CONFIRM: {
        Guard g;
        if (!g.owns())
            return nullptr;
        if (Record* r = findByServiceLocked(textOf(instance, hsz2))) {
            r->conv = conv;
            KsDdeSetUserHandle(conv, QID_SYNC, static_cast<DWORD_PTR>(r->handle));
        }
        return nullptr;
    }
    case XTYP_DISCONNECT: {
        Guard g;
        if (!g.owns())
            return nullptr;
        if (Record* r = findByConvLocked(conv))
            if (r->conv == conv)
                r->conv = nullptr;
        return nullptr;
    }
    case XTYP_REQUEST:
        return answerItem(conv, hsz2, format);
    default:
        return nullptr;
    }
}
