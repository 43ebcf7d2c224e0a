/*
 * Reads and writes each display's XRandR CRTC gamma ramp. A display ID indexes the XRandR monitor
 * list to find its CRTC and ramp size, and ramps are resampled to or from the 768-entry GammaTable
 * with GammaTables::resampleChannel. Each call opens its own X connection.
 */
#include "LinuxGammaTables.h"

#include "X11Connection.h"
#include "XrandrMonitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// The CRTC of the display and its ramp size, or 0 when it has no ramp we can reach.
RRCrtc crtcOf(const X11Connection &connection, int displayId, int &rampSize)
{
    // The monitor list is read fresh each time; the ID is the position in it, as in
    // LinuxDisplayList.
    QList<XrandrMonitors::Monitor> monitors;
    if (!XrandrMonitors::read(connection, monitors) || displayId < 0 || displayId >= monitors.size()
        || !monitors.at(displayId).crtc) {
        qWarning("Gamma table: display %d has no XRandR CRTC", displayId);
        return 0;
    }
    const RRCrtc crtc = monitors.at(displayId).crtc;
    rampSize = XRRGetCrtcGammaSize(connection.display(), crtc);
    // A ramp shorter than 2 entries cannot carry a curve, and 0 means the CRTC has no gamma
    // support.
    if (rampSize < 2) {
        qWarning("Gamma table: the CRTC of display %d has no gamma ramp", displayId);
        return 0;
    }
    return crtc;
}

} // namespace

bool LinuxGammaTables::gammaTable(int displayId, GammaTable &table) const
{
    X11Connection connection;
    int size = 0;
    const RRCrtc crtc = crtcOf(connection, displayId, size);
    if (!crtc)
        return false;
    XRRCrtcGamma *gamma = XRRGetCrtcGamma(connection.display(), crtc);
    if (!gamma)
        return false;
    // Red, green, blue, matching the order of channels in GammaTable.
    const quint16 *ramps[3] = {gamma->red, gamma->green, gamma->blue};
    GammaTable result;
    result.reserve(GammaTables::kEntries);
    // Example: a 1024-entry ramp gives 256 entries per channel, 768 in all.
    for (const quint16 *ramp : ramps)
        result += GammaTables::resampleChannel(ramp, gamma->size, GammaTables::kEntriesPerChannel);
    XRRFreeGamma(gamma);
    table = result;
    return true;
}

bool LinuxGammaTables::setGammaTable(int displayId, const GammaTable &table)
{
    // Rejected before any X connection is opened.
    if (table.size() != GammaTables::kEntries) {
        qWarning("Gamma table: %d entries instead of %d", int(table.size()), GammaTables::kEntries);
        return false;
    }
    X11Connection connection;
    int size = 0;
    const RRCrtc crtc = crtcOf(connection, displayId, size);
    if (!crtc)
        return false;
    // A ramp of the CRTC's own size, allocated by Xrandr and freed after it is sent.
    XRRCrtcGamma *gamma = XRRAllocGamma(size);
    if (!gamma)
        return false;
    unsigned short *ramps[3] = {gamma->red, gamma->green, gamma->blue};
    for (int channel = 0; channel < 3; ++channel) {
        // Example: a 4096-entry CRTC gets each 256-entry channel stretched to 4096.
        const QVector<quint16> ramp = GammaTables::resampleChannel(
            table.constData() + channel * GammaTables::kEntriesPerChannel,
            GammaTables::kEntriesPerChannel, size);
        std::copy(ramp.cbegin(), ramp.cend(), ramps[channel]);
    }
    XRRSetCrtcGamma(connection.display(), crtc, gamma);
    XRRFreeGamma(gamma);
    // The result comes from syncing the connection after the request is queued.
    return connection.sync();
}
