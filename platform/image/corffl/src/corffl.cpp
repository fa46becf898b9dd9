// CORFFL32: the format modules, loaded by module name, and the atomic write
// around them (temporary file beside the target, renamed over it on a
// clean close).
#include "corffl.h"
#include "corffl_module.h"

#include "vtbase/file.h"
#include "vtbase/safefile.h"
#include "vtimg/exportguard.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <dlfcn.h>
#include <strings.h>
#include <fcntl.h>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The modules this library knows, tried in this order by CorFflModuleFor
// (formats without a signature of their own last).  Flat files, CUT and
// EPS have no signature: their modules are never asked.
constexpr const char* kKnownModules[] = {"pxftif32.dll", "pxfjpg32.dll", "pxfbmp32.dll", "pxfgif32.dll", "pxfpcx32.dll",
    "pxfpct32.dll", "pxfpcd32.dll", "pxftga32.dll"};

struct LoadedModule {
    std::string name; // as the registry names it
    const CorFflModuleApi* api = nullptr;
    CorFflModuleOpenDescribedProc openDescribed = nullptr;
};

struct ModuleCache {
    std::mutex m;
    std::map<std::string, LoadedModule> byStem; // never unloaded: open files may use them
};

ModuleCache& cache()
{
    static ModuleCache* c = new ModuleCache;
    return *c;
}

std::string stemOf(const char* text)
{
    // The registry field is char[16]: never read past it.
    std::string name(text, strnlen(text, 16));
    if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
        name = name.substr(slash + 1);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* ext : {".dll", ".so"}) {
        const size_t n = std::strlen(ext);
        if (name.size() > n && name.compare(name.size() - n, n, ext) == 0)
            name.resize(name.size() - n);
    }
    return name;
}

