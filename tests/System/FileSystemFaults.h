#pragma once

#include <QStringList>

#include <functional>

// The file-system calls the writer makes, seen from a test: the test program defines them, so
// they pass through here on their way to the C library, also from the libraries it loads. A
// test can act as another process at the moment of a rename, stand in for a file system that
// refuses some calls, and see the order of renames and folder syncs.
namespace FileSystemFaults {

// Runs once, just before the next rename or hard link onto a name, with that name.
void beforeRename(std::function<void(const char *target)> hook);

// As NFS and many FUSE file systems: renameat2 with RENAME_NOREPLACE fails with EINVAL.
void refuseNoReplaceRename(bool refuse);
// As file systems without hard links: link and linkat fail with EPERM.
void refuseHardLinks(bool refuse);
// Calls refused since the last reset().
int refusedCalls();

// Records "rename <name>", "link <name>" and "sync folder <path>" from now on.
void record();
QStringList events();

// Back to plain calls: no hook, no refusals, no record.
void reset();

} // namespace FileSystemFaults
