#include "DesktopScaling.h"

#include "WindowPlacement.h"
#include "X11Connection.h"
#include "XDesktop.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QPair>
#include <QStringList>

#include <cmath>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>

const QSize DesktopScaling::CALIBRATION_WINDOW(980, 700);
const QSize DesktopScaling::TRAY_WINDOW(684, 517);

namespace {

const char FONT_DPI[] = "QT_FONT_DPI";
const char SCREEN_FACTORS[] = "QT_SCREEN_SCALE_FACTORS";
const char USER_FACTOR[] = "QT_SCALE_FACTOR";

// What followDesktop put into the environment, by name, with what was there before (null for
// nothing), to be put back once Qt has read it.
QList<QPair<QByteArray, QByteArray>> &handedOver()
{
    static QList<QPair<QByteArray, QByteArray>> values;
    return values;
}

bool onX()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.isEmpty() || platform.startsWith("xcb");
}

// As xrdb writes them by default: once for the whole display, in the resources of screen 0's
// root window, which Xlib reads at the connection's start. Qt reads them from each X screen's own
// root, and so misses them on every other screen.
int xftDpi()
{
    if (!onX())
        return 0;
    X11Connection connection;
    if (!connection.isOpen())
        return 0;
    const QByteArray resources(XResourceManagerString(connection.display()));
    const QByteArray key("Xft.dpi:");
    for (const QByteArray &line : resources.split('\n')) {
        if (line.startsWith(key))
            return qMax(0, int(line.mid(key.size()).trimmed().toDouble()));
    }
    return 0;
}

void handOver(const char *name, const QByteArray &value)
{
    handedOver().append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    qputenv(name, value);
}

// The factor the user gave Qt for every window, 0 for none.
double userFactor()
{
    bool valid = false;
    const double factor = qEnvironmentVariable(USER_FACTOR).toDouble(&valid);
    return valid && factor > 0 ? factor : 0;
}

// The factors the user gave Qt for each screen, per output (0 for none), as Qt takes them: each
// for a screen's name, "name=factor", or a factor alone for the screen at that place in Qt's list
// (its primary screen first, the others as the server lists them); the last for a name stands.
QList<double> userScreenFactors(const QList<XDesktop::Output> &outputs)
{
    QStringList qtOrder;
    for (const XDesktop::Output &output : outputs) {
        if (output.primary)
            qtOrder.prepend(output.name);
        else
            qtOrder.append(output.name);
    }
    QHash<QString, double> byName;
    const QStringList entries = qEnvironmentVariable(SCREEN_FACTORS).split(QLatin1Char(';'));
    for (int place = 0; place < entries.size(); ++place) {
        const QString &entry = entries.at(place);
        const int equals = entry.lastIndexOf(QLatin1Char('='));
        bool valid = false;
        const double factor = entry.mid(equals + 1).toDouble(&valid);
        if (!valid || factor <= 0)
            continue;
        if (equals > 0)
            byName.insert(entry.left(equals), factor);
        else if (place < qtOrder.size())
            byName.insert(qtOrder.at(place), factor);
    }
    QList<double> factors;
    for (const XDesktop::Output &output : outputs)
        factors << byName.value(output.name);
    return factors;
}

// Qt takes a factor per screen name; screens of one name (X screens of a virtual server) share
// the smallest. `asked`: per output, the factor asked for there. `scaled`: whether any screen is
// given another factor than 1.
QByteArray screenFactors(const QList<XDesktop::Output> &outputs, const QList<double> &asked,
    const QSize &largestWindow, bool *scaled)
{
    QHash<QString, double> factors;
    QStringList order;
    for (int i = 0; i < outputs.size(); ++i) {
        const XDesktop::Output &output = outputs.at(i);
        const QRect area = WindowPlacement::believedArea(
            XDesktop::workArea(output.root), XDesktop::panels(output.root), output.geometry);
        // The window manager's frame round the window takes room too.
        const QMargins frame = WindowPlacement::believedFrame(
            XDesktop::announcedFrame(output.root), output.geometry.size());
        const QSize room
            = area.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
        const double factor = DesktopScaling::scaleFor(asked.at(i), room, largestWindow);
        if (!factors.contains(output.name))
            order << output.name;
        factors[output.name] = qMin(factors.value(output.name, factor), factor);
    }
    QByteArray text;
    *scaled = false;
    for (const QString &name : qAsConst(order)) {
        // Qt's separators cannot be part of a name it is given.
        if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.contains(QLatin1Char(';')))
            continue;
        if (!text.isEmpty())
            text += ';';
        text += name.toUtf8() + '=' + QByteArray::number(factors.value(name), 'f', 4);
        *scaled = *scaled || !qFuzzyCompare(factors.value(name), 1.0);
    }
    return text;
}

} // namespace

