#pragma once

#include "IsolatedEnvironment.h"

#include <QJsonArray>
#include <QList>
#include <QPoint>
#include <QString>
#include <QVector>

#include <functional>

class DisplaySimulation;

// The simulated world with its two displays, private to one test program, with what a test
// of profile installation looks at: each display's default profile, its video LUT and what
// the simulated colorimeter reads of a grey on it.
class DisplayTestWorld
{
public:
    DisplayTestWorld();

    bool isValid() const;
    int displayCount() const;
    QString displayKey(int displayIndex) const;
    // Moves every display to `offset` in the desktop and off the program's screens, so that no
    // display holds a screen's corner; the services of this process start over on that world.
    bool moveDisplaysOffScreens(const QPoint &offset);
    // Only the displays with those indexes stay connected; the services start over.
    bool keepOnlyDisplays(const QList<int> &displayIndexes);
    // Another monitor on a display's output: monitorOf[i] > 0 gives display i an E-EDID of
    // another serial number, the same output; only the displays in `connected` stay. The
    // services start over.
    bool useMonitors(const QVector<int> &monitorOf, const QList<int> &connected);
    // Back to the world the test started with.
    void restoreWorld();
    // The user's ICC folder, where installed profiles land.
    QString iccFolder() const;
    QString filePath(const QString &name) const;

    QString defaultProfile(int displayIndex) const;
    QVector<quint16> lut(int displayIndex) const;
    // Puts the display into a known state without going through the code under test.
    bool setState(int displayIndex, const QString &defaultProfile, const QVector<quint16> &lut);
    // The display as light leaves it now: its LUT, controls and panel and the room's flare.
    bool simulation(int displayIndex, DisplaySimulation &out) const;
    // Luminance (cd/m2) of the 8-bit grey `level` on the display as the instrument sees it; -1
    // when it cannot be read.
    double greyLuminance(int displayIndex, int level = 128) const;

    // A table of 768 entries: every channel the identity scaled by its factor.
    static QVector<quint16> scaledLut(double red, double green, double blue);

private:
    bool useEditedWorld(const std::function<void(QJsonArray &)> &edit);

    IsolatedEnvironment m_environment;
};
