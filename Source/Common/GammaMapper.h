#pragma once

#include "CommonTypes.h"

#include <QHash>

// Words for the tone curve, as written to the log.
class GammaMapper
{
public:
    static const QHash<eGamma, const char *> gammaMapper;
};