// The folder this library was loaded from: format modules are installed
// beside it.
std::string ownFolder()
{
    Dl_info info {};
    if (!dladdr(reinterpret_cast<void*>(&ownFolder), &info) || !info.dli_fname)
        return ".";
    const std::string path = info.dli_fname;
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The names of the files in this library's folder, read once, when a
// module or a built-in descriptor is first looked for: the folder holds
// what was installed with the program (and a module once looked for is
// remembered, found or not).
struct FolderNames {
    std::string folder;
    std::vector<std::string> names; // in the folder's order
};

const FolderNames& ownFolderNames()
{
    static const FolderNames* const names = [] {
        auto* n = new FolderNames;
        n->folder = ownFolder();
        if (DIR* dir = opendir(n->folder.c_str())) {
            while (dirent* e = readdir(dir))
                n->names.emplace_back(e->d_name);
            closedir(dir);
        }
        return n;
    }();
    return *names;
}

// The path of the first file of our folder named one of `wanted`, without
// regard to case; empty when there is none.
std::string inOwnFolder(std::initializer_list<std::string> wanted)
{
    const FolderNames& f = ownFolderNames();
    for (const std::string& name : f.names)
        for (const std::string& w : wanted)
            if (strcasecmp(name.c_str(), w.c_str()) == 0)
                return f.folder + "/" + name;
    return {};
}

// Opens the shared object of a module stem from our folder: STEM.so or
// libSTEM.so, without regard to case (the registry names modules in upper
// or lower case).
void* openModule(const std::string& stem)
{
    const std::string found = inOwnFolder({stem + ".so", "lib" + stem + ".so"});
    return found.empty() ? nullptr : dlopen(found.c_str(), RTLD_NOW | RTLD_LOCAL);
}

const CorFflModuleApi* loadModule(const char* moduleText, const char** canonicalName = nullptr,
    CorFflModuleOpenDescribedProc* openDescribed = nullptr)
{
    if (!moduleText || !*moduleText)
        return nullptr;
    const std::string stem = stemOf(moduleText);
    if (stem.empty())
        return nullptr;
    ModuleCache& c = cache();
    std::lock_guard lock(c.m);
    auto it = c.byStem.find(stem);
    if (it == c.byStem.end()) {
        LoadedModule lm;
        lm.name = std::string(moduleText, strnlen(moduleText, 16));
        if (void* h = openModule(stem)) {
            auto entry = reinterpret_cast<CorFflModuleEntryProc>(dlsym(h, CORFFL_MODULE_ENTRY));
            const CorFflModuleApi* api = entry ? entry() : nullptr;
            if (api && api->version == CORFFL_MODULE_VERSION) {
                lm.api = api;
                lm.openDescribed
                    = reinterpret_cast<CorFflModuleOpenDescribedProc>(dlsym(h, CORFFL_MODULE_OPEN_DESCRIBED));
            } else
                dlclose(h);
        }
        it = c.byStem.emplace(stem, std::move(lm)).first;
    }
    if (canonicalName)
        *canonicalName = it->second.name.c_str();
    if (openDescribed)
        *openDescribed = it->second.openDescribed;
    return it->second.api;
}

struct OpenFile {
    const CorFflModuleApi* api = nullptr;
    void* state = nullptr;
    bool writing = false;
    bool failed = false; // a write went wrong: the target must stay as it was
    bool discard = false;
    std::string target;
    vtbase::SafeFile out;                             // the temporary file a write goes to
    int memoryFd = -1;                                // a file read from or written to a stream, held in memory
    const CorFflStreamSource* streamTarget = nullptr; // written into on a clean close
    ~OpenFile()
    {
        if (memoryFd >= 0)
            ::close(memoryFd);
    }
};

OpenFile* stateOf(CorFflFile* file)
{
    return file ? static_cast<OpenFile*>(file->internal) : nullptr;
}

std::string normalise(const char* path)
{
    std::string p(path);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

// A fresh file beside the target, created with the permissions a new file
// gets here (the umask applies) or those of the file it will replace.  An
// existing read-only target is refused before anything is written.
bool createTemp(OpenFile& open, LONG& error)
{
    if (vtbase::isWriteProtected(open.target)) {
        error = CORFFL_ERR_OPEN;
        return false;
    }
    if (const int err = open.out.open(open.target)) {
        error = err == EMFILE || err == ENFILE ? CORFFL_ERR_TOO_MANY_FILES : CORFFL_ERR_OPEN;
        return false;
    }
    return true;
}

// Opens the stream through the source's callbacks, seeks to its start and
// hands the slot to `use`, then closes it.  False when the source lacks
// open, close or seek, the stream cannot be opened or its start found, or
// `use` answers false.
template<class Use> bool withStreamAtStart(const CorFflStreamSource* source, Use&& use)
{
    if (!source || !source->open || !source->close || !source->seek)
        return false;
    const LONG slot = source->open(const_cast<CorFflStreamSource*>(source), 0, 0);
    if (slot < 0)
        return false;
    const bool ok = source->seek(slot, 0, 0) == 0 && use(slot);
    source->close(slot);
    return ok;
}

// The stream's bytes, read through the source's callbacks: up to `limit`
// bytes from the start, handed to `sink` chunk by chunk (it answers false
// to stop).  False when the stream cannot be opened or read, or the sink
// stops.
template<class Sink> bool readSource(const CorFflStreamSource* source, size_t limit, Sink&& sink)
{
    if (!source || !source->read)
        return false;
    return withStreamAtStart(source, [&](LONG slot) {
        char chunk[1 << 16];
        for (size_t done = 0; done < limit;) {
            const LONG want = static_cast<LONG>(std::min(sizeof chunk, limit - done));
            const LONG got = source->read(slot, chunk, want);
            if (got < 0 || got > want)
                return false;
            if (got == 0)
                break;
            if (!sink(chunk, static_cast<size_t>(got)))
                return false;
            done += static_cast<size_t>(got);
        }
        return true;
    });
}

// A stream's file as an anonymous file in memory, which the modules open
// by its /proc path like any file.  -1 with `error` set on failure.
int memoryFileOf(const CorFflStreamSource* source, LONG& error)
{
    // Image files in streams stay below 2 GB, as files this library writes.
    constexpr size_t kLargest = size_t(1) << 31;
    const int fd = ::memfd_create("corffl-stream", MFD_CLOEXEC);
    if (fd < 0) {
        error = errno == EMFILE || errno == ENFILE ? CORFFL_ERR_TOO_MANY_FILES : CORFFL_ERR_NO_MEMORY;
        return -1;
    }
    // The chunks go straight into the memory file.
    size_t size = 0;
    bool written = true;
    const bool read = readSource(source, kLargest + 1, [&](const char* p, size_t n) {
        size += n;
        for (size_t done = 0; done < n;) {
            const ssize_t w = ::write(fd, p + done, n - done);
            if (w <= 0)
                return written = false;
            done += size_t(w);
        }
        return true;
    });
    if (!read || size > kLargest) {
        ::close(fd);
        error = !written ? CORFFL_ERR_NO_MEMORY : !read ? CORFFL_ERR_READ : CORFFL_ERR_BAD_SIZE;
        return -1;
    }
    return fd;
}

// Copies the memory file into the stream from its start through the
// source's callbacks.
bool writeSource(const CorFflStreamSource* source, int fd)
{
    if (!source || !source->write)
        return false;
    return withStreamAtStart(source, [&](LONG slot) {
        char chunk[1 << 16];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            if (source->write(slot, chunk, static_cast<LONG>(n)) != n)
                return false;
            at += n;
        }
    });
}

} // namespace

