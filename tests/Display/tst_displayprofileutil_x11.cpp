#include "DisplayProfileUtil.h"
#include "DisplayTestWorld.h"
#include "TestProfiles.h"

#include "GammaTable.h"
#include "IGammaTables.h"
#include "IProfileStore.h"
#include "SystemServices.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The bytes on the root window's property, or nothing when it is not set.
QByteArray rootProperty(const char *name)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return QByteArray();
    const Atom atom = XInternAtom(display, name, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    QByteArray bytes;
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 16 * 1024 * 1024, False,
            XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && format == 8)
        bytes = QByteArray(reinterpret_cast<const char *>(data), int(count));
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return bytes;
}

} // namespace

// Activation on the Linux backend, on a real X server: the profile goes onto the root window's
// _ICC_PROFILE atom and its 'vcgt' into the CRTC's gamma ramp.
class TestDisplayProfileUtilX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void installSetsAtomAndGammaRamp();

private:
    DisplayTestWorld m_world;
    GammaTable m_originalRamp;
    bool m_rampSaved = false;
};

void TestDisplayProfileUtilX11::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("No X server (DISPLAY is not set)");
    QVERIFY(m_world.isValid());
    QCOMPARE(SystemServices::instance().backend(), SystemServices::Backend::Linux);
    if (!SystemServices::instance().gammaTables().gammaTable(0, m_originalRamp))
        QSKIP("The first display has no CRTC gamma ramp on this server");
    m_rampSaved = true;
}

void TestDisplayProfileUtilX11::cleanupTestCase()
{
    if (!m_rampSaved)
        return;
    SystemServices::instance().gammaTables().setGammaTable(0, m_originalRamp);
    SystemServices::instance().profileStore().setDefaultProfile(0, QString());
}

void TestDisplayProfileUtilX11::installSetsAtomAndGammaRamp()
{
    const QVector<quint16> lut = DisplayTestWorld::scaledLut(0.5, 0.6, 0.7);
    TestProfiles::Contents contents;
    contents.vcgt = lut;
    const QString source = m_world.filePath(QStringLiteral("x11 dark.icc"));
    QVERIFY(TestProfiles::writeDisplayProfile(source, contents));

    QString errorText;
    QVERIFY2(
        DisplayProfileUtil::installAndActivateProfile(source, 0, errorText), qPrintable(errorText));

    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(rootProperty("_ICC_PROFILE"), file.readAll());
    const QString installed = QDir(m_world.iccFolder()).filePath(QStringLiteral("x11 dark.icc"));
    QCOMPARE(SystemServices::instance().profileStore().defaultProfile(0), installed);

    // The ramp may have another size than the table; read back, it is the table within the
    // resampling's rounding.
    GammaTable ramp;
    QVERIFY(SystemServices::instance().gammaTables().gammaTable(0, ramp));
    QCOMPARE(ramp.size(), lut.size());
    for (int i = 0; i < lut.size(); ++i)
        QVERIFY2(qAbs(int(ramp.at(i)) - int(lut.at(i))) <= 300,
            qPrintable(QStringLiteral("%1: %2 / %3").arg(i).arg(ramp.at(i)).arg(lut.at(i))));
    QCOMPARE(DisplayProfileUtil::getCurrentLUTs(0), QVector<unsigned short>(ramp));
}

int main(int argc, char *argv[])
{
    // Without an X server the xcb platform cannot start; the test then skips.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestDisplayProfileUtilX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_displayprofileutil_x11.moc"
