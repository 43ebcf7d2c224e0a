#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

// The simulated displays the profile benchmark measures: plain power-law and sRGB panels,
// panels whose tone curves are tables outside that family, and panels whose channels do not
// add up.
struct BenchDisplay
{
    QString key;
    QString title;
    bool additive;
    QJsonObject panel;
};

QVector<BenchDisplay> benchDisplays();
