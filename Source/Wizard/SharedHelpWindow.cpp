/*
 * Holds the help browser in one function-local static QPointer, so a destroyed browser reads back
 * as null, and the getter then logs an error and returns null.
 */
#include "SharedHelpWindow.h"

#include "Logger.h"

#include <QPointer>
#include <QTextBrowser>

namespace {
QPointer<QTextBrowser> &registeredWindow()
{
    static QPointer<QTextBrowser> window;
    return window;
}
} // namespace

QTextBrowser *SharedHelpWindow::helpWidget()
{
    if (!registeredWindow()) {
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION, QStringLiteral("Help widget has not been initialized."));
        return nullptr;
    }
    return registeredWindow();
}

void SharedHelpWindow::setHelpWidget(QTextBrowser *helpWindow)
{
    registeredWindow() = helpWindow;
}
