#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// A fixed type, so that -1 (no level) and other values outside the list are defined.
enum AmbientLevel : int {
    AmbientLevel80 = 0,
    AmbientLevel90 = 1,
    AmbientLevel100 = 2,
    AmbientLevel110 = 3,
    AmbientLevel120 = 4,
    AmbientLevel130 = 5,
    AmbientLevel140 = 6,
    AmbientLevelNative = 7
};

// The target white luminances the settings page offers, in cd/m2, and their texts.
class AmbientLevelTypes : public QObject
{
    Q_OBJECT
public:
    // -1.0 for the native level and for any value outside the list.
    static double convertToDouble(AmbientLevel level);
    // The level within 0.1 cd/m2 of `luminance`; -1 when none is (never the native level).
    static AmbientLevel convertFromDouble(double luminance);
    // Built once, so the native text keeps the language of its first use.
    static QMap<AmbientLevel, QString> getAmbientLevelType();

    static QMap<AmbientLevel, QString> ambientLevelTypeString;

private:
    static QMap<AmbientLevel, QString> buildAmbientLevelTypesStrings();
};
