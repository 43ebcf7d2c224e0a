/*
 * Each call reads the display list anew from SystemServices; a display ID is its position in that
 * list.
 */
#include "TMultiScreenHandler.h"

#include "IDisplayList.h"
#include "SystemServices.h"

bool TMultiScreenHandler::IsMainScreen(int displayId)
{
    const QList<DisplayDescription> displays = SystemServices::instance().displayList().displays();
    // An ID outside the list is never the main screen.
    return displayId >= 0 && displayId < displays.size() && displays.at(displayId).primary;
}

int TMultiScreenHandler::ScreenCount()
{
    return SystemServices::instance().displayList().displays().size();
}
