#include "../Common/HangGuard.h"
#include "../Wizard/WizardTestWindow.h"
#include "AtomicFile.h"
#include "BaseWizardPagePresenter.h"
#include "CxfIO.h"
#include "DisplayOriginalsRecord.h"
#include "DisplayProfileUtil.h"
#include "DisplayRunRig.h"
#include "DisplaySavePageModel.h"
#include "DisplaySavePagePresenter.h"
#include "DisplaySavePageView.h"
#include "FileUtility.h"
#include "FullFolder.h"
#include "ProfileCreateThread.h"
#include "ProfileFileUtility.h"
#include "VetrixInterpose.h"
#include "VnxColor.h"
#include "WizardStepPaneFooter.h"
#include "WorldState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include <algorithm>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// A build stand-in that writes a small profile at the run's path, for tests about names.
class QuickProfileCreateThread : public QObject, public IProfileCreateThread
{
    Q_OBJECT
public:
    bool waitForThreadStop() override { return true; }
    void startCreateProfileThread(PrinterType, QList<PatchInfo>, const QString &) override { }
    void startCreateOptimizedProfileThread(
        PrinterType, QList<PatchInfo>, QList<PatchInfo>, const QString &) override
    { }
    void startCreateDisplayProfileThread(DisplayBranchData &branch) override
    {
        paths << branch.profilePath;
        TestProfiles::Contents made;
        made.vcgt = DisplayTestWorld::scaledLut(0.6, 0.7, 0.65);
        const bool written
            = !failBuild && TestProfiles::writeDisplayProfile(branch.profilePath, made);
        QTimer::singleShot(0, this, [this, written] { emit sgProfileCreationComplete(written); });
    }
    QString profileFileError() const override { return QString(); }
    QStringList paths;
    // The next builds fail as a build from unusable measurements fails.
    bool failBuild = false;
signals:
    void sgProfileCreationComplete(bool success);
};

// Makes a folder refuse new files, for root too; undone by the destructor.
class UnwritableFolder
{
public:
    explicit UnwritableFolder(const QString &path)
        : _path(path)
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        if (geteuid() == 0)
            setImmutable(true);
        QFile probe(path + QStringLiteral("/probe"));
        _refuses = !probe.open(QIODevice::WriteOnly);
        probe.remove();
    }
    ~UnwritableFolder()
    {
        if (geteuid() == 0)
            setImmutable(false);
        QFile::setPermissions(_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool refusesFiles() const { return _refuses; }

private:
    void setImmutable(bool on)
    {
        const int fd = ::open(QFile::encodeName(_path).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }

    QString _path;
    bool _refuses = false;
};

// The save page as the launcher factory builds it, on a stand-in main window.
struct SavePage
{
    SavePage(DisplayRunRig &run, IProfileCreateThread &thread)
        : base(run.branch)
        , view(window.areas, run.branch)
        , basePresenter(&base, &view)
        , model(&base, run.branch, thread, BroltSettings::getInstance(), &run.manager, &run.utility,
              run.records, Utilities::getInstance(), nullptr, nullptr, &run.logger)
        , presenter(&model, &view)
    {
        window.show();
    }

    template<typename T> T *find(const char *name) const
    {
        return view.findChild<T *>(QLatin1String(name));
    }
    QPushButton *footerButton(const char *name) const
    {
        return view.footer()->findChild<QPushButton *>(QLatin1String(name));
    }
    bool shows(const char *name) const { return find<QWidget>(name)->isVisibleTo(&view); }
    int panel() const { return find<QStackedWidget>("saveProfileStackedWidget")->currentIndex(); }
    void type(const QString &name)
    {
        auto *field = find<QLineEdit>("txtProfileName");
        field->clear();
        // Keys cannot type a line break into a line edit; a paste can.
        if (name.contains(QLatin1Char('\n')))
            field->insert(name);
        else
            QTest::keyClicks(field, name);
    }
    void save() { QTest::mouseClick(find<QPushButton>("btnSave"), Qt::LeftButton); }
    // True once the page shows the success panel, the error panel or why the file could not
    // be written.
    bool waitForResult()
    {
        return QTest::qWaitFor(
            [this] {
                return shows("lblProfileSuccessful") || panel() == 1 || shows("lblSaveErrorMsg");
            },
            120000);
    }

    WizardTestWindow window;
    BaseWizardPageModel base;
    DisplaySavePageView view;
    BaseWizardPagePresenter basePresenter;
    DisplaySavePageModel model;
    DisplaySavePagePresenter presenter;
};

// A tray program already running (on a shared machine, another's) is not started again.
bool trayRunning()
{
    return Utilities::getInstance()->numInstancesOfProcessRunning(Utilities::TRAY_PROCESS_NAME) > 0;
}

QList<WorldState::Launch> launches()
{
    QList<WorldState::Launch> started;
    WorldState().launches(started);
    return started;
}

// The measured pairs a run's record holds.
int measuredPairs(CxfIO *record)
{
    VnxColor **readings = nullptr;
    unsigned long count = 0;
    if (!record
        || !record->getColorObjects(
            QStringLiteral("Measurements"), kVnxColorSpaceXYZ, &readings, &count, false))
        return -1;
    VnxReleaseChart(readings, int(count));
    return int(count);
}

// Answers every modal box as it comes, Yes where offered, else its first button; keeps what
// they said. A box nobody expected is closed and told, not left to hold the test.
class EveryBox : public QObject
{
public:
    EveryBox()
    {
        connect(&_poll, &QTimer::timeout, this, [this] { look(); });
        _poll.start(10);
    }
    QStringList texts;
    QList<Qt::TextFormat> formats;

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == _last || box->buttons().isEmpty())
            return;
        _last = box;
        texts << box->text();
        formats << box->textFormat();
        QAbstractButton *yes = box->button(QMessageBox::Yes);
        (yes ? yes : box->buttons().first())->click();
    }

    QTimer _poll;
    QPointer<QMessageBox> _last;
};

// What stands in the way of writing the profile's file.
enum Obstacle { LinkAtTheName, FullDisk, ReadOnlyFolder, NameTooLong };

