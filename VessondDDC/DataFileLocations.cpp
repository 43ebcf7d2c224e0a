/*
 * Works out the library's folders and file paths on a POSIX system and copies each into a caller's
 * buffer through copyOut, which fills the buffer whole or leaves it empty. The folders build on
 * one another: the data home from the environment is checked and made level by level, and Varnex
 * goes under it or under the temporary folder. Tintoro/DDC goes under Varnex, and the diagnostic
 * file paths come from Varnex once per process. The monitor definition folder is read from
 * environment variables instead.
 */
#include "DataFileLocations.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool copyOut(const std::string &text, char *buffer, int size)
{
    // On overflow the buffer is emptied, so a caller never sees a cut-off path; e.g. a 4-byte text
    // needs a size of 5.
    if (!buffer || size <= 0)
        return false;
    if (text.size() + 1 > static_cast<std::size_t>(size)) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

std::string dataHome()
{
    // Only absolute values count; a relative or empty one falls through to the next choice, and
    // with neither, an empty text tells the caller there is no data home.
    const char *xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char *home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share";
    return std::string();
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool ownFolder(const struct stat &st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// The data home is the user's folder, not ours: levels missing on the way are made private,
// existing ones are left as they are. It may be a link (dotfile managers make one) when both the
// link and the folder it leads to belong to the user.
bool usableDataHome(const std::string &home)
{
    const std::string folder = withoutTrailingSlashes(home);
    std::size_t start = 1;
    // Walks each prefix in turn, "/a", "/a/b" and so on, starting after the root's slash.
    while (start <= folder.size()) {
        std::size_t slash = folder.find('/', start);
        if (slash == std::string::npos)
            slash = folder.size();
        const std::string level = folder.substr(0, slash);
        struct stat st;
        // lstat, not stat, so an existing level is passed as it is, even a link; EEXIST covers a
        // level made meanwhile.
        if (::lstat(level.c_str(), &st) != 0 && ::mkdir(level.c_str(), 0700) != 0
            && errno != EEXIST)
            return false;
        start = slash + 1;
    }
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0)
        return false;
    // A link passes only when the user owns it; stat then puts the folder it leads to into st, and
    // that folder must be the user's too.
    if (S_ISLNK(st.st_mode)) {
        if (st.st_uid != ::geteuid() || ::stat(folder.c_str(), &st) != 0)
            return false;
    }
    return ownFolder(st);
}

} // namespace

std::string CleanFileNamePart(const char *text)
{
    std::string clean;
    for (const char *p = text; p && *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // E.g. "a/b:c" becomes "a_b_c"; the result is cut to 200 bytes.
        clean += (std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '.') ? *p : '_';
    }
    if (!clean.empty() && clean[0] == '.')
        clean[0] = '_';
    return clean.substr(0, 200);
}

bool makePrivateFolder(const char *path)
{
    if (!path || !path[0])
        return false;
    // lstat on "folder/" would follow a link planted as "folder".
    const std::string folder = withoutTrailingSlashes(path);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !ownFolder(st))
        return false;
    // Only set group or other bits call chmod; an owned folder already at 0700 is left alone.
    if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return false;
    return true;
}

int getAppSupportFolder(char *buffer, int size)
{
    const std::string home = dataHome();
    if (home.empty() || !usableDataHome(home))
        return 0;
    return copyOut(home + "/", buffer, size) ? 1 : 0;
}

int getVarnexFolder(char *buffer, int size)
{
    char base[kDdcPathSize];
    std::string folder;
    if (getAppSupportFolder(base, sizeof base)) {
        folder = std::string(base) + "Varnex/";
        if (!makePrivateFolder(folder.c_str()))
            folder.clear();
    }
    // Also reached when the data home exists but Varnex under it could not be made private; the
    // euid in the name keeps each user's folder apart.
    if (folder.empty()) {
        const char *temporary = std::getenv("TMPDIR");
        folder = (temporary && temporary[0] == '/' ? withoutTrailingSlashes(temporary) : "/tmp")
            + "/Varnex-" + std::to_string(::geteuid()) + "/";
        if (!makePrivateFolder(folder.c_str()))
            return 0;
    }
    return copyOut(folder, buffer, size) ? 1 : 0;
}

int getDiagnosticsFilePath(char *buffer, int size, const char *fileName)
{
    char folder[kDdcPathSize];
    if (!getVarnexFolder(folder, sizeof folder))
        return 0;
    return copyOut(std::string(folder) + (fileName ? fileName : ""), buffer, size) ? 1 : 0;
}

char *getTintoroDataFolder(char *buffer, int size)
{
    char varnex[kDdcPathSize];
    std::string folder;
    if (getVarnexFolder(varnex, sizeof varnex)) {
        folder = varnex;
        for (const char *leaf : {"Tintoro/", "DDC/"}) {
            folder += leaf;
            // If either level fails, the data folder falls back to the Varnex folder itself; with
            // no Varnex folder the buffer is left empty.
            if (!makePrivateFolder(folder.c_str())) {
                folder = varnex;
                break;
            }
        }
    }
    copyOut(folder, buffer, size);
    return buffer;
}

char *getTintoroFilePath(char *buffer, int size, const char *fileName)
{
    char folder[kDdcPathSize];
    getTintoroDataFolder(folder, sizeof folder);
    // Without a data folder there is no path: never the bare name, in the current folder.
    copyOut(
        folder[0] ? std::string(folder) + (fileName ? fileName : "") : std::string(), buffer, size);
    return buffer;
}

void GetPlatformBaseName(char *buffer, int size)
{
    std::string name;
    const char *home = std::getenv("ProductDataHome");
    // Each variable names another variable whose value is used: ProductDataHome=X with X=/opt/p
    // gives "/opt/p"; without it the name starts with "/".
    const char *homeValue = home ? std::getenv(home) : nullptr;
    if (homeValue)
        name = homeValue;
    else
        name += "/";
    if (const char *leaf = std::getenv("ProductDataLeaf")) {
        const char *leafValue = std::getenv(leaf);
        name += leafValue ? leafValue : "";
        name += "/";
    }
    copyOut(name, buffer, size);
}

void GetBaseName(char *buffer, int size)
{
    GetPlatformBaseName(buffer, size);
    // Cuts at the last '/' or '\\', so "/mon/" becomes "/mon" and "/" becomes empty.
    char *last = nullptr;
    for (char *p = buffer; *p; ++p) {
        if (*p == '/' || *p == '\\')
            last = p;
    }
    if (last)
        *last = '\0';
}

void GetMonitorProfilePath(char *buffer, int size)
{
    GetBaseName(buffer, size);
    // The string is built before copyOut writes, so one buffer can be both source and destination.
    copyOut(std::string(buffer) + "/", buffer, size);
}

const char *QvDiagnosticsFile()
{
    // Never destroyed: the library's global state still logs while the process ends.
    static const std::string *const path = [] {
        char buffer[kDdcPathSize];
        return new std::string(
            getDiagnosticsFilePath(buffer, sizeof buffer, "QvDiagnostics.txt") ? buffer : "");
    }();
    return path->c_str();
}

const char *MonDiagnosticsFile()
{
    static const std::string *const path = [] {
        char buffer[kDdcPathSize];
        return new std::string(
            getDiagnosticsFilePath(buffer, sizeof buffer, "MonDiagnostics.txt") ? buffer : "");
    }();
    return path->c_str();
}
