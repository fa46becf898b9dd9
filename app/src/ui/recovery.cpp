/*
 * Writes modified images into a fresh, time-stamped folder, where one failed save does not stop
 * the rest. SaveRecoveryDocuments creates the folder chain first, then turns each title into a
 * distinct file name and hands the full path to that document's saveTiff callback. Failures go to
 * standard error and into allSaved; an empty result with allSaved false means that the folder
 * could not be created.
 */
#include "ui/recovery.h"

#include "model/programinfo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <strings.h>
#include <sys/stat.h>

namespace {

// A file name for a document title: no folder separators or control
// characters, no leading dot.
std::string safeFileName(const std::string& title)
{
    std::string s;
    for (char c : title)
        s += (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) ? '_' : c;
    while (!s.empty() && (s[0] == '.' || s[0] == ' '))
        s.erase(0, 1);
    if (s.empty())
        s = "Untitled";
    if (s.size() > 200)
        s.resize(200);
    // The result has an extension in every case, which the caller's split at the last dot relies
    // on: "../scan.jpg" becomes "_scan.jpg.tif".
    const size_t dot = s.find_last_of('.');
    const std::string ext = dot == std::string::npos ? "" : s.substr(dot);
    if (strcasecmp(ext.c_str(), ".tif") != 0 && strcasecmp(ext.c_str(), ".tiff") != 0)
        s += ".tif";
    return s;
}

} // namespace

std::string RecoveryBaseFolder()
{
    // Beside the user's scripts, in the one folder of the user's data.
    return GetUserDataFolder() + "Recovery";
}

std::string SaveRecoveryDocuments(const std::vector<RecoveryDocument>& documents, bool* allSaved)
{
    if (allSaved)
        *allSaved = true;
    if (documents.empty())
        return {};
    const std::string base = RecoveryBaseFolder();
    std::string partial;
    // mkdir makes one level at a time, so the parents are tried from the top; starting at 1 skips
    // the root slash. Results are ignored because existing folders fail too, and a real failure
    // shows at the stamped folder.
    for (size_t pos = base.find('/', 1); pos != std::string::npos; pos = base.find('/', pos + 1)) {
        partial = base.substr(0, pos);
        mkdir(partial.c_str(), 0700);
    }
    mkdir(base.c_str(), 0700);
    char stamp[64];
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &tm);
    std::string folder = base + "/" + stamp;
    // mkdir itself tests whether the name is free: a second run within the same second gets "-2",
    // then "-3". An error other than EEXIST gives up at once.
    for (int n = 2; mkdir(folder.c_str(), 0700) != 0; ++n) {
        if (errno != EEXIST || n > 1000) {
            std::fprintf(
                stderr, "%s: the recovery folder %s cannot be created.\n", GetAppName().c_str(), folder.c_str());
            if (allSaved)
                *allSaved = false;
            return {};
        }
        folder = base + "/" + stamp + "-" + std::to_string(n);
    }
    bool ok = true;
    std::vector<std::string> used;
    for (const RecoveryDocument& doc : documents) {
        std::string name = safeFileName(doc.title);
        const std::string stem = name.substr(0, name.find_last_of('.'));
        const std::string ext = name.substr(name.find_last_of('.'));
        // Case is ignored, so the titles "a" and "A" become "a.tif" and "A (2).tif".
        for (int n = 2; std::find_if(used.begin(), used.end(),
                            [&](const std::string& u) { return strcasecmp(u.c_str(), name.c_str()) == 0; })
             != used.end();
             ++n)
            name = stem + " (" + std::to_string(n) + ")" + ext;
        used.push_back(name);
        const std::string path = folder + "/" + name;
        if (!doc.saveTiff || !doc.saveTiff(path)) {
            ok = false;
            std::fprintf(
                stderr, "%s: %s could not be saved to %s.\n", GetAppName().c_str(), doc.title.c_str(), path.c_str());
        }
    }
    std::fprintf(stderr, ok ? "%s: modified images were saved in %s\n" : "%s: the recovery folder is %s\n",
        GetAppName().c_str(), folder.c_str());
    if (allSaved)
        *allSaved = ok;
    return folder;
}
