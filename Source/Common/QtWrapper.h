/*
 * Declares QtWrapper, which answers every IQtWrapper call straight from Qt's application, dialog
 * and screen APIs and holds no state of its own.
 */
#pragma once

#include "IQtWrapper.h"

#include <QObject>

class QtWrapper : public QObject, public IQtWrapper
{
    Q_OBJECT
public:
    QtWrapper() = default;

    QDesktopWidget *getDesktopWidget() override;
    QWidget *getActiveWindow() override;
    int showMessageBox(const QString &text) override;
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
        const QString &filter) override;
    QList<QRect> availableScreenGeometries() override;
    int primaryScreenIndex() override;
    int displayScreenIndex(int displayIndex) override;
    int windowScreenIndex(QWidget *window) override;
    QList<int> screenDesktops() override;
};
