#pragma once

#include "VnxTypes.h"

#include <QPair>
#include <QString>
#include <QVector>

// The object behind a VnxNameValueMap handle.
struct _VnxNameValueMap
{
    QVector<QPair<QString, QString>> entries;

    // Adds or replaces in place; false for an empty name.
    bool set(const QString &name, const QString &value);
    int indexOf(const QString &name) const;
};
