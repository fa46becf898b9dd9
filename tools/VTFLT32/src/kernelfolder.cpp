// The kernel folders and kernel files by name.
//
// Kernels live in "CONVOK/" and "MORPHOK/" of the folder that holds the
// user's INI file, so that the user can edit, add and delete them; the
// program ships its built-in kernels in the same two folders beside the
// program, which an installation keeps read-only and the program never
// writes.  The first time a filter asks for a kernel folder that the user
// does not have, it is made and the shipped kernels are copied into it;
// a kernel that a filter looks up by name is still taken from the shipped
// folder when the user's folder no longer holds it.
#include "kernelfolder.h"
#include "kspfx/host.h"

#include "vtbase/file.h"
#include "vtproto/apprequest.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace flt {

namespace {

bool isFolder(const std::string& path)
{
    struct stat st { };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The text a path request answers, cut after its last separator.
std::string requestFolder(HWND app, UINT code)
{
    char buffer[REQ_TEXT_BUFFER_SIZE + 1] = {};
    pfx::Request(app, code, reinterpret_cast<LPARAM>(buffer));
    buffer[REQ_TEXT_BUFFER_SIZE] = '\0';
    std::string text = NativePath(buffer);
    const size_t cut = text.find_last_of('/');
    return cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
}

const char* subFolder(int filterId)
{
    return IsMorphologyKernelFilter(filterId) ? "MORPHOK/" : "CONVOK/";
}

} // namespace

bool IsMorphologyKernelFilter(int filterId)
{
    switch (filterId) {
    case kErode:
    case kDilate:
    case kOpen:
    case kClose:
    case kThin:
    case kWatershed:
    case kFlatten:
    case kExtractBkgnd:
    case kPrune:
    case kUserMorph:
    case kBranchEnd:
        return true;
    default:
        return false;
    }
}

std::string NativePath(const std::string& path)
{
    std::string out = path;
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::string ShippedKernelFolder(const FilterToolState& state, int filterId)
{
    const std::string program = requestFolder(state.app, REQ_GET_PROGRAM_PATH);
    return program.empty() ? std::string() : program + subFolder(filterId);
}

// Makes the user's kernel folder with the shipped kernels in it, once:
// files of the user's are never replaced.  A folder that cannot be made
// leaves the user without one (the lookups fall back to the shipped
// kernels and saving says why it failed).
static void seedUserFolder(const std::string& user, const std::string& shipped)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::create_directories(user, error) || error)
        return;
    if (shipped.empty() || !isFolder(shipped))
        return;
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped, error)) {
        std::error_code fileError;
        if (!entry.is_regular_file(fileError))
            continue;
        fs::copy_file(
            entry.path(), fs::path(user) / entry.path().filename(), fs::copy_options::skip_existing, fileError);
    }
}

std::string KernelFolder(const FilterToolState& state, int filterId)
{
    const std::string ini = requestFolder(state.app, REQ_GET_PROFILE_PATH);
    const std::string shipped = ShippedKernelFolder(state, filterId);
    if (ini.empty())
        return shipped;
    const std::string user = ini + subFolder(filterId);
    if (!isFolder(user))
        seedUserFolder(user, shipped);
    return user;
}

OpxFltKernel* LoadKernelFromFolders(
    const std::string& name, const std::string* folders, int count, std::string* path, LONG* problem)
{
    LONG first = OPXFLT_KERNEL_NOT_OPENED;
    if (problem)
        *problem = first;
    if (name.empty())
        return nullptr;
    for (int i = 0; i < count; ++i) {
        if (folders[i].empty())
            continue;
        const std::string file = NativePath(folders[i] + name);
        if (!vtbase::fileExists(file))
            continue;
        LONG why = OPXFLT_KERNEL_OK;
        if (OpxFltKernel* kernel = OpxFltLoadKernelEx(file.c_str(), &why)) {
            if (path)
                *path = file;
            if (problem)
                *problem = OPXFLT_KERNEL_OK;
            return kernel;
        }
        if (first == OPXFLT_KERNEL_NOT_OPENED)
            first = why;
    }
    if (problem)
        *problem = first;
    return nullptr;
}

} // namespace flt
