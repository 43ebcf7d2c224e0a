/*
 * Fills the static gamma-to-text table during static initialisation, and as it does so registers
 * eGamma with Qt's meta-type system.
 */
#include "GammaMapper.h"

#include <QMetaType>

namespace {
QHash<eGamma, const char *> buildGammaMapper()
{
    qRegisterMetaType<eGamma>("GammaValues");
    return {{Gamma18, "1.8"}, {Gamma20, "2.0"}, {Gamma22, "2.2 (Default)"}, {GammaSRGB, "sRGB"}};
}
} // namespace

const QHash<eGamma, const char *> GammaMapper::gammaMapper = buildGammaMapper();
