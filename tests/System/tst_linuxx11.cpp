/*
 * Exercises the Linux display list, profile store and gamma tables against a running X server with
 * RandR 1.5. The test opens its own Xlib connection to add or remove a named RandR monitor and to
 * read or write the root-window _ICC_PROFILE atoms, so each check sees what any other X client
 * would see. The first two profile atoms are saved at start and written back at the end, and the
 * added monitor is deleted after every test through cleanup. Without DISPLAY, main selects the
 * offscreen platform so the application can start, and initTestCase then skips every test.
 */
#include "IsolatedEnvironment.h"
#include "LinuxDisplayList.h"
#include "LinuxGammaTables.h"
#include "LinuxProfileStore.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The atom name of the one monitor that the test adds and deletes.
const char kTestMonitor[] = "TINTORO-TEST";

// A snapshot of one root-window property. present is false when the property does not exist, and
// bytes is filled only for 8-bit data.
struct AtomValue
{
    bool present = false;
    Atom type = None;
    int format = 0;
    QByteArray bytes;
};

// Reads the whole property without deleting it. The length is given in 32-bit units, and 1 << 24
// of them is far above any profile size. A returned type of None means the property does not
// exist. A property with a format other than 8 counts as present but keeps empty bytes. The buffer
// Xlib returns is freed in either case.
AtomValue readRootProperty(Display *dpy, const char *name)
{
    AtomValue value;
    const Atom atom = XInternAtom(dpy, name, False);
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), atom, 0, 1 << 24, False, AnyPropertyType,
            &value.type, &value.format, &items, &after, &data)
            == Success
        && value.type != None) {
        value.present = true;
        if (value.format == 8)
            value.bytes = QByteArray(reinterpret_cast<const char *>(data), int(items));
    }
    if (data)
        XFree(data);
    return value;
}

// Writes the saved bytes back as 8-bit data of the saved type, or deletes the property when it was
// absent. XSync makes the server apply the change before the code under test reads it over its own
// connection. Tests also use this to set an atom the way another program would.
void restoreRootProperty(Display *dpy, const char *name, const AtomValue &value)
{
    const Atom atom = XInternAtom(dpy, name, False);
    if (value.present)
        XChangeProperty(dpy, DefaultRootWindow(dpy), atom, value.type, 8, PropModeReplace,
            reinterpret_cast<const unsigned char *>(value.bytes.constData()), value.bytes.size());
    else
        XDeleteProperty(dpy, DefaultRootWindow(dpy), atom);
    XSync(dpy, False);
}

} // namespace

// The Linux services against a real X server (Xvfb): the display list from XRandR monitors,
// the _ICC_PROFILE atoms and the CRTC gamma ramp.
class TestLinuxX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void displayListFromXrandr();
    void addedMonitorsAreListedPrimaryFirst();
    void profileAtomsSetAndReadBack();
    void profileNamedByAnotherProgram();
    void aPipeUnderAProfileNameDoesNotHoldTheRead_data();
    void aPipeUnderAProfileNameDoesNotHoldTheRead();
    void gammaRampRoundTrip();

private:
    void addMonitor(const QRect &geometry, bool primary);
    void removeMonitor();

    IsolatedEnvironment m_environment;
    Display *m_dpy = nullptr;
    bool m_monitorAdded = false;
    // _ICC_PROFILE and _ICC_PROFILE_1 as found at start, in that order.
    AtomValue m_savedAtoms[2];
};

void TestLinuxX11::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("No X server (DISPLAY is not set)");
    QVERIFY(m_environment.isValid());
    m_dpy = XOpenDisplay(nullptr);
    QVERIFY(m_dpy);
    int major = 0;
    int minor = 0;
    // XRRQueryVersion fails when the server has no RandR. Versions below 1.5 have no monitor
    // requests, so addMonitor could not work.
    if (!XRRQueryVersion(m_dpy, &major, &minor) || (major == 1 && minor < 5))
        QSKIP("The X server has no RandR 1.5");
    // This snapshot is taken before any test writes the atoms, and cleanupTestCase puts it back.
    m_savedAtoms[0] = readRootProperty(m_dpy, "_ICC_PROFILE");
    m_savedAtoms[1] = readRootProperty(m_dpy, "_ICC_PROFILE_1");
}

void TestLinuxX11::cleanupTestCase()
{
    // The connection is null only when the tests were skipped for lack of DISPLAY.
    if (!m_dpy)
        return;
    restoreRootProperty(m_dpy, "_ICC_PROFILE", m_savedAtoms[0]);
    restoreRootProperty(m_dpy, "_ICC_PROFILE_1", m_savedAtoms[1]);
    XCloseDisplay(m_dpy);
}