namespace {

// The descriptor file of a flat format: a full path as it stands; a bare
// name beside the image file, else in this library's folder, where the
// built-in descriptors are installed.
std::string findDescriptor(const std::string& descriptor, const std::string& imagePath)
{
    const std::string d = normalise(descriptor.c_str());
    struct stat st { };
    auto isFile = [&](const std::string& p) { return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode); };
    if (d.find('/') != std::string::npos)
        return isFile(d) ? d : std::string();
    const size_t slash = imagePath.find_last_of('/');
    const std::string beside = (slash == std::string::npos ? std::string() : imagePath.substr(0, slash + 1)) + d;
    if (isFile(beside))
        return beside;
    // Names are compared without regard to case ("PXFFLAT.DES").
    const std::string found = inOwnFolder({d});
    return !found.empty() && isFile(found) ? found : std::string();
}

LONG openFile(CorFflFile* file, LPCSTR path, LONG mode, LPCSTR descriptor)
{
    // With a stream mode "path" is a CorFflStreamSource, whose first byte
    // says nothing: only a file name may not be empty.
    const bool stream = mode == CORFFL_STREAM_READ || mode == CORFFL_STREAM_WRITE;
    if (!file || !path || (!stream && !*path))
        return CORFFL_ERR_PARAMETER;
    if (file->internal)
        return CORFFL_ERR_PARAMETER; // still open: close it first
    if (mode != CORFFL_READ && mode != CORFFL_WRITE && mode != CORFFL_STREAM_READ && mode != CORFFL_STREAM_WRITE)
        return CORFFL_ERR_PARAMETER;
    CorFflModuleOpenDescribedProc openDescribed = nullptr;
    const CorFflModuleApi* api = loadModule(file->module, nullptr, &openDescribed);
    if (!api)
        return CORFFL_ERR_NO_MODULE;

    auto open = std::make_unique<OpenFile>();
    open->api = api;
    open->writing = mode == CORFFL_WRITE || mode == CORFFL_STREAM_WRITE;
    if (mode == CORFFL_STREAM_WRITE) {
        // The module writes a file in memory; a clean close copies it into
        // the stream, so a failed write leaves the stream as it was.
        const auto* source = reinterpret_cast<const CorFflStreamSource*>(path);
        if (!source->open || !source->close || !source->write || !source->seek)
            return CORFFL_ERR_PARAMETER;
        open->memoryFd = ::memfd_create("corffl-stream", MFD_CLOEXEC);
        if (open->memoryFd < 0)
            return errno == EMFILE || errno == ENFILE ? CORFFL_ERR_TOO_MANY_FILES : CORFFL_ERR_NO_MEMORY;
        open->streamTarget = source;
        open->target = "/proc/self/fd/" + std::to_string(open->memoryFd);
        mode = CORFFL_WRITE;
    } else if (mode == CORFFL_STREAM_READ) {
        // "path" is the stream source.
        LONG error = 0;
        open->memoryFd = memoryFileOf(reinterpret_cast<const CorFflStreamSource*>(path), error);
        if (open->memoryFd < 0)
            return error;
        open->target = "/proc/self/fd/" + std::to_string(open->memoryFd);
        mode = CORFFL_READ;
    } else {
        open->target = normalise(path);
    }
    std::string modulePath = open->target;
    if (open->writing && !open->streamTarget) {
        LONG error = 0;
        if (!createTemp(*open, error))
            return error;
        modulePath = open->out.temporaryPath();
    } else {
        struct stat st { };
        if (::stat(modulePath.c_str(), &st) != 0)
            return errno == ENOENT || errno == ENOTDIR ? CORFFL_ERR_NOT_FOUND : CORFFL_ERR_OPEN;
        // Only a regular file is an image file: a folder, a device (endless)
        // or a pipe (which a module's open would wait on) is refused.
        if (!S_ISREG(st.st_mode))
            return CORFFL_ERR_OPEN;
    }
    std::string described;
    if (descriptor) {
        described = findDescriptor(descriptor, open->target);
        if (described.empty())
            return CORFFL_ERR_NO_DESCRIPTOR;
    }
    LONG rc = CORFFL_ERR_OPEN;
    try {
        if (descriptor && openDescribed)
            rc = openDescribed(file, modulePath.c_str(), mode, described.c_str(), &open->state);
        else
            rc = api->open(file, modulePath.c_str(), mode, &open->state);
    } catch (...) {
        rc = CORFFL_ERR_NO_MEMORY;
    }
    if (rc != 0) {
        open->out.abandon();
        return rc;
    }
    file->internal = open.release();
    return 0;
}

} // namespace

