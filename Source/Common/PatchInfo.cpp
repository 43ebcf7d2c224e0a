/*
 * Builds patches and registers PatchInfo and QList<PatchInfo> with Qt's type system on every
 * construction. This lets patches travel through queued signals without separate setup.
 */
#include "PatchInfo.h"

PatchInfo::PatchInfo()
{
    registerMetaType();
}

PatchInfo::PatchInfo(const QColor &color)
    : color(color)
{
    registerMetaType();
}

void PatchInfo::registerMetaType()
{
    // Looked up by name first, so repeated constructions register each type only once.
    if (QMetaType::type("PatchInfo") == QMetaType::UnknownType)
        qRegisterMetaType<PatchInfo>("PatchInfo");
    if (QMetaType::type("QList<PatchInfo>") == QMetaType::UnknownType)
        qRegisterMetaType<QList<PatchInfo>>("QList<PatchInfo>");
}

void PatchInfo::setMeasuredColor(const PatchMeasurementData &reading)
{
    for (int i = 0; i < 3; ++i) {
        measurement.lab[i] = reading.lab[i];
        measurement.xyz[i] = reading.xyz[i];
        measurement.yxy[i] = reading.yxy[i];
    }
    measurement.spectral = reading.spectral;
}