void TestLinuxX11::cleanup()
{
    // The X server is shared with other tests: leave no monitor of ours behind.
    removeMonitor();
}

void TestLinuxX11::removeMonitor()
{
    // cleanup calls this after every test, and it does nothing unless a monitor was added.
    if (!m_monitorAdded)
        return;
    XRRDeleteMonitor(m_dpy, DefaultRootWindow(m_dpy), XInternAtom(m_dpy, kTestMonitor, False));
    XSync(m_dpy, False);
    m_monitorAdded = false;
}

// The server refuses to replace a monitor in place, so an earlier one goes first.
void TestLinuxX11::addMonitor(const QRect &geometry, bool primary)
{
    removeMonitor();
    // The monitor is allocated with zero outputs, so it owns no CRTC; gammaRampRoundTrip relies on
    // this. mwidth and mheight give a physical size in millimetres.
    XRRMonitorInfo *monitor = XRRAllocateMonitor(m_dpy, 0);
    monitor->name = XInternAtom(m_dpy, kTestMonitor, False);
    monitor->primary = primary;
    monitor->x = geometry.x();
    monitor->y = geometry.y();
    monitor->width = geometry.width();
    monitor->height = geometry.height();
    monitor->mwidth = 300;
    monitor->mheight = 200;
    XRRSetMonitor(m_dpy, DefaultRootWindow(m_dpy), monitor);
    XRRFreeMonitors(monitor);
    XSync(m_dpy, False);
    // This flag is set only after the server has applied the monitor, so removeMonitor deletes
    // exactly what exists.
    m_monitorAdded = true;
}

void TestLinuxX11::displayListFromXrandr()
{
    // Ids are expected to run 0, 1, 2, … in list order, with the primary display at id 0 and no
    // other display marked primary.
    const QList<DisplayDescription> displays = LinuxDisplayList().displays();
    QVERIFY(!displays.isEmpty());
    QVERIFY(displays.at(0).primary);
    for (int id = 0; id < displays.size(); ++id) {
        const DisplayDescription &d = displays.at(id);
        QCOMPARE(d.id, id);
        QVERIFY(!d.name.isEmpty());
        QVERIFY(!d.outputName.isEmpty());
        QCOMPARE(d.primary, id == 0);
        // Each display is one of the application's screens, at the same place.
        const auto screens = QGuiApplication::screens();
        // A display is matched to a QScreen by screenName, and the geometries of the two must
        // agree.
        const auto screen = std::find_if(screens.cbegin(), screens.cend(),
            [&](QScreen *s) { return s->name() == d.screenName; });
        QVERIFY2(screen != screens.cend(), qPrintable(d.outputName));
        QCOMPARE((*screen)->geometry(), d.geometry);
    }
}

void TestLinuxX11::addedMonitorsAreListedPrimaryFirst()
{
    const QList<DisplayDescription> before = LinuxDisplayList().displays();
    QVERIFY(!before.isEmpty());
    // The new monitor starts at the first display's origin with half its size; for example, a
    // 1920x1080 display gives 960x540 at the same top-left corner. Because it is marked primary,
    // it must take id 0 and push the old first display to id 1.
    const QRect half(before.at(0).geometry.topLeft(), before.at(0).geometry.size() / 2);
    addMonitor(half, true);

    QList<DisplayDescription> after = LinuxDisplayList().displays();
    QCOMPARE(after.size(), before.size() + 1);
    QCOMPARE(after.at(0).outputName, QString::fromLatin1(kTestMonitor));
    QCOMPARE(after.at(0).name, QString::fromLatin1(kTestMonitor)); // no EDID: the output name
    QVERIFY(after.at(0).primary);
    QCOMPARE(after.at(0).geometry, half);
    QVERIFY(after.at(0).edid.isEmpty());
    QVERIFY(!after.at(0).mirrored);
    QCOMPARE(after.at(1).outputName, before.at(0).outputName);
    QVERIFY(!after.at(1).primary);

    // A second monitor on the same place shows the same picture: both are in a mirror set.
    addMonitor(before.at(0).geometry, false);
    after = LinuxDisplayList().displays();
    QCOMPARE(after.size(), before.size() + 1);
    for (const DisplayDescription &d : after) {
        const bool shared = d.geometry == before.at(0).geometry;
        QCOMPARE(d.mirrored, shared);
        // Only displays with that shared geometry are mirrored, and the test monitor must be one
        // of them.
        QVERIFY(shared || d.outputName != QLatin1String(kTestMonitor));
    }
}