// How a save fails.
enum SaveFault {
    BuildFails, // from measurements that build no profile
    SystemRefuses, // the system does not take the profile as the display's
    ToolKilled, // the install tool is killed
    ToolFails, // the install tool ends with 3, saying why on its error output
    ToolHangs, // the install tool never ends and is stopped at its time limit
    ToolSaysDone, // the install tool exits 0 without making the profile the display's default
    RecordUnwritable, // the record of the displays' originals cannot be written
    ToolFailsWithALongWord, // the install tool ends with 3, its last line 1000 characters unbroken
};

// The install tool for the next activations: a script standing in for it, written to `path`,
// that fails as `fault` says and may take `timeLimitMs`; with an empty path the one beside the
// program.
void useFailingInstallTool(const QString &path, SaveFault fault = ToolKilled, int timeLimitMs = 0)
{
    if (path.isEmpty()) {
        VetrixInterposeUseInstallTool(nullptr, 0);
        return;
    }
    const QByteArray script = fault == ToolHangs ? "exec sleep 600\n"
        : fault == ToolFails                     ? "echo 'looking for the display' >&2\n"
                                                   "echo 'cannot reach the colour service' >&2\nexit 3\n"
        : fault == ToolSaysDone                  ? "exit 0\n"
        : fault == ToolFailsWithALongWord        ? "printf '%01000d' 0 | tr 0 x >&2\nexit 3\n"
                                                 : "kill -9 $$\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write("#!/bin/sh\n" + script) < 0)
        qFatal("Cannot write %s", qPrintable(path));
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    VetrixInterposeUseInstallTool(QFile::encodeName(path).constData(), timeLimitMs);
}
} // namespace

Q_DECLARE_METATYPE(SaveFault)

// The save page: a run becomes a profile file, a record, and the display's active profile;
// whatever fails, the user's previous profile survives.
class SavePageTest : public QObject
{
    Q_OBJECT

    DisplayTestWorld m_world;

private slots:
    void initTestCase()
    {
        QVERIFY(m_world.isValid());
        PatchInfo::registerMetaType();
        qRegisterMetaType<PageAction>();
    }
    void init()
    {
        SettingsStore::open()->clear();
        QDir(m_world.iccFolder()).removeRecursively();
        QDir().mkpath(m_world.iccFolder());
        QDir(DisplaySavePageModel::keptProfilesFolder()).removeRecursively();
    }

