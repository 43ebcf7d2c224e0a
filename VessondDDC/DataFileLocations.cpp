#include "DataFileLocations.h"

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
    const char *xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char *home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share";
    return std::string();
}

bool makePrivatePath(const std::string &folder)
{
    // Each level of the path below the data home is ours to make.
    std::string path;
    std::size_t start = 1;
    while (start <= folder.size()) {
        std::size_t slash = folder.find('/', start);
        if (slash == std::string::npos)
            slash = folder.size();
        path = folder.substr(0, slash);
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        start = slash + 1;
    }
    return makePrivateFolder(folder.c_str());
}

} // namespace

bool makePrivateFolder(const char *path)
{
    if (!path || !path[0])
        return false;
    if (::mkdir(path, 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (::lstat(path, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 0077) != 0 && ::chmod(path, 0700) != 0)
        return false;
    return true;
}

int getAppSupportFolder(char *buffer, int size)
{
    const std::string home = dataHome();
    if (home.empty() || !makePrivatePath(home))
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
    if (folder.empty()) {
        folder = "/tmp/Varnex-" + std::to_string(::geteuid()) + "/";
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
    copyOut(std::string(folder) + (fileName ? fileName : ""), buffer, size);
    return buffer;
}

void GetPlatformBaseName(char *buffer, int size)
{
    std::string name;
    const char *home = std::getenv("ProductDataHome");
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