void TestLinuxX11::profileAtomsSetAndReadBack()
{
    LinuxDisplayList displays;
    const QList<DisplayDescription> before = displays.displays();
    // A 320x200 non-primary monitor ensures that ids 0 and 1 both exist, which
    // setDefaultProfile(1, …) needs.
    addMonitor(QRect(before.at(0).geometry.topLeft(), QSize(320, 200)), false);
    QCOMPARE(displays.displays().size(), before.size() + 1);

    LinuxProfileStore store(displays, LinuxProfileStore::defaultStateFolder());
    const QString first = store.userProfileFolder() + QStringLiteral("/first.icc");
    const QString second = store.userProfileFolder() + QStringLiteral("/second.icc");
    QVERIFY(TestSupport::writeProfile(first, 1));
    QVERIFY(TestSupport::writeProfile(second, 2));
    QVERIFY(store.setDefaultProfile(0, first));
    QVERIFY(store.setDefaultProfile(1, second));

    // What any colour-managed X program sees: the profile's bytes as 8-bit CARDINALs.
    const QList<QPair<const char *, QString>> atoms
        = {{"_ICC_PROFILE", first}, {"_ICC_PROFILE_1", second}};
    for (const auto &expected : atoms) {
        const AtomValue value = readRootProperty(m_dpy, expected.first);
        QVERIFY2(value.present, expected.first);
        QCOMPARE(value.type, Atom(XA_CARDINAL));
        QCOMPARE(value.format, 8);
        QFile file(expected.second);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(value.bytes, file.readAll());
    }
    QCOMPARE(store.defaultProfile(0), first);
    QCOMPARE(store.defaultProfile(1), second);

    // There is no display 7, so the call is refused with a warning that names the id.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no display 7")));
    QVERIFY(!store.setDefaultProfile(7, first));
    // An empty path clears display 1: its atom is deleted, and display 0 keeps its default.
    QVERIFY(store.setDefaultProfile(1, QString()));
    QVERIFY(!readRootProperty(m_dpy, "_ICC_PROFILE_1").present);
    QVERIFY(store.defaultProfile(1).isEmpty());
    QCOMPARE(store.defaultProfile(0), first);
}

void TestLinuxX11::profileNamedByAnotherProgram()
{
    LinuxDisplayList displays;
    LinuxProfileStore store(displays, LinuxProfileStore::defaultStateFolder());
    const QString mine = store.userProfileFolder() + QStringLiteral("/mine.icc");
    const QString theirs = store.userProfileFolder() + QStringLiteral("/theirs.icc");
    QVERIFY(TestSupport::writeProfile(mine, 5));
    QVERIFY(TestSupport::writeProfile(theirs, 6));
    QVERIFY(store.setDefaultProfile(0, mine));

    // Another program puts the bytes of a profile in the user's folder on the atom.
    QFile file(theirs);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The store has no record of theirs.icc, so it can only find that file by matching the atom's
    // bytes against the files in the user's folder.
    restoreRootProperty(m_dpy, "_ICC_PROFILE", {true, XA_CARDINAL, 8, file.readAll()});
    QCOMPARE(store.defaultProfile(0), theirs);

    // ... or of a profile that is no file here.
    QByteArray elsewhere = readRootProperty(m_dpy, "_ICC_PROFILE").bytes;
    elsewhere[84] = char(99);
    // With one byte altered, the atom matches no file in the folder. defaultProfile then warns and
    // returns an empty string instead of the recorded mine.icc.
    restoreRootProperty(m_dpy, "_ICC_PROFILE", {true, XA_CARDINAL, 8, elsewhere});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no file in")));
    QVERIFY(store.defaultProfile(0).isEmpty());
}

void TestLinuxX11::aPipeUnderAProfileNameDoesNotHoldTheRead_data()
{
    // pipeAt chooses where a FIFO appears; found says whether defaultProfile(0) should still
    // return theirs.icc.
    QTest::addColumn<QString>("pipeAt");
    QTest::addColumn<bool>("found");
    QTest::newRow("the recorded default replaced by a pipe") << "recorded" << false;
    QTest::newRow("the recorded default replaced by a link to a pipe") << "recorded link" << false;
    // Found by its bytes once another program set the atom; the link sorts first.
    QTest::newRow("a link to a pipe in the user's folder") << "folder link" << true;
}