    void typedNameBecomesTheActiveProfile()
    {
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        QVERIFY(run.measure());
        const double greyBefore = m_world.greyLuminance(run.kDisplay);
        ProfileCreateThread thread(nullptr);
        SavePage page(run, thread);
        page.view.showPage(PageActionNext);
        QVERIFY(page.shows("txtProfileName"));
        QVERIFY(!page.footerButton("btnNext")->isEnabled());
        QVERIFY(!page.footerButton("btnPrevious")->isEnabled());
        QCOMPARE(page.find<QLabel>("lblInformationCollected")->text(),
            QStringLiteral("Tintoro Display is ready to build your new display profile. Click "
                           "\"Save\" to begin building your new profile."));

        page.type(QStringLiteral("Office"));
        page.save();
        QVERIFY(page.shows("progressBarWidget"));
        QVERIFY(!page.find<QPushButton>("btnSave")->isEnabled());
        QVERIFY(page.waitForResult());

        // The success panel.
        QCOMPARE(page.panel(), 0);
        QVERIFY(page.shows("lblProfileSuccessful"));
        QCOMPARE(
            page.find<QLabel>("lblProfileSuccessful")->text(), QStringLiteral("Profile Complete!"));
        QVERIFY(!page.find<QLabel>("lblCheckBox")->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(page.shows("displayText"));
        QVERIFY(!page.shows("projectorText"));
        QVERIFY(!page.shows("progressBarWidget"));
        QVERIFY(page.find<QCheckBox>("chkReminder")->isChecked());
        QCOMPARE(page.find<QComboBox>("cbReminder")->currentText(), QStringLiteral("week"));
        QVERIFY(page.footerButton("btnNext")->isEnabled());
        QVERIFY(!page.footerButton("btnPrevious")->isEnabled());
        QVERIFY(!page.find<QPushButton>("btnSave")->isEnabled());

        // The file, the record, the display.
        const QString saved = run.icc(QStringLiteral("Office.icc"));
        QVERIFY(QFileInfo(saved).isFile());
        QCOMPARE(run.branch.profilePath, saved);
        QVERIFY(!run.branch.profileFailed);
        QCOMPARE(run.recordValue(QStringLiteral("ProfileFilename")), QStringLiteral("Office.icc"));
        QVERIFY(!run.recordValue(QStringLiteral("ProfileCreatedDate")).isEmpty());
        QCOMPARE(run.recordValue(QStringLiteral("Reminder")), QStringLiteral("7"));
        QCOMPARE(m_world.defaultProfile(run.kDisplay), saved);
        QVector<unsigned short> lut;
        QVERIFY(DisplayProfileUtil::extractVideoLuts(saved, lut));
        QCOMPARE(m_world.lut(run.kDisplay), lut);
        QVERIFY(qAbs(m_world.greyLuminance(run.kDisplay) - greyBefore) > 0.5);
        QVERIFY(run.manager.isNewProfileStored());
        QCOMPARE(DisplayRunRig::bytes(run.originalPath), run.originalBytes);

        // The reminder changed on the success panel goes to the record at once; Next starts
        // the tray program.
        page.find<QComboBox>("cbReminder")->setCurrentIndex(1);
        QCOMPARE(run.recordValue(QStringLiteral("Reminder")), QStringLiteral("14"));
        const int started = launches().size();
        const bool trayRuns = trayRunning();
        QSignalSpy completed(&page.model, SIGNAL(sgPageCompleted(PageAction)));
        QTest::mouseClick(page.footerButton("btnNext"), Qt::LeftButton);
        QCOMPARE(completed.size(), 1);
        QCOMPARE(completed.first().first().value<PageAction>(), PageActionNext);
        QCOMPARE(launches().size(), started + (trayRuns ? 0 : 1));
    }

    void failuresKeepThePreviousProfile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<SaveFault>("fault");
        QTest::addColumn<int>("monitorType");
        QTest::addColumn<QString>("reason"); // the system's or the record's, after the message
        const QString activating = QStringLiteral("Your profile has been successfully created, "
                                                  "however there was a problem activating your "
                                                  "profile with the system.");
        // After the code, how the install tool ended.
        const QString tool = QStringLiteral(
            "Error Code: 76. The install tool vetrix_profile_install exited with status 1.");
        const QString standIn = QStringLiteral("Error Code: 76. The install tool tool.sh ");
        QTest::newRow("build fails") << "Office" << BuildFails << int(LCD) << QString();
        QTest::newRow("build fails while overwriting the active profile")
            << "Before" << BuildFails << int(LCD) << QString();
        QTest::newRow("build fails for a projector")
            << "Office" << BuildFails << int(PROJECTOR) << QString();
        QTest::newRow("the system refuses the profile")
            << "Office" << SystemRefuses << int(LCD) << tool;
        QTest::newRow("the system refuses it while overwriting the active profile")
            << "Before" << SystemRefuses << int(LCD) << tool;
        QTest::newRow("the install tool is killed")
            << "Office" << ToolKilled << int(LCD)
            << standIn + QStringLiteral("was killed by signal 9 (SIGKILL).");
        QTest::newRow("the install tool fails and says why") << "Office" << ToolFails << int(LCD)
                                                             << standIn
                + QStringLiteral(
                    "exited with status 3. It last wrote: cannot reach the colour service");
        QTest::newRow("the install tool hangs")
            << "Office" << ToolHangs << int(LCD)
            << standIn + QStringLiteral("was stopped after its time limit of 0.3 s.");
        QTest::newRow("the install tool says done, the default stays")
            << "Office" << ToolSaysDone << int(LCD)
            << standIn
                + QStringLiteral("reported success, but the new profile did not become the "
                                 "default profile of display index 0; its default is ")
                + m_world.iccFolder() + QStringLiteral("/Before.icc.");
        QTest::newRow("the record cannot be written")
            << "Office" << RecordUnwritable << int(LCD)
            << QStringLiteral("The record of your displays' settings could not be written: ");
        QTest::newRow("the system refuses a projector's profile")
            << "Office" << SystemRefuses << int(PROJECTOR) << tool;
    }
    // Whatever fails, the user's previous profile comes back. A failed build is a measuring
    // problem; a failed activation is not, and the page says what the system or the record
    // answered.
    void failuresKeepThePreviousProfile()
    {
        QFETCH(QString, name);
        QFETCH(SaveFault, fault);
        QFETCH(int, monitorType);
        QFETCH(QString, reason);
        const bool projector = monitorType == PROJECTOR;
        const QString record = m_world.filePath(QStringLiteral("originals/Display Originals.json"));
        QVERIFY(QDir().mkpath(QFileInfo(record).path()));
        QFile::remove(record);

        DisplayRunRig run(m_world, 0, record);
        QVERIFY(run.startRun());
        run.branch.monitorType = MonitorType(monitorType);
        if (fault != BuildFails)
            QVERIFY(run.measure());
        const QString target = run.icc(name + QStringLiteral(".icc"));
        ProfileCreateThread thread(nullptr);
        SavePage page(run, thread);
        page.view.showPage(PageActionNext);
        page.type(name);

        ModalBoxes boxes;
        if (QFileInfo::exists(target))
            boxes.answer({QStringLiteral("Yes")});
        if (fault == SystemRefuses)
            WorldState().updateSection(QStringLiteral("profileStore"),
                [](QJsonObject &s) { s.insert(QStringLiteral("refuseActivations"), 1); });
        if (fault == ToolKilled || fault == ToolFails || fault == ToolHangs
            || fault == ToolSaysDone)
            // Only the tool that never ends waits for a limit, a short one.
            useFailingInstallTool(
                m_world.filePath(QStringLiteral("tool.sh")), fault, fault == ToolHangs ? 300 : 0);
        std::unique_ptr<FullFolder> full;
        if (fault == RecordUnwritable)
            full = std::make_unique<FullFolder>(QFileInfo(record).path());
        const QString recordedBefore = run.recordValue(QStringLiteral("ProfileCreatedDate"));
        page.save();
        QVERIFY(page.waitForResult());
        full.reset();
        useFailingInstallTool(QString());
        QTRY_VERIFY_WITH_TIMEOUT(boxes.allAnswered(), kHangGuardMs);
        // The record goes on describing the profile the display has, not the one refused.
        QCOMPARE(run.recordValue(QStringLiteral("ProfileCreatedDate")), recordedBefore);

        // The error panel with the message and what explains it; Try Again is offered.
        QCOMPARE(page.panel(), 1);
        // As it reads: the zero-width spaces that let a long word wrap show as nothing.
        const QString message = page.find<QLabel>("lblErrorMsg")->text().remove(QChar(0x200B));
        if (fault == BuildFails) {
            QCOMPARE(message, QStringLiteral("Error encountered while calculating the profile."));
            QCOMPARE(page.shows("lblErrorInfo_KELO"), !projector);
            QCOMPARE(page.shows("lblProjectorErrorInfo"), projector);
            if (!projector)
                QCOMPARE(page.find<QLabel>("lblErrorInfo_KELO")->text(),
                    QStringLiteral("Tintoro Display has encountered a measurement problem.  "
                                   "Please check to be sure that Tintoro Calibrator  is properly "
                                   "mounted on your display.  Click \"Try Again\" when you are "
                                   "ready to continue or \"Home\" to cancel."));
        } else {
            // The file stays saved, as the page says; the reason names it or the record.
            QVERIFY2(message.startsWith(
                         QStringLiteral("Your profile has been successfully created, however "
                                        "there was a problem activating your profile with the "
                                        "system.\n\n"))
                    && message.contains(reason),
                qPrintable(message));
            QVERIFY2(
                message.contains(fault == RecordUnwritable ? record : target), qPrintable(message));
            QVERIFY(!page.shows("lblErrorInfo_KELO"));
            QVERIFY(!page.shows("lblProjectorErrorInfo"));
            // The log says it as well.
            const QString activating = QStringLiteral("Could not activate %1: ").arg(target);
            QVERIFY2(std::any_of(run.logger.lines.cbegin(), run.logger.lines.cend(),
                         [&](const QString &line) {
                             return line.startsWith(activating) && line.contains(reason);
                         }),
                qPrintable(run.logger.lines.join(QLatin1Char('\n'))));
            QVector<unsigned short> savedLut;
            QVERIFY(DisplayProfileUtil::extractVideoLuts(target, savedLut));
        }
        QVERIFY(page.find<QPushButton>("errorRetry")->isEnabled());
        QVERIFY(!page.footerButton("btnNext")->isEnabled());
        QVERIFY(run.branch.profileFailed);
        QVERIFY(!run.manager.isNewProfileStored());

        // The user's previous profile: its file as it was, and on the display again.
        QCOMPARE(DisplayRunRig::bytes(run.originalPath), run.originalBytes);
        QCOMPARE(m_world.defaultProfile(run.kDisplay), run.originalPath);
        QCOMPARE(m_world.lut(run.kDisplay), run.originalLut);
        // ...and what the record puts back at the quit, or after a crash.
        DisplayOriginalsRecord::Contents kept;
        QStringList refused;
        QString problem;
        QCOMPARE(DisplayOriginalsRecord::read(record, kept, refused, problem),
            DisplayOriginalsRecord::Outcome::Read);
        QCOMPARE(kept.entries.size(), 1);
        QCOMPARE(kept.entries.first().profilePath, run.originalPath);
        QCOMPARE(kept.entries.first().lut, run.originalLut);

        // Try Again goes back to measure again; the typed name stays.
        QSignalSpy completed(&page.model, SIGNAL(sgPageCompleted(PageAction)));
        QTest::mouseClick(page.find<QPushButton>("errorRetry"), Qt::LeftButton);
        QCOMPARE(completed.size(), 1);
        QCOMPARE(completed.first().first().value<PageAction>(), PageActionPrevious);
        page.view.showPage(PageActionNext);
        QCOMPARE(page.find<QLineEdit>("txtProfileName")->text(), name + QStringLiteral(".icc"));
        QVERIFY(page.find<QPushButton>("btnSave")->isEnabled());
    }

