#include "QtWrapper.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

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
    return QFileDialog::getOpenFileName(
        nullptr, tr("Import CXF2 File"), QStringLiteral("/home"), tr("CXF2 (*.cxf2)"));
}

QList<QRect> QtWrapper::availableScreenGeometries()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

int QtWrapper::primaryScreenIndex()
{
    return qMax(0, QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
}
