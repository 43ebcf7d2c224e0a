#pragma once

#include <string>

// Where the DDC library keeps and finds its files. Every function fills a caller's buffer with
// a zero-terminated path and never writes past `size` bytes.
//
// The library's folders are private to the user: "<data home>/Varnex/" holds the diagnostic
// files and "<data home>/Varnex/Tintoro/DDC/" the descriptor files and the logs of discovery
// and pre-calibration, where <data home> is $XDG_DATA_HOME or ~/.local/share.

// Makes `path` (one of the library's own folders) a folder only its owner can enter, or checks
// that it is one already (a folder of ours, not a link, with or without a trailing "/"). Other
// users can then neither read the logs nor plant files in them.
bool makePrivateFolder(const char *path);

// A text made safe to stand in a file name: no path separators, nothing unprintable, no
// leading dot.
std::string CleanFileNamePart(const char *text);

// The user's application-data folder followed by "/": 1, or 0 when it cannot be had, is not the
// user's (a link to it must be the user's too) or does not fit into `size` bytes.
int getAppSupportFolder(char *buffer, int size);

// "<data home>/Varnex/", made private; when there is no data home, a private folder of this user
// under the temporary folder ($TMPDIR or /tmp). 1 on success, 0 when neither can be had.
int getVarnexFolder(char *buffer, int size);
// The path of the diagnostic file `fileName` in the Varnex folder.
int getDiagnosticsFilePath(char *buffer, int size, const char *fileName);

// The library's data folder, ending in "/".
char *getTintoroDataFolder(char *buffer, int size);
// The data folder followed by `fileName`; empty when there is no data folder.
char *getTintoroFilePath(char *buffer, int size, const char *fileName);

// The folder of monitor definition files, from the variables "ProductDataHome" and
// "ProductDataLeaf".
void GetPlatformBaseName(char *buffer, int size);
void GetBaseName(char *buffer, int size);
void GetMonitorProfilePath(char *buffer, int size);

// The size every caller gives the path buffers above.
enum { kDdcPathSize = 2048 };

// The diagnostic files of the library, in the Varnex folder. Worked out once per process.
const char *QvDiagnosticsFile(); // "QvDiagnostics.txt"
const char *MonDiagnosticsFile(); // "MonDiagnostics.txt"
