// Calibration matrix tables (XML), and the lookups made from them.
#include "FuzzScratch.h"
#include "MatrixXMLParser.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzScratch::ensureApplication();
    const QString file = FuzzScratch::writeFile(QStringLiteral("matrices.xml"), data, size);
    const QDir scratch(FuzzScratch::folder());
    // Both library paths name files in the scratch folder that this input does not write, so only
    // the queried file supplies tables.
    MatrixXMLParser parser(scratch.filePath(QStringLiteral("local-none.xml")),
        scratch.filePath(QStringLiteral("bundled-none.xml")), nullptr);
    QString error;
    parser.queryMatrices(file, error);
    const QMap<QString, QString> keys = parser.keyMap();
    // Each key is looked up as stored, upper-cased and lower-cased, and an empty key follows the
    // loop.
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        parser.getMatrixCalForDisplayEdid(it.key());
        parser.getMatrixCalForDisplayEdid(it.key().toUpper());
        parser.getMatrixCalForDisplayEdid(it.key().toLower());
    }
    parser.getMatrixCalForDisplayEdid(QString());
    return 0;
}
