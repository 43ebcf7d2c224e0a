/*
 * Implements the Qt wrapper calls directly on Qt: desktop and active-window lookups, a plain
 * message box, a file dialog and screen indexing. Screens are identified by their position in
 * QGuiApplication::screens().
 */
#include "QtWrapper.h"

#include "DisplayScreens.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

QDesktopWidget *QtWrapper::getDesktopWidget()
{
    return QApplication::desktop();
}

QWidget *QtWrapper::getActiveWindow()
{
    return QApplication::activeWindow();
}

int QtWrapper::showMessageBox(const QString &text)
{
    QMessageBox box;
    box.setText(text);
    return box.exec();
}

QString QtWrapper::getOpenFileName(QWidget *, const QString &, const QString &, const QString &)
{
    // The passed parent, caption, directory and filter are not used; the dialog always has this
    // title, start folder and CXF2 filter.
    return QFileDialog::getOpenFileName(
        nullptr, tr("Import CXF2 File"), QStringLiteral("/home"), tr("CXF2 (*.cxf2)"));
}

QList<QRect> QtWrapper::availableScreenGeometries()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(WindowPlacement::areaOf(screen));
    return areas;
}

int QtWrapper::primaryScreenIndex()
{
    // qMax turns a missing primary screen (index -1) into 0.
    return qMax(0, QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
}

int QtWrapper::displayScreenIndex(int displayIndex)
{
    QScreen *screen = DisplayScreens::screenOfDisplay(displayIndex);
    // Gives -1 when the display has no screen or the screen is not in the list.
    return screen ? QGuiApplication::screens().indexOf(screen) : -1;
}

int QtWrapper::windowScreenIndex(QWidget *window)
{
    return window ? QGuiApplication::screens().indexOf(window->screen()) : -1;
}

QList<int> QtWrapper::screenDesktops()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QList<int> desktops;
    for (const QScreen *screen : screens) {
        // A desktop is named by the first of its screens.
        const QList<QScreen *> siblings = screen->virtualSiblings();
        int first = screens.indexOf(const_cast<QScreen *>(screen));
        // Each screen maps to the lowest index among its virtual siblings. Two screens at indices
        // 1 and 2 sharing a desktop both give 1, and a lone screen gives its own index.
        for (QScreen *sibling : siblings) {
            const int at = screens.indexOf(sibling);
            if (at >= 0 && at < first)
                first = at;
        }
        desktops.append(first);
    }
    return desktops;
}
