#pragma once

#include <QString>

class QIODevice;

// Copies a file so that the target is either the complete new file or left as it was: the data
// goes into a temporary file in the target's folder, which then replaces the target by rename.
class AtomicFileCopy
{
public:
    static bool copy(const QString &sourcePath, const QString &targetPath);
    // Copies everything `source` (open for reading) gives until its end; a read error fails.
    static bool copy(QIODevice &source, const QString &targetPath);
};