    // The install tool's last line is one word wider than the page: on the error panel it wraps,
    // and the user reads it to its end, the "…" of the cut line.
    void toolsLongWordWrapsOnThePage()
    {
        const QString record = m_world.filePath(QStringLiteral("originals/Display Originals.json"));
        QVERIFY(QDir().mkpath(QFileInfo(record).path()));
        QFile::remove(record);
        DisplayRunRig run(m_world, 0, record);
        QVERIFY(run.startRun());
        QVERIFY(run.measure());
        ProfileCreateThread thread(nullptr);
        SavePage page(run, thread);
        page.view.showPage(PageActionNext);
        page.type(QStringLiteral("Long Word"));
        const int windowWidth = page.window.width();
        useFailingInstallTool(m_world.filePath(QStringLiteral("tool.sh")), ToolFailsWithALongWord);
        page.save();
        QVERIFY(page.waitForResult());
        useFailingInstallTool(QString());
        QCOMPARE(page.panel(), 1);

        auto *label = page.find<QLabel>("lblErrorMsg");
        QVERIFY2(QString(label->text())
                     .remove(QChar(0x200B))
                     .endsWith(QStringLiteral("It last wrote: ") + QString(300, QLatin1Char('x'))
                         + QChar(0x2026)),
            qPrintable(label->text()));
        // The program's window cannot grow: the text fits the label in the page's own width.
        QCOMPARE(page.window.width(), windowWidth);
        // Laid out as the label draws it, in its width.
        const QRect area = label->contentsRect();
        const QRect needed = QFontMetrics(label->font())
                                 .boundingRect(QRect(0, 0, area.width(), 1 << 20),
                                     int(label->alignment()) | Qt::TextWordWrap, label->text());
        QVERIFY2(needed.width() <= area.width() + 2,
            qPrintable(QStringLiteral("text %1 px wide in a label of %2 px")
                           .arg(needed.width())
                           .arg(area.width())));
    }

    // A profile whose file cannot be written keeps the run: the page says which file and why,
    // records and installs nothing, and saves under another name without measuring again.
    void unwrittenFileKeepsTheRun_data()
    {
        QTest::addColumn<int>("obstacle");
        QTest::addColumn<QString>("name");
        QTest::newRow("a link at the name, the display's default")
            << int(LinkAtTheName) << "Current";
        QTest::newRow("full disk") << int(FullDisk) << "Office";
        QTest::newRow("full disk, over the display's own profile") << int(FullDisk) << "Before";
        QTest::newRow("read-only folder") << int(ReadOnlyFolder) << "Office";
        QTest::newRow("read-only folder, over the display's own profile")
            << int(ReadOnlyFolder) << "Before";
        QTest::newRow("name too long for the file system")
            << int(NameTooLong) << QString(300, QLatin1Char('x'));
    }
    void unwrittenFileKeepsTheRun()
    {
        QFETCH(int, obstacle);
        QFETCH(QString, name);
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun(true, obstacle == LinkAtTheName));
        QVERIFY(run.measure());
        const int pairs = measuredPairs(run.branch.getCxfIORef());
        QVERIFY(pairs > 0);
        ProfileCreateThread thread(nullptr);
        SavePage page(run, thread);
        page.view.showPage(PageActionNext);
        page.type(name);
        const QString target = run.icc(name + QStringLiteral(".icc"));
        const bool existed = AtomicFile::exists(target);

        std::unique_ptr<FullFolder> full;
        std::unique_ptr<UnwritableFolder> readOnly;
        if (obstacle == FullDisk)
            full = std::make_unique<FullFolder>(m_world.iccFolder());
        if (obstacle == ReadOnlyFolder) {
            readOnly = std::make_unique<UnwritableFolder>(m_world.iccFolder());
            if (!readOnly->refusesFiles())
                QSKIP("This file system lets every user write everywhere.");
        }
        // What the program's file writer says of this file now.
        QString reason;
        QVERIFY(!AtomicFile::write(target, QByteArray("probe"), QFileDevice::ReadOwner, &reason));
        QVERIFY(!reason.isEmpty());
        const int refusedBefore = FullFolder::refusedWrites();

