/*
 * Builds a calloc'd array of colour objects from a flat list of values, cutting the list into runs
 * of `coordinates` values per colour.
 */
#include "ChartArray.h"

#include "StatusOut.h"
#include "VnxColor.h"
#include "VnxColorObject.h"

#include <cstdlib>

namespace ChartArray {

VnxColor **make(const std::vector<double> &values, int coordinates, VnxColorSpace space, int *count,
    int *status)
{
    if (count)
        *count = 0;
    // Leftover values are dropped: 7 values with 3 coordinates give 2 colours.
    const int colours = coordinates > 0 ? int(values.size()) / coordinates : 0;
    auto **array
        = static_cast<VnxColor **>(std::calloc(size_t(colours ? colours : 1), sizeof(VnxColor *)));
    if (!array) {
        setStatus(status, kVnxErrMemory);
        return nullptr;
    }
    for (int i = 0; i < colours; ++i) {
        array[i]
            = VnxColorObject::make(values.data() + size_t(i) * coordinates, coordinates, space);
        if (!array[i]) {
            // The i colours made so far are handed to VnxReleaseChart together with the array.
            VnxReleaseChart(array, i);
            setStatus(status, kVnxErrParam);
            return nullptr;
        }
    }
    if (count)
        *count = colours;
    setStatus(status, kVnxNoErr);
    return array;
}

} // namespace ChartArray
