/*
 * Lists the X server's active outputs with their place on the desktop and their monitor's E-EDID,
 * through a connection of its own to $DISPLAY that is closed before returning. Each output's info,
 * CRTC info and property data are freed in the same pass that fetched them, and the screen
 * resources after the loop.
 */
#include "XrandrOutputs.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// Asks for at most 256 32-bit units of the property (up to 1024 bytes) and keeps them only when
// the call succeeds with 8-bit data; any other outcome gives an empty vector, which callers take
// as a display without an E-EDID.
std::vector<uint8_t> outputEdid(Display *display, RROutput output, Atom edidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    std::vector<uint8_t> edid;
    if (XRRGetOutputProperty(display, output, edidAtom, 0, 256, False, False, AnyPropertyType,
            &type, &format, &items, &after, &data)
            == Success
        && format == 8 && data)
        edid.assign(data, data + items);
    // The data can be set even when the format test fails, so it is freed apart from that test.
    if (data)
        XFree(data);
    return edid;
}

} // namespace

std::vector<XrandrOutput> readXrandrOutputs()
{
    std::vector<XrandrOutput> outputs;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return outputs;
    int eventBase = 0;
    int errorBase = 0;
    const Window root = DefaultRootWindow(display);
    // Without the RandR extension the resources stay null, the loop never runs and the result is
    // empty; the "Current" query reports the server's known state.
    XRRScreenResources *resources = XRRQueryExtension(display, &eventBase, &errorBase)
        ? XRRGetScreenResourcesCurrent(display, root)
        : nullptr;
    // With only_if_exists set, a server that has never named the property gives None, and every
    // output keeps an empty E-EDID.
    const Atom edidAtom = XInternAtom(display, "EDID", True);
    for (int i = 0; resources && i < resources->noutput; ++i) {
        XRROutputInfo *info = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (!info)
            continue;
        // Disconnected outputs and those without a CRTC show no part of the desktop, so they are
        // skipped.
        if (info->connection == RR_Connected && info->crtc) {
            if (XRRCrtcInfo *crtc = XRRGetCrtcInfo(display, resources, info->crtc)) {
                XrandrOutput output;
                // The name is taken with its explicit length, since the call does not promise a
                // terminating zero.
                output.name.assign(info->name, static_cast<std::size_t>(info->nameLen));
                output.x = crtc->x;
                output.y = crtc->y;
                output.width = static_cast<int>(crtc->width);
                output.height = static_cast<int>(crtc->height);
                if (edidAtom != None)
                    output.edid = outputEdid(display, resources->outputs[i], edidAtom);
                outputs.push_back(output);
                XRRFreeCrtcInfo(crtc);
            }
        }
        XRRFreeOutputInfo(info);
    }
    if (resources)
        XRRFreeScreenResources(resources);
    XCloseDisplay(display);
    return outputs;
}
