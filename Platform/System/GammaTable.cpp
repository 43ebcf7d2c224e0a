/*
 * Builds the identity gamma table and resamples one channel between sizes by linear interpolation,
 * rounding each value and clamping it to 0..65535.
 */
#include "GammaTable.h"

#include <cmath>

namespace GammaTables {

GammaTable identity()
{
    GammaTable table(kEntries);
    for (int i = 0; i < kEntries; ++i)
        table[i] = quint16((i % kEntriesPerChannel) * 257);
    return table;
}

QVector<quint16> resampleChannel(const quint16 *channel, int fromSize, int toSize)
{
    if (!channel || fromSize < 1 || toSize < 1)
        return {};
    QVector<quint16> out(toSize);
    // One entry cannot be interpolated, so the output is filled with channel[0].
    if (fromSize == 1 || toSize == 1) {
        out.fill(channel[0]);
        return out;
    }
    // Both ends map onto each other exactly; between them the curve is linear.
    for (int j = 0; j < toSize; ++j) {
        const double x = double(j) * (fromSize - 1) / (toSize - 1);
        // Keeps i + 1 in range at the last sample: from 256 to 1024, j = 1023 gives x = 255, i =
        // 254, t = 1, so out[1023] = channel[255].
        const int i = qMin(int(x), fromSize - 2);
        const double t = x - i;
        const double v = channel[i] + t * (double(channel[i + 1]) - channel[i]);
        out[j] = quint16(qBound(0.0, std::floor(v + 0.5), 65535.0));
    }
    return out;
}

} // namespace GammaTables
