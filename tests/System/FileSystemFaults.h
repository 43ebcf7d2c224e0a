#pragma once

#include <QStringList>

#include <functional>

// The file-system calls the writer and the readers make, seen from a test: the test program
// defines them, so they pass through here on their way to the C library, also from the libraries
// it loads. A test can act as another process at the moment of a rename or at any step of a
// writer, stand in for a file system that refuses some calls or a disk that fails a read, and
// see the order of renames and syncs.
namespace FileSystemFaults {

// Runs once, just before the next rename or hard link onto a name, with that name.
void beforeRename(std::function<void(const char *target)> hook);

// Runs before every step a writer takes with a file, until it is set to null: "rename <name>",
// "link <name>" (also when the call is then refused) and "sync <name>" for a file reaching the
// disk. Steps taken by the hook itself do not run it again.
void beforeEachStep(std::function<void(const QString &step)> hook);

// Reads of the file now at `path` (whatever name it is read through) give at most `chunk` bytes
// each; before each, `hook` runs with the bytes read so far, and a non-zero answer fails that
// read with that errno. Until reset().
void interceptReads(const QString &path, qint64 chunk, std::function<int(qint64 readSoFar)> hook);

// As NFS and many FUSE file systems: renameat2 with RENAME_NOREPLACE fails with EINVAL.
void refuseNoReplaceRename(bool refuse);
// As file systems without hard links: link and linkat fail with EPERM.
void refuseHardLinks(bool refuse);
// Calls refused since the last reset().
int refusedCalls();

// Records "rename <name>", "link <name>", "sync <name>" and "sync folder <path>" from now on.
void record();
QStringList events();

// Back to plain calls: no hooks, no refusals, no intercepted reads, no record.
void reset();

} // namespace FileSystemFaults