int DesktopScaling::desktopResolution()
{
    const int forced = qEnvironmentVariableIntValue(FONT_DPI);
    return forced > 0 ? forced : xftDpi();
}

double DesktopScaling::scaleFor(double asked, const QSize &room, const QSize &largestWindow)
{
    if (asked <= 1.0 || room.isEmpty() || largestWindow.isEmpty())
        return asked;
    const double fits = qMin(room.width() / double(largestWindow.width()),
        room.height() / double(largestWindow.height()));
    // In thousandths, down: a window's size rounded up must still fit.
    return qBound(1.0, std::floor(qMin(asked, fits) * 1000.0) / 1000.0, asked);
}

void DesktopScaling::followDesktop(const QSize &largestWindow)
{
    // The frames are asked for whatever the scale: windows are placed with them.
    const QList<XDesktop::Output> outputs = onX() ? XDesktop::outputs() : QList<XDesktop::Output>();
    for (const XDesktop::Output &output : outputs)
        XDesktop::announcedFrame(output.root);
    // A factor of the user's own stands in for the desktop's, and is lowered on a screen too
    // small for it like the desktop's.
    const double own = userFactor();
    const bool ownPerScreen = qEnvironmentVariableIsSet(SCREEN_FACTORS);
    const int dpi = own > 0 ? qRound(own * 96) : desktopResolution();
    if (dpi <= 0 && !ownPerScreen)
        return;
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // Qt rounds 1.25 down and 1.5 up by default: texts would be cut, or windows too big for
    // their screen.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // Qt would scale by the user's factor on top of the screens' own.
    if (own > 0)
        handOver(USER_FACTOR, "1");
    // The user's own font resolution stands beside a factor of theirs.
    const bool ownFonts = (own > 0 || ownPerScreen) && qEnvironmentVariableIsSet(FONT_DPI);
    // Every screen at that resolution, whatever its own root says; a screen Qt names none of
    // ours takes it from here.
    if (!ownFonts && dpi > 0 && qgetenv(FONT_DPI) != QByteArray::number(dpi))
        handOver(FONT_DPI, QByteArray::number(dpi));
    if (outputs.isEmpty())
        return;
    QList<double> asked = ownPerScreen ? userScreenFactors(outputs) : QList<double>();
    for (int i = 0; i < outputs.size(); ++i) {
        if (asked.size() <= i)
            asked << 0.0;
        if (asked.at(i) <= 0)
            asked[i] = dpi > 0 ? dpi / 96.0 : 1.0;
    }
    bool scaled = false;
    const QByteArray factors = screenFactors(outputs, asked, largestWindow, &scaled);
    if (!factors.isEmpty())
        handOver(SCREEN_FACTORS, factors);
    // Qt passes over factors of 1 unless some screen is scaled, and scales by the fonts'
    // resolution instead: where no screen has room for more than the 96 dpi look, the fonts are
    // laid out for it.
    if (!factors.isEmpty() && !scaled && !ownFonts)
        handOver(FONT_DPI, "96");
}

void DesktopScaling::applicationMade()
{
    // Last handed over first: what was there before the first.
    for (int i = handedOver().size() - 1; i >= 0; --i) {
        const QPair<QByteArray, QByteArray> &value = handedOver().at(i);
        if (value.second.isNull())
            qunsetenv(value.first.constData());
        else
            qputenv(value.first.constData(), value.second);
    }
    handedOver().clear();
}