        QSignalSpy completed(&page.model, SIGNAL(sgPageCompleted(PageAction)));
        const QVector<quint16> measuringLut = m_world.lut(run.kDisplay);
        EveryBox boxes;
        page.save();
        QVERIFY(page.waitForResult());
        if (full)
            QVERIFY(FullFolder::refusedWrites() > refusedBefore);
        full.reset();
        readOnly.reset();

        // The page names the file and the reason, ready for another name; it asked nothing
        // but whether to overwrite.
        QCOMPARE(boxes.texts,
            existed ? QStringList {QStringLiteral("<%1.icc> already exists. Overwrite?").arg(name)}
                    : QStringList());
        // File names in angle brackets are names, not markup.
        for (Qt::TextFormat format : qAsConst(boxes.formats))
            QCOMPARE(format, Qt::PlainText);
        QCOMPARE(page.panel(), 0);
        QVERIFY(page.shows("lblSaveErrorMsg"));
        QCOMPARE(page.find<QLabel>("lblSaveErrorMsg")->textFormat(), Qt::PlainText);
        // A full disk is no matter of the name; a name too long is told before the build.
        const QString told = obstacle == FullDisk
            ? QStringLiteral("Unable to save the profile %1.icc: the disk that holds the folder %2 "
                             "is full. Make room on it, then click \"Save\" again; the name can "
                             "stay as it is.")
                  .arg(name, m_world.iccFolder())
            : obstacle == NameTooLong
            ? QStringLiteral("The profile name is too long: a file name in %1 can have at most "
                             "255 bytes, and this one has %2. Please enter a shorter profile name.")
                  .arg(m_world.iccFolder())
                  .arg(name.size() + 4)
            : QStringLiteral("Unable to save the profile as %1: %2. Please enter another profile "
                             "name and click \"Save\" again.")
                  .arg(target, reason);
        QCOMPARE(page.find<QLabel>("lblSaveErrorMsg")->text(), told);
        QVERIFY(!page.shows("progressBarContainerWidget"));
        QVERIFY(page.find<QLineEdit>("txtProfileName")->isEnabled());
        QVERIFY(page.find<QPushButton>("btnSave")->isEnabled());
        QVERIFY(!page.footerButton("btnNext")->isEnabled());
        QVERIFY(!page.footerButton("btnPrevious")->isEnabled());

        // The run keeps its measurements and does not go back to measuring; nothing was
        // recorded or installed; the user's files and display are as before the run.
        QCOMPARE(completed.size(), 0);
        QCOMPARE(measuredPairs(run.branch.getCxfIORef()), pairs);
        QCOMPARE(run.recordValue(QStringLiteral("ProfileFilename")), QString());
        QVERIFY(run.manager.installs.isEmpty());
        QVERIFY(!run.manager.isNewProfileStored());
        QCOMPARE(AtomicFile::exists(target), existed);
        QCOMPARE(QFileInfo(target).isSymLink(), obstacle == LinkAtTheName);
        QCOMPARE(DisplayRunRig::bytes(run.originalPath), run.originalBytes);
        QCOMPARE(m_world.defaultProfile(run.kDisplay), run.originalPath);
        // A name refused before the build left the display as the run had it.
        QCOMPARE(
            m_world.lut(run.kDisplay), obstacle == NameTooLong ? measuringLut : run.originalLut);

