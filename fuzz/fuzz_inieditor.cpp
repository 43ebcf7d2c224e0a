// The settings setter's line editor: another application's INI file in UTF-8 or UTF-16, read,
// edited in one section and written back. Lines the edit does not touch must come back as they
// were read.
#include "FuzzScratch.h"
#include "IniLineEditor.h"

#include <QStringList>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzScratch::ensureApplication();
    const QString path = FuzzScratch::writeFile(QStringLiteral("Color.ini"), data, size);
    if (path.isEmpty())
        return 0;
    for (IniLineEditor::Encoding assumed :
        {IniLineEditor::Encoding::Utf16LE, IniLineEditor::Encoding::Utf8}) {
        IniLineEditor ini;
        if (!ini.read(path, assumed))
            continue;
        const QStringList before = ini.lines();
        ini.value(QStringLiteral("CMStyleDefault"), QStringLiteral("RenderingIntent"));
        ini.setValue(QStringLiteral("CMStyleDefault"), QStringLiteral("CompPrnProfileFileName"),
            QStringLiteral("/tmp/a b;c.icc"));
        const QString copy = path + QStringLiteral(".out");
        if (!ini.write(copy, QStringLiteral("\r\n")))
            continue;
        IniLineEditor again;
        if (!again.read(copy, assumed))
            abort();
        // One line was replaced or added, or a section with it: every other line is kept.
        int kept = 0;
        for (const QString &line : before)
            kept += again.lines().contains(line) ? 1 : 0;
        if (kept < before.size() - 1 || again.lines().size() < before.size())
            abort();
    }
    return 0;
}