VT_EXPORT LONG CorFflOpen(CorFflFile* file, LPCSTR path, LONG mode)
try {
    return openFile(file, path, mode, nullptr);
}
VT_EXPORT_GUARD(CORFFL_ERR_NO_MEMORY)

VT_EXPORT LONG CorFflOpenEx(CorFflFile* file, LPCSTR path, LONG mode, LPCSTR descriptor)
try {
    if (!descriptor || !*descriptor)
        return CORFFL_ERR_NO_DESCRIPTOR;
    return openFile(file, path, mode, descriptor);
}
VT_EXPORT_GUARD(CORFFL_ERR_NO_MEMORY)

VT_EXPORT LONG CorFflClose(CorFflFile* file)
try {
    OpenFile* open = stateOf(file);
    if (!open)
        return CORFFL_ERR_PARAMETER;
    file->internal = nullptr;
    std::unique_ptr<OpenFile> owned(open);
    const bool discard = open->failed || open->discard;
    LONG rc = open->api->close(open->state, discard ? 1 : 0);
    if (!open->writing)
        return rc;
    if (discard || rc != 0) {
        open->out.abandon();
        return discard && rc == 0 ? CORFFL_OK : (rc ? rc : CORFFL_ERR_CLOSE);
    }
    if (open->streamTarget)
        return writeSource(open->streamTarget, open->memoryFd) ? 0 : CORFFL_ERR_WRITE;
    // The target may have been made read-only while the file was written.
    if (vtbase::isWriteProtected(open->target))
        return CORFFL_ERR_OPEN;
    if (open->out.commit() != 0)
        return CORFFL_ERR_CLOSE;
    return 0;
}
VT_EXPORT_GUARD(CORFFL_ERR_NO_MEMORY)

VT_EXPORT LONG CorFflReadRows(CorFflFile* file, void* buffer, LONG rows)
try {
    OpenFile* open = stateOf(file);
    if (!open || open->writing || !buffer || rows <= 0)
        return CORFFL_ERR_PARAMETER;
    return open->api->readRows(open->state, file, buffer, rows);
}
VT_EXPORT_GUARD(CORFFL_ERR_NO_MEMORY)