void TestLinuxX11::aPipeUnderAProfileNameDoesNotHoldTheRead()
{
    QFETCH(QString, pipeAt);
    QFETCH(bool, found);
    LinuxDisplayList displays;
    LinuxProfileStore store(displays, LinuxProfileStore::defaultStateFolder());
    const QString folder = store.userProfileFolder();
    const QString recorded = folder + QStringLiteral("/recorded.icc");
    const QString theirs = folder + QStringLiteral("/theirs.icc");
    const QString link = folder + QStringLiteral("/a-pipe.icc");
    // The FIFO itself lives outside the profile folder, so only a link can bring it into the
    // folder.
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString pipe = elsewhere.filePath(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(TestSupport::writeProfile(recorded, 7));
    QVERIFY(TestSupport::writeProfile(theirs, 8));
    QVERIFY(store.setDefaultProfile(0, recorded));
    // In "recorded", the recorded default becomes a FIFO. In "recorded link", it becomes a symlink
    // to one. Otherwise the atom carries theirs.icc's bytes, and a-pipe.icc links to the FIFO.
    if (pipeAt == QLatin1String("recorded")) {
        QVERIFY(QFile::remove(recorded));
        QCOMPARE(::mkfifo(QFile::encodeName(recorded).constData(), 0600), 0);
    } else if (pipeAt == QLatin1String("recorded link")) {
        QVERIFY(QFile::remove(recorded));
        QVERIFY(QFile::link(pipe, recorded));
    } else {
        QVERIFY(QFile::link(pipe, link));
        restoreRootProperty(
            m_dpy, "_ICC_PROFILE", {true, XA_CARDINAL, 8, TestSupport::readFile(theirs)});
    }
    if (!found)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no file in")));

    // At start the program reads the defaults before anything else: this must not wait for a
    // writer that never comes. A generous guard, so a failure ends the test instead of hanging.
    QString result;
    // The read runs on its own thread, so this thread can time it and, if it blocks, set it free.
    std::unique_ptr<QThread> reader(
        QThread::create([&store, &result] { result = store.defaultProfile(0); }));
    reader->start();
    // returned tells whether the read ended on its own within 30 s, before any writer appeared.
    const bool returned = reader->wait(30000);
    // Each open that waits is let go by a writer that comes and goes at once.
    while (!reader->wait(50)) {
        for (const QString &opened : {pipe, recorded}) {
            const int writer = ::open(QFile::encodeName(opened).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
    }
    // These files are removed before the checks below, which return early on failure, so no FIFO
    // or link stays in the shared folder for later tests.
    for (const QString &made : {recorded, theirs, link})
        QFile::remove(made);
    QVERIFY2(returned, "reading the default profile waited on a pipe");
    QCOMPARE(result, found ? theirs : QString());
}

void TestLinuxX11::gammaRampRoundTrip()
{
    LinuxGammaTables gamma;
    GammaTable original;
    // Some servers expose no ramp for the first display; the test is skipped there instead of
    // failing.
    if (!gamma.gammaTable(0, original))
        QSKIP("The first display has no CRTC gamma ramp on this server");
    QCOMPARE(original.size(), GammaTables::kEntries);

    const GammaTable curve = TestSupport::powerTable(2.2, 1.8, 0.9);
    QVERIFY(gamma.setGammaTable(0, curve));
    GammaTable back;
    QVERIFY(gamma.gammaTable(0, back));
    // Each entry read back may differ from the one written by at most 2; the index of any failing
    // entry is printed.
    for (int i = 0; i < GammaTables::kEntries; ++i)
        QVERIFY2(qAbs(int(back.at(i)) - int(curve.at(i))) <= 2, qPrintable(QString::number(i)));
    // The original ramp is put back before the refusal checks, so a failure further down does not
    // leave the curve on the display.
    QVERIFY(gamma.setGammaTable(0, original));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("768")));
    // A table of the wrong size is refused with a warning that names the expected count.
    QVERIFY(!gamma.setGammaTable(0, GammaTable(256, 0)));
    // A monitor made of no output has no CRTC to take a ramp.
    addMonitor(QRect(0, 0, 100, 100), true);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no XRandR CRTC")));
    QVERIFY(!gamma.setGammaTable(0, curve));
}

int main(int argc, char *argv[])
{
    // Without an X server the xcb platform cannot start; the tests then skip.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QGuiApplication is needed because displayListFromXrandr compares displays with
    // QGuiApplication::screens.
    QGuiApplication app(argc, argv);
    TestLinuxX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_linuxx11.moc"
