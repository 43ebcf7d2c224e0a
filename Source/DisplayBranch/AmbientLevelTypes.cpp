/*
 * Maps ambient levels to target luminances by their index in one table of seven values, 80 to 140
 * cd/m2. Conversion back accepts any value within 0.1 of a table entry. The native level has a
 * text but no luminance.
 */
#include "AmbientLevelTypes.h"

#include <cmath>

// Filled on the first getAmbientLevelType call and returned from then on.
QMap<AmbientLevel, QString> AmbientLevelTypes::ambientLevelTypeString;

namespace {
const double LEVEL_LUMINANCE[] = {80.0, 90.0, 100.0, 110.0, 120.0, 130.0, 140.0};
const int LEVEL_COUNT = int(sizeof(LEVEL_LUMINANCE) / sizeof(LEVEL_LUMINANCE[0]));
} // namespace

double AmbientLevelTypes::convertToDouble(AmbientLevel level)
{
    const int index = int(level);
    if (index < 0 || index >= LEVEL_COUNT)
        return -1.0;
    return LEVEL_LUMINANCE[index];
}

AmbientLevel AmbientLevelTypes::convertFromDouble(double luminance)
{
    for (int i = 0; i < LEVEL_COUNT; ++i) {
        // For example, 99.95 differs from 100.0 by 0.05 and gives index 2, while 100.2 matches no
        // entry and gives -1.
        if (std::fabs(luminance - LEVEL_LUMINANCE[i]) < 0.1)
            return AmbientLevel(i);
    }
    return AmbientLevel(-1);
}

QMap<AmbientLevel, QString> AmbientLevelTypes::getAmbientLevelType()
{
    if (ambientLevelTypeString.isEmpty())
        ambientLevelTypeString = buildAmbientLevelTypesStrings();
    return ambientLevelTypeString;
}

QMap<AmbientLevel, QString> AmbientLevelTypes::buildAmbientLevelTypesStrings()
{
    QMap<AmbientLevel, QString> texts;
    for (int i = 0; i < LEVEL_COUNT; ++i)
        texts.insert(AmbientLevel(i), QString::number(LEVEL_LUMINANCE[i]));
    // Native sits outside the table, so it gets a text here while convertToDouble returns -1.0 for
    // it.
    texts.insert(AmbientLevelNative, tr("Native"));
    return texts;
}