        // Saved under another name from the same measurements, as any save ends.
        page.type(QStringLiteral("Second"));
        page.save();
        QVERIFY(page.waitForResult());
        QVERIFY(page.shows("lblProfileSuccessful"));
        QVERIFY(!page.shows("lblSaveErrorMsg"));
        QVERIFY(page.footerButton("btnNext")->isEnabled());
        QCOMPARE(completed.size(), 0);
        const QString second = run.icc(QStringLiteral("Second.icc"));
        QCOMPARE(run.branch.profilePath, second);
        QVERIFY(!run.branch.profileFailed);
        QCOMPARE(run.recordValue(QStringLiteral("ProfileFilename")), QStringLiteral("Second.icc"));
        QCOMPARE(run.manager.installs, QStringList {second});
        QVERIFY(run.manager.isNewProfileStored());
        QCOMPARE(m_world.defaultProfile(run.kDisplay), second);
        QVector<unsigned short> lut;
        QVERIFY(DisplayProfileUtil::extractVideoLuts(second, lut));
        QCOMPARE(m_world.lut(run.kDisplay), lut);
        QCOMPARE(DisplayRunRig::bytes(run.originalPath), run.originalBytes);
        QCOMPARE(boxes.texts.size(), existed ? 1 : 0);
    }

    // A display named with 200 characters: the page proposes a name that fits, and it is
    // saved as proposed and made the display's default, also over the display's own profile
    // of that name, whose copy is kept.
    void proposedNameOfALongDisplayNameIsSaved_data()
    {
        QTest::addColumn<bool>("overOwnProfile");
        QTest::newRow("a new file") << false;
        QTest::newRow("over the display's own profile of that name") << true;
    }
    void proposedNameOfALongDisplayNameIsSaved()
    {
        QFETCH(bool, overOwnProfile);
        const QString display = QStringLiteral("\u00C9cran ")
            + QString::fromUtf8("\xE8\xA1\xA8\xE7\xA4\xBA").repeated(97);
        DisplayRunRig run(m_world);
        run.monitor.displayName = display;
        run.monitor.monitorDisplayName = display;
        run.branch.deviceName = display;
        // As the settings page proposes it.
        const QString proposed = ProfileFileUtility::profileFileName(run.branch);
        run.branch.profileName = proposed;
        run.branch.profilePath = ProfileFileUtility::profileFilePath(proposed);
        if (overOwnProfile)
            run.originalName = proposed;
        QVERIFY(run.startRun());
        QVERIFY(run.measure());
        ProfileCreateThread thread(nullptr);
        SavePage page(run, thread);
        page.view.showPage(PageActionNext);
        QCOMPARE(page.find<QLineEdit>("txtProfileName")->text(), proposed);

        EveryBox boxes;
        page.save();
        QVERIFY(page.waitForResult());
        QVERIFY2(page.shows("lblProfileSuccessful"),
            qPrintable(page.find<QLabel>("lblSaveErrorMsg")->text()));
        QCOMPARE(boxes.texts,
            overOwnProfile
                ? QStringList {QStringLiteral("<%1> already exists. Overwrite?").arg(proposed)}
                : QStringList());
        const QString saved = run.icc(proposed);
        QVERIFY(QFileInfo(saved).isFile());
        QCOMPARE(run.branch.profilePath, saved);
        QCOMPARE(m_world.defaultProfile(run.kDisplay), saved);
        QCOMPARE(run.recordValue(QStringLiteral("ProfileFilename")), proposed);
        QVERIFY(run.manager.isNewProfileStored());
        if (overOwnProfile) {
            const QString kept = DisplaySavePageModel::keptProfilePath(saved);
            QCOMPARE(DisplayRunRig::bytes(kept), run.originalBytes);
            QCOMPARE(run.manager.getOriginalProfileName(), kept);
        }
    }

    void keptCopyOfALongNameFits_data()
    {
        QTest::addColumn<QString>("base"); // the overwritten profile's name, without ".icc"
        QTest::addColumn<int>("kept"); // UTF-16 units of it in the copy's name
        QTest::newRow("short") << QStringLiteral("Before") << 6;
        // With " (original).icc", 15 bytes, 240 is the most that fits 255.
        QTest::newRow("just fits") << QString(240, QLatin1Char('a')) << 240;
        QTest::newRow("typed to the limit") << QString(251, QLatin1Char('a')) << 240;
        // Three bytes each: 80 of them fit.
        QTest::newRow("CJK to the limit") << QString(83, QChar(0x753B)) << 80;
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("a surrogate pair at the edge")
            << QString(238, QLatin1Char('a')) + face + QStringLiteral("bb") << 238;
    }

    // The copy of a profile about to be written over always has a name the file system takes:
    // a name typed to the limit leaves no room for the mark, and without the copy the original
    // would be lost.
    void keptCopyOfALongNameFits()
    {
        QFETCH(QString, base);
        QFETCH(int, kept);
        const QString path = DisplaySavePageModel::keptProfilePath(
            m_world.filePath(base + QStringLiteral(".icc")));
        QCOMPARE(QFileInfo(path).path(), DisplaySavePageModel::keptProfilesFolder());
        const QString name = QFileInfo(path).fileName();
        QCOMPARE(name, base.left(kept) + QStringLiteral(" (original).icc"));
        QVERIFY(QFile::encodeName(name).size() <= 255);
    }

    void overwritingTheActiveProfileKeepsTheOriginal()
    {
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        QVERIFY(run.measure());
        ProfileCreateThread thread(nullptr);
        SavePage page(run, thread);
        page.view.showPage(PageActionNext);

        // No: nothing happens and another name can be typed.
        page.type(QStringLiteral("Before"));
        ModalBoxes boxes;
        boxes.answer({QStringLiteral("No")});
        page.save();
        QTRY_VERIFY_WITH_TIMEOUT(boxes.allAnswered(), kHangGuardMs);
        QCOMPARE(boxes.titles, QStringList {QStringLiteral("TintoroDisplay")});
        QCOMPARE(
            boxes.texts, QStringList {QStringLiteral("<Before.icc> already exists. Overwrite?")});
        QVERIFY(!page.shows("progressBarContainerWidget"));
        QVERIFY(page.find<QPushButton>("btnSave")->isEnabled());
        QVERIFY(page.find<QLineEdit>("txtProfileName")->isEnabled());
        QVERIFY(!thread.isRunning());
        QCOMPARE(DisplayRunRig::bytes(run.originalPath), run.originalBytes);

        // Yes: the new profile takes the file; the original is kept in a private folder.
        boxes.answer({QStringLiteral("Yes")});
        page.save();
        QVERIFY(page.waitForResult());
        QVERIFY(page.shows("lblProfileSuccessful"));
        QVERIFY(DisplayRunRig::bytes(run.originalPath) != run.originalBytes);
        const QString kept = DisplaySavePageModel::keptProfilePath(run.originalPath);
        QVERIFY(kept.startsWith(FileUtility::getInstance()->getApplicationDataPath()));
        QVERIFY(QFileInfo(kept).path() != QDir::tempPath());
        QCOMPARE(DisplayRunRig::bytes(kept), run.originalBytes);
        QCOMPARE(QFileInfo(QFileInfo(kept).path()).permissions()
                & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
        QCOMPARE(run.manager.getOriginalProfileName(), kept);
        QCOMPARE(run.utility.getOriginalProfileName(), kept);
        QCOMPARE(m_world.defaultProfile(run.kDisplay), run.originalPath);
        QVERIFY(m_world.lut(run.kDisplay) != run.originalLut);
    }

    // Refused by the system, then saved again under the same name: the kept copy stays the
    // display's original throughout.
    void retryAfterRefusedOverwriteKeepsTheOriginal()
    {
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        QuickProfileCreateThread thread;
        SavePage page(run, thread);
        page.view.showPage(PageActionNext);
        page.type(QStringLiteral("Before"));
        run.manager.refused = run.originalPath;
        ModalBoxes boxes;
        boxes.answer({QStringLiteral("Yes")});
        page.save();
        QVERIFY(page.waitForResult());
        QCOMPARE(page.panel(), 1);
        QCOMPARE(DisplayRunRig::bytes(run.originalPath), run.originalBytes);

        QTest::mouseClick(page.find<QPushButton>("errorRetry"), Qt::LeftButton);
        page.view.showPage(PageActionNext);
        run.manager.refused.clear();
        boxes.answer({QStringLiteral("Yes")});
        page.save();
        QVERIFY(page.waitForResult());
        QVERIFY(page.shows("lblProfileSuccessful"));
        QCOMPARE(thread.paths.size(), 2);
        QVERIFY(DisplayRunRig::bytes(run.originalPath) != run.originalBytes);
        const QString kept = DisplaySavePageModel::keptProfilePath(run.originalPath);
        QCOMPARE(DisplayRunRig::bytes(kept), run.originalBytes);
        QCOMPARE(run.manager.getOriginalProfileName(), kept);
        QCOMPARE(m_world.defaultProfile(run.kDisplay), run.originalPath);
    }

    void typedNamesAreCleaned_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("question"); // empty: none asked
        QTest::addColumn<QString>("saved"); // empty: nothing saved
        QTest::newRow("plain") << "Office" << QString() << "Office.icc";
        QTest::newRow("own extension in capitals") << "Office.ICM" << QString() << "Office.icm";
        QTest::newRow("colon") << "my:display"
                               << "The filename chosen for the profile is not valid. Use "
                                  "mydisplay.icc instead?"
                               << "mydisplay.icc";
        QTest::newRow("climbing out of the folder")
            << "../../evil"
            << "The filename chosen for the profile is not valid. Use ....evil.icc instead?"
            << "....evil.icc";
        QTest::newRow("absolute path") << "/etc/passwd"
                                       << "The filename chosen for the profile is not valid. Use "
                                          "etcpasswd.icc instead?"
                                       << "etcpasswd.icc";
        QTest::newRow("line break") << "Office\nAnnex"
                                    << "The filename chosen for the profile is not valid. Use "
                                       "OfficeAnnex.icc instead?"
                                    << "OfficeAnnex.icc";
        QTest::newRow("blanks around")
            << "  Office  "
            << "The filename chosen for the profile is not valid. Use Office.icc instead?"
            << "Office.icc";
        QTest::newRow("only blanks") << "   " << QString() << QString();
        QTest::newRow("only forbidden characters") << "<|>" << QString() << QString();
        QTest::newRow("only an extension") << ".icc" << QString() << QString();
    }
    void typedNamesAreCleaned()
    {
        QFETCH(QString, typed);
        QFETCH(QString, question);
        QFETCH(QString, saved);
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        QuickProfileCreateThread thread;
        SavePage page(run, thread);
        page.view.showPage(PageActionNext);
        page.type(typed);

        ModalBoxes boxes;
        if (!question.isEmpty())
            boxes.answer({QStringLiteral("Yes")});
        page.save();
        if (!question.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(boxes.allAnswered(), kHangGuardMs);
        QCOMPARE(boxes.texts, question.isEmpty() ? QStringList() : QStringList {question});
        if (saved.isEmpty()) {
            QVERIFY(thread.paths.isEmpty());
            QVERIFY(page.shows("lblProfileNameErrorMsg"));
            QVERIFY(page.find<QPushButton>("btnSave")->isEnabled());
            return;
        }
        QCOMPARE(thread.paths, QStringList {run.icc(saved)});
        QVERIFY(page.waitForResult());
        QVERIFY(page.shows("lblProfileSuccessful"));
        QStringList expected {QStringLiteral("Before.icc"), saved};
        expected.sort();
        QCOMPARE(
            QDir(m_world.iccFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        if (!question.isEmpty())
            QCOMPARE(page.find<QLineEdit>("txtProfileName")->text(), saved);
    }

    void panelsFollowTheMonitorType_data()
    {
        QTest::addColumn<int>("monitorType");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("successText"); // shown after a save
        QTest::addColumn<QString>("errorText"); // shown after a failure
        QTest::newRow("display") << int(LCD) << "Save_Profile.htm"
                                 << "displayText"
                                 << "lblErrorInfo_KELO";
        QTest::newRow("projector") << int(PROJECTOR) << "Projector_Save.htm"
                                   << "projectorText"
                                   << "lblProjectorErrorInfo";
    }
    void panelsFollowTheMonitorType()
    {
        QFETCH(int, monitorType);
        QFETCH(QString, help);
        QFETCH(QString, successText);
        QFETCH(QString, errorText);
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        run.branch.monitorType = MonitorType(monitorType);
        QuickProfileCreateThread thread;
        SavePage page(run, thread);
        page.view.showPage(PageActionNext);
        QCOMPARE(page.view.helpPageName(), help);
        page.type(QStringLiteral("Office"));
        page.save();
        QVERIFY(page.waitForResult());
        QVERIFY(page.shows(qPrintable(successText)));
        for (const char *text : {"displayText", "projectorText"})
            QCOMPARE(page.shows(text), successText == QLatin1String(text));

        // The run measured again after a build that failed.
        SavePage retry(run, thread);
        QSignalSpy errors(&retry.model, SIGNAL(sgShowProfileCreationError(QString, bool)));
        retry.view.showPage(PageActionNext);
        retry.type(QStringLiteral("Other"));
        thread.failBuild = true;
        retry.save();
        QVERIFY(retry.waitForResult());
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().at(1).toBool(), monitorType == PROJECTOR);
        QCOMPARE(retry.panel(), 1);
        for (const char *text : {"lblErrorInfo_KELO", "lblProjectorErrorInfo"})
            QCOMPARE(retry.shows(text), errorText == QLatin1String(text));
    }

    void emptyNameCannotBeSaved()
    {
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        QuickProfileCreateThread thread;
        SavePage page(run, thread);
        run.branch.profileName = QStringLiteral("Studio Panel_D65_202612121200.icc");
        page.view.showPage(PageActionNext);
        auto *field = page.find<QLineEdit>("txtProfileName");
        QCOMPARE(field->text(), run.branch.profileName);
        QVERIFY(!page.shows("lblProfileNameErrorMsg"));
        field->clear();
        QVERIFY(page.shows("lblProfileNameErrorMsg"));
        QCOMPARE(page.find<QLabel>("lblProfileNameErrorMsg")->text(),
            QStringLiteral("Oops! Invalid profile name. Please re-enter a profile name."));
        QVERIFY(!page.find<QPushButton>("btnSave")->isEnabled());
        QTest::keyClicks(field, QStringLiteral("O"));
        QVERIFY(!page.shows("lblProfileNameErrorMsg"));
        QVERIFY(page.find<QPushButton>("btnSave")->isEnabled());
    }

    // Shown again after Try Again, the page still handles one result and one completion once.
    void showingAgainConnectsNothingTwice()
    {
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        QuickProfileCreateThread thread;
        SavePage page(run, thread);
        page.view.showPage(PageActionNext);
        page.view.showPage(PageActionPrevious);
        page.view.showPage(PageActionNext);
        page.type(QStringLiteral("Office"));
        QSignalSpy recorded(&page.model, SIGNAL(sgShowPostSaveOptions()));
        page.save();
        QVERIFY(page.waitForResult());
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(run.manager.installs, QStringList {run.icc(QStringLiteral("Office.icc"))});
        QSignalSpy completed(&page.model, SIGNAL(sgPageCompleted(PageAction)));
        QTest::mouseClick(page.footerButton("btnNext"), Qt::LeftButton);
        QCOMPARE(completed.size(), 1);
    }

    void skippedGenerationNeedsAProfileFile_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("profile file there") << true;
        QTest::newRow("no profile file") << false;
    }
    void skippedGenerationNeedsAProfileFile()
    {
        QFETCH(bool, fileThere);
        SettingsStore::open()->setValue(QStringLiteral("SkipDataGeneration"), true);
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        QuickProfileCreateThread thread;
        SavePage page(run, thread);
        const QString path = run.icc(QStringLiteral("Prepared.icc"));
        if (fileThere) {
            TestProfiles::Contents made;
            made.vcgt = DisplayTestWorld::scaledLut(0.7, 0.7, 0.7);
            QVERIFY(TestProfiles::writeDisplayProfile(path, made));
        }
        page.view.showPage(PageActionNext);
        page.type(QStringLiteral("Prepared"));
        ModalBoxes boxes;
        if (fileThere)
            boxes.answer({QStringLiteral("Yes")});
        page.save();
        QVERIFY(page.waitForResult());
        QVERIFY(thread.paths.isEmpty());
        QVERIFY(run.logger.lines.contains(QStringLiteral("Skipping profile generation.")));
        QCOMPARE(page.shows("lblProfileSuccessful"), fileThere);
        QCOMPARE(run.manager.isNewProfileStored(), fileThere);
        QCOMPARE(m_world.defaultProfile(run.kDisplay), fileThere ? path : run.originalPath);
        QCOMPARE(run.recordValue(QStringLiteral("ProfileFilename")),
            fileThere ? QStringLiteral("Prepared.icc") : QString());
        SettingsStore::open()->remove(QStringLiteral("SkipDataGeneration"));
    }

    // While the worker builds, the page reads nothing of the run's profile object, parameters
    // or record: the user's reminder choices go to the record only.
    void buildOwnsTheProfileObjectWhileItRuns()
    {
        DisplayRunRig run(m_world);
        QVERIFY(run.startRun());
        QVERIFY(run.measure());
        ProfileCreateThread thread(nullptr);
        SavePage page(run, thread);
        page.view.showPage(PageActionNext);
        page.type(QStringLiteral("Office"));
        run.branch.measuredLuminance = 118.25;
        run.branch.ambientLux = 1234.5678;
        VnxDisplayProfileObject *object = run.branch.getDisplayProfileObject();
        CxfIO *record = run.branch.getCxfIORef();
        page.save();
        // A reminder change during the build touches the branch's reminder and the record only.
        page.find<QCheckBox>("chkReminder")->setChecked(false);
        page.find<QCheckBox>("chkReminder")->setChecked(true);
        page.find<QComboBox>("cbReminder")->setCurrentIndex(2);
        QVERIFY(page.waitForResult());
        QVERIFY(page.shows("lblProfileSuccessful"));
        QCOMPARE(run.branch.getDisplayProfileObject(), object);
        QCOMPARE(run.branch.getCxfIORef(), record);
        QCOMPARE(run.recordValue(QStringLiteral("Reminder")), QStringLiteral("21"));
        const QStringList lines = run.logger.lines.filter(QStringLiteral("Generating profile"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first(),
            QStringLiteral("Generating profile Office.icc with: WP[D65 (Photo), XYZ 0.950429 1 "
                           "1.0889 Yxy 1 0.31271 0.32902] Luminance[Targ 120/Meas 118.25] "
                           "Ambient[Meas 1234.57] Gamma[2.2 (Default)] PrintMatch[1] Flare[0]"));
    }

    void reminderFollowsTheRecord_data()
    {
        QTest::addColumn<int>("stored"); // 0: no record at all
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("trayStarts");
        QTest::newRow("no record") << 0 << true << 0 << true;
        QTest::newRow("two weeks") << 14 << true << 1 << true;
        QTest::newRow("switched off") << -1 << false << 0 << false;
    }
    void reminderFollowsTheRecord()
    {
        QFETCH(int, stored);
        QFETCH(bool, checked);
        QFETCH(int, index);
        QFETCH(bool, trayStarts);
        DisplayRunRig run(m_world);
        if (stored != 0)
            run.records.updateDisplaySpecificSetting(
                QStringLiteral("Reminder"), stored, run.monitor.monitorDisplayName);
        QuickProfileCreateThread thread;
        SavePage page(run, thread);
        page.view.showPage(PageActionNext);
        QCOMPARE(page.find<QCheckBox>("chkReminder")->isChecked(), checked);
        QCOMPARE(page.find<QComboBox>("cbReminder")->isEnabled(), checked);
        if (checked)
            QCOMPARE(page.find<QComboBox>("cbReminder")->currentIndex(), index);
        QCOMPARE(run.branch.reminder, stored == 0 ? 7 : stored);

        // Closing the main window starts the tray program unless the reminder is off.
        const int started = launches().size();
        const bool trayRuns = trayRunning();
        emit page.window.sgCloseMainWindow();
        QCOMPARE(launches().size(), started + (trayStarts && !trayRuns ? 1 : 0));
    }
};

QTEST_MAIN(SavePageTest)
#include "tst_savepage.moc"
