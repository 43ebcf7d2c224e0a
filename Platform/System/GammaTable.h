#pragma once

#include <QVector>
#include <QtGlobal>

// A video-card gamma table: 256 red, then 256 green, then 256 blue entries, 0..65535.
using GammaTable = QVector<quint16>;

namespace GammaTables {
constexpr int kEntriesPerChannel = 256;
constexpr int kEntries = 3 * kEntriesPerChannel;

// The table that leaves every value as it is.
GammaTable identity();

// Resamples one channel of `size` entries (hardware ramp) from a 256-entry channel, and back,
// by linear interpolation over the normalised input.
QVector<quint16> resampleChannel(const quint16 *channel, int fromSize, int toSize);
} // namespace GammaTables