VT_EXPORT LONG CorFflWriteRows(CorFflFile* file, const void* buffer, LONG rows)
try {
    OpenFile* open = stateOf(file);
    if (!open || !open->writing || !buffer || rows <= 0)
        return CORFFL_ERR_PARAMETER;
    if (open->failed)
        return CORFFL_ERR_WRITE;
    LONG rc = CORFFL_ERR_NO_MEMORY;
    try {
        rc = open->api->writeRows(open->state, file, buffer, rows);
    } catch (...) {
    }
    if (rc != 0)
        open->failed = true;
    return rc;
}
VT_EXPORT_GUARD(CORFFL_ERR_NO_MEMORY)

VT_EXPORT LONG CorFflSeekRow(CorFflFile* file, LONG row)
try {
    OpenFile* open = stateOf(file);
    if (!open || row < 0)
        return CORFFL_ERR_PARAMETER;
    return open->api->seekRow(open->state, file, row);
}
VT_EXPORT_GUARD(CORFFL_ERR_NO_MEMORY)

VT_EXPORT LONG CorFflControl(CorFflFile* file, LONG code, LONG index, LONG parameter, void* data)
try {
    OpenFile* open = stateOf(file);
    if (!open)
        return CORFFL_ERR_PARAMETER;
    if (code == CORFFL_CTL_DISCARD) {
        open->discard = true;
        return 0;
    }
    LONG rc = CORFFL_ERR_NO_MEMORY;
    try {
        rc = open->api->control(open->state, file, code, index, parameter, data);
    } catch (...) {
    }
    // A failed page switch leaves a broken file behind it.
    if (open->writing && code == CORFFL_CTL_SELECT_IMAGE && rc != 0)
        open->failed = true;
    return rc;
}
VT_EXPORT_GUARD(CORFFL_ERR_NO_MEMORY)

namespace {

// What every file's open needs the first time and the module does not load
// with it: file dates are local times, the zone read once for them all.
void prepareFirstOpen()
{
    tzset();
}

} // namespace

VT_EXPORT void CorFflLoadModuleAhead(LPCSTR moduleName)
{
    if (!moduleName || !*moduleName)
        return;
    try {
        // The module table is never freed, so the thread may still be
        // loading when the program ends.
        std::thread([name = std::string(moduleName, strnlen(moduleName, 64))] {
            loadModule(name.c_str());
            prepareFirstOpen();
        }).detach();
    } catch (...) {
        // No thread: the module loads when a file first needs it.
    }
}

VT_EXPORT LPCSTR CorFflModuleFor(const void* source, LONG kind)
try {
    if (!source || (kind != 0 && kind != 1))
        return nullptr;
    // Enough for the signatures that follow a fixed preamble: PICT's after
    // its 512-byte header, PhotoCD's at 2048.
    unsigned char head[2560] = {};
    size_t got = 0;
    if (kind == 0) {
        size_t filled = 0;
        if (readSource(static_cast<const CorFflStreamSource*>(source), sizeof head, [&](const char* p, size_t n) {
                std::memcpy(head + filled, p, n);
                filled += n;
                return true;
            }))
            got = filled;
    } else {
        const std::string path = normalise(static_cast<const char*>(source));
        // Only a regular file has a format: a pipe is not waited on.
        int fd = -1;
        if (vtbase::openRegularFile(path, UINT64_MAX, fd) == 0) {
            for (ssize_t n = 0; got < sizeof head; got += static_cast<size_t>(n)) {
                n = ::read(fd, head + got, sizeof head - got);
                if (n < 0 && errno == EINTR)
                    n = 0;
                else if (n <= 0)
                    break;
            }
            ::close(fd);
        }
    }
    if (got == 0)
        return nullptr;
    for (const char* name : kKnownModules) {
        const char* canonical = nullptr;
        const CorFflModuleApi* api = loadModule(name, &canonical);
        if (api && api->probe && api->probe(head, got))
            return canonical;
    }
    return nullptr;
}
VT_EXPORT_GUARD(nullptr)
