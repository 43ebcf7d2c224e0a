/*
 * Builds the table from white point values to their log texts once, when the static is
 * initialised.
 */
#include "WhitePointMapper.h"

#include <QMetaType>

namespace {
QHash<WhitePoint, const char *> buildWhitePointMapper()
{
    // Registers the type under this name as a side effect of building the table.
    qRegisterMetaType<WhitePoint>("WhitePointValues");
    return {{WhitePointNative, "Native"}, {WhitePointD50, "D50 (Graphic Arts)"},
        {WhitePointD55, "D55"}, {WhitePointD65, "D65 (Photo)"}, {WhitePointD75, "D75"}};
}
} // namespace

const QHash<WhitePoint, const char *> WhitePointMapper::whitePointMapper = buildWhitePointMapper();
