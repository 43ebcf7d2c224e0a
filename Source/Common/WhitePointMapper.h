#pragma once

#include "CommonTypes.h"

#include <QHash>

// Words for the white point, as written to the log; Yxy and XYZ have none.
class WhitePointMapper
{
public:
    static const QHash<WhitePoint, const char *> whitePointMapper;
};
