/*
 * Tests the application update check. Appcast's version comparison and feed parsing are tested
 * directly, and full checks run through UpdateCheckModel against feeds that a TestHttpServer
 * member serves, with the feed address written into the settings store beforehand. Each check is
 * followed through the TwilightUpdater singleton's sgCheckFinished signal and its report window.
 * The checks also look at the request paths the server recorded, the lastCheckUpdate date and the
 * DisplayLogger.txt log. initTestCase fixes the application's version at 1.2.0, so every feed item
 * is newer than, equal to or older than that.
 */
#include "Appcast.h"
#include "AutoUpdater.h"
#include "BroltSettings.h"
#include "HangGuard.h"
#include "SettingsStore.h"
#include "TestHome.h"
#include "TestHttpServer.h"
#include "TwilightUpdater.h"
#include "UpdateCheckModel.h"
#include "Utilities.h"

#include <QDate>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace {
// Wraps items in an RSS 2.0 channel that declares the twilight prefix used by item's version
// attribute; items are pasted in unchecked, so broken XML can be passed to build malformed feeds.
QByteArray appcast(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:twilight=\"http://www.varnex.example/xml-namespaces/"
           "twilight\"><channel><title>TintoroDisplay</title>"
        + items + "</channel></rss>";
}

// One release, with the version in the title and in the enclosure's twilight:version attribute;
// deeplyNestedFeedIsRefused shows the version is read from that attribute even with no title.
QByteArray item(const QByteArray &version)
{
    return "<item><title>TintoroDisplay " + version
        + "</title><enclosure url=\"https://www.varnex.example/TintoroDisplay-" + version
        + ".tar.gz\" twilight:version=\"" + version + "\" length=\"1\"/></item>";
}

void setFeed(const QString &address)
{
    // The check reads its feed address from this key; an empty address falls back to the built-in
    // feed, as builtInFeedWhenNoneIsSet shows.
    SettingsStore::open()->setValue(BroltSettings::SETTINGS_KEY_UPDATE_URL, address);
}

QString displayLog()
{
    // The log is read whole each time, so tests look for a line or count its copies; an unopened
    // file reads as empty text.
    QFile file(Utilities::getInstance()->getLogFolder() + QStringLiteral("DisplayLogger.txt"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}
} // namespace

class UpdateCheckTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void versionsCompare_data();
    void versionsCompare();
    void checkAgainstAppcast_data();
    void checkAgainstAppcast();
    void newerReleaseFoundDuringARunIsToldAfterIt();
    void builtInFeedWhenNoneIsSet();
    void failedInitialisationIsLoggedOnceAndStopsChecks();
    void modelWithoutWindowStartsNothing();
    void finishedAfterModelIsGoneReachesNobody();
    void deeplyNestedFeedIsRefused_data();
    void deeplyNestedFeedIsRefused();
    void checksEndWithinTheirTimeLimit_data();
    void checksEndWithinTheirTimeLimit();
    void reportIsShownByTheProgram_data();
    void reportIsShownByTheProgram();

private:
    // The feed served at a path of the row's own, and set as the one to read; the path.
    QString serveFeedOfRow(const QString &prefix, const QByteArray &feed)
    {
        // Example: prefix "appcast" and row "newer, from the menu" give
        // "/appcast-newer-from-the-menu.xml": spaces become dashes, then commas are dropped.
        const QString path = QStringLiteral("/%1-%2.xml")
                                 .arg(prefix, QString::fromLatin1(QTest::currentDataTag()))
                                 .replace(QLatin1Char(' '), QLatin1Char('-'))
                                 .remove(QLatin1Char(','));
        // The reply is stored before the address is set, so the first request for this path
        // already finds it.
        _server.replies[path] = httpReply("200 OK", "Content-Type: application/rss+xml\r\n", feed);
        setFeed(_server.url(path));
        return path;
    }

    // Maps paths to stored replies and records every requested path; one server serves every test
    // of this object.
    TestHttpServer _server;
};

void UpdateCheckTest::initTestCase()
{
    // Organisation and application names decide where the settings and logs live; 1.2.0 is the
    // version every report compares against.
    QCoreApplication::setOrganizationName(QStringLiteral("Varnex"));
    QCoreApplication::setApplicationName(QStringLiteral("TintoroDisplay"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0"));
    QVERIFY(_server.isListening());
}

void UpdateCheckTest::versionsCompare_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("expected");
    // Missing parts count as zero and parts compare as numbers: "1.2" equals "1.2.0", and "1.10"
    // is newer than "1.9" even though it sorts lower as text.
    QTest::newRow("newer minor") << "1.3"
                                 << "1.2.0" << 1;
    QTest::newRow("same, missing part") << "1.2"
                                        << "1.2.0" << 0;
    QTest::newRow("older build") << "1.2.0"
                                 << "1.2.1" << -1;
    QTest::newRow("numbers, not text") << "1.10"
                                       << "1.9" << 1;
}

void UpdateCheckTest::versionsCompare()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, expected);
    QCOMPARE(Appcast::compareVersions(first, second), expected);
}

void UpdateCheckTest::checkAgainstAppcast_data()
{
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<bool>("userRequested");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reportText");

    // Columns hold the feed, whether the user asked from the menu, the expected outcome and the
    // report's first line, empty when no report may appear. With 1.1.0 and 1.3.0 listed, the
    // report names 1.3.0.
    QTest::newRow("newer, from the menu")
        << appcast(item("1.1.0") + item("1.3.0")) << true << int(TwilightUpdater::UpdateAvailable)
        << "TintoroDisplay 1.3.0 is available; you have 1.2.0.";
    QTest::newRow("newer, at start-up")
        << appcast(item("1.3.0")) << false << int(TwilightUpdater::UpdateAvailable)
        << "TintoroDisplay 1.3.0 is available; you have 1.2.0.";
    QTest::newRow("same, from the menu")
        << appcast(item("1.2.0")) << true << int(TwilightUpdater::UpToDate)
        << "TintoroDisplay 1.2.0 is the newest version available.";
    // A start-up check that finds nothing new opens no report; "1.2" counts as equal to the
    // running 1.2.0.
    QTest::newRow("same, at start-up says nothing")
        << appcast(item("1.2")) << false << int(TwilightUpdater::UpToDate) << QString();
    QTest::newRow("malformed, from the menu")
        << QByteArray("<rss><channel><item>") << true << int(TwilightUpdater::FeedUnreadable)
        << "TintoroDisplay could not read the list of releases: it holds no release it "
           "understands.";
    // An item with no enclosure carries no version, so the feed is unreadable, and at start-up
    // that outcome also opens no report.
    QTest::newRow("no versions, at start-up says nothing")
        << appcast("<item><title>x</title></item>") << false << int(TwilightUpdater::FeedUnreadable)
        << QString();
}

void UpdateCheckTest::checkAgainstAppcast()
{
    QFETCH(QByteArray, feed);
    QFETCH(bool, userRequested);
    QFETCH(int, outcome);
    QFETCH(QString, reportText);

    const QString path = serveFeedOfRow(QStringLiteral("appcast"), feed);
    BroltSettings *settings = BroltSettings::getInstance();
    // Removed so that the date checked at the end can only come from this check.
    SettingsStore::open()->remove(QStringLiteral("lastCheckUpdate"));

    QWidget window;
    UpdateCheckModel model(Utilities::getInstance(), &window);
    model.beginAreUpdatesAvailableCheck(userRequested);
    // Zero is a successful initialisation, after which the TwilightUpdater singleton exists and
    // can be spied on.
    QCOMPARE(model.initResult(), 0);
    TwilightUpdater *updater = TwilightUpdater::existingInstance();
    QVERIFY(updater);
    QSignalSpy finished(updater, &TwilightUpdater::sgCheckFinished);
    // kHangGuardMs bounds each wait, so a check that never finishes fails the test instead of
    // hanging it.
    QVERIFY(finished.wait(kHangGuardMs));

    QCOMPARE(finished.first().first().toInt(), outcome);
    // The last request must be this row's own path, so a feed from an earlier row cannot be the
    // one that was read.
    QCOMPARE(_server.requested.last(), path);
    if (reportText.isEmpty()) {
        QVERIFY(!updater->reportWindow());
    } else {
        QVERIFY(updater->reportWindow());
        QVERIFY(updater->reportWindow()->isVisible());
        // Only the first line of the report is compared; more text may follow it.
        QCOMPARE(updater->reportWindow()->text().section(QLatin1Char('\n'), 0, 0), reportText);
        updater->reportWindow()->close();
    }
    // Every finished check is dated, whatever it found.
    QDateTime checked;
    // Every finished check must have stored a date, and that date must be today.
    QVERIFY(settings->lastCheckUpdate(checked));
    QCOMPARE(checked.date(), QDate::currentDate());
    QVERIFY(
        displayLog().contains(QStringLiteral("Completed check for online application updates.")));
}

// The check at start-up ends while a run measures the display: the newer release is not told
// over the run's patches, but once the run has stopped.
void UpdateCheckTest::newerReleaseFoundDuringARunIsToldAfterIt()
{
    const QString path = QStringLiteral("/appcast-during-a-run.xml");
    _server.replies[path]
        = httpReply("200 OK", "Content-Type: application/rss+xml\r\n", appcast(item("1.3.0")));
    setFeed(_server.url(path));
    QWidget window;
    bool measuring = true;
    UpdateCheckModel model(Utilities::getInstance(), &window);
    // The lambda reads measuring by reference, so setting it false below is what the model sees
    // the next time it asks.
    model.setBusy([&measuring] { return measuring; });
    model.beginAreUpdatesAvailableCheck(false);
    TwilightUpdater *updater = TwilightUpdater::existingInstance();
    QVERIFY(updater);
    QSignalSpy finished(updater, &TwilightUpdater::sgCheckFinished);
    QVERIFY(finished.wait(kHangGuardMs));
    QCOMPARE(finished.last().first().toInt(), int(TwilightUpdater::UpdateAvailable));
    // The check found 1.3.0 but showed nothing while the run was measuring.
    QVERIFY(!updater->reportWindow() || !updater->reportWindow()->isVisible());

    measuring = false;
    // Ending the busy state brings a second sgCheckFinished, and the server sees the feed path
    // twice; this time the report is shown.
    model.onBusyEnded();
    QVERIFY(finished.wait(kHangGuardMs));
    QVERIFY(updater->reportWindow());
    QVERIFY(updater->reportWindow()->isVisible());
    QCOMPARE(updater->reportWindow()->text().section(QLatin1Char('\n'), 0, 0),
        QStringLiteral("TintoroDisplay 1.3.0 is available; you have 1.2.0."));
    updater->reportWindow()->close();
    QCOMPARE(_server.requested.count(path), 2);
}

void UpdateCheckTest::builtInFeedWhenNoneIsSet()
{
    // With an empty address, the updater's feed must be the built-in one.
    setFeed(QString());
    QWidget window;
    // A check would go out to the network: initialise only.
    AutoUpdater updater;
    QCOMPARE(updater.init(&window), 0);
    QCOMPARE(
        TwilightUpdater::existingInstance()->feed().toString(), AutoUpdater::DEFAULT_FEED_ADDRESS);
    QVERIFY(AutoUpdater::DEFAULT_FEED_ADDRESS.endsWith(
        QLatin1String("/Downloads/AutoUpdate/TintoroDisplay_mac_appcast.xml")));
    QCOMPARE(updater.getMainWidget(), &window);
}

void UpdateCheckTest::failedInitialisationIsLoggedOnceAndStopsChecks()
{
    // An ftp address, which makes initialisation return 3; that number appears in the logged line.
    setFeed(QStringLiteral("ftp://example.invalid/feed"));
    const QString line = QStringLiteral("Auto-update library initialization failure = 3.");
    // Copies of the line are counted before and after, so copies left by earlier runs do not
    // count.
    const int before = displayLog().count(line);
    QWidget window;
    UpdateCheckModel model(Utilities::getInstance(), &window);
    // Cleared so that any request these checks make would show up.
    _server.requested.clear();
    model.beginAreUpdatesAvailableCheck(false);
    // A start-up check and a menu check after one failed initialisation: the failure is logged
    // once, and neither check reaches the server.
    model.beginAreUpdatesAvailableCheck(true);
    QVERIFY(model.isInitialized());
    QCOMPARE(model.initResult(), 3);
    QCOMPARE(displayLog().count(line), before + 1);
    QVERIFY(_server.requested.isEmpty());
}

void UpdateCheckTest::modelWithoutWindowStartsNothing()
{
    // Without a window the model never initialises, even for a check the user asked for.
    UpdateCheckModel model(Utilities::getInstance(), nullptr);
    model.beginAreUpdatesAvailableCheck(true);
    QVERIFY(!model.isInitialized());
}

void UpdateCheckTest::finishedAfterModelIsGoneReachesNobody()
{
    const QString path = QStringLiteral("/late.xml");
    _server.replies[path] = httpReply("200 OK", "", appcast(item("1.2.0")));
    setFeed(_server.url(path));
    SettingsStore::open()->remove(QStringLiteral("lastCheckUpdate"));
    QWidget window;
    // Created on the heap so it can be deleted while its check is still running.
    auto *model = new UpdateCheckModel(Utilities::getInstance(), &window);
    model->beginAreUpdatesAvailableCheck(false);
    QSignalSpy finished(TwilightUpdater::existingInstance(), &TwilightUpdater::sgCheckFinished);
    delete model;
    // The updater still finishes the check, but with the model gone, no date is stored, so
    // lastCheckUpdate stays unset.
    QVERIFY(finished.wait(kHangGuardMs));
    QDateTime checked;
    QVERIFY(!BroltSettings::getInstance()->lastCheckUpdate(checked));
}

void UpdateCheckTest::deeplyNestedFeedIsRefused_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("readable");
    // rss, channel, item, enclosure: an appcast's own depth, with room to spare, still reads.
    QTest::newRow("64 levels") << 64 << true;
    // Refused one level past 64, so 64 is the deepest feed that is accepted.
    QTest::newRow("65 levels") << 65 << false;
    // Far past the limit, and refused by the same depth check as 65.
    QTest::newRow("30000 levels") << 30000 << false;
}

// A feed nested deep enough overflowed the parser's stack: it is refused before it is parsed.
void UpdateCheckTest::deeplyNestedFeedIsRefused()
{
    QFETCH(int, levels);
    QFETCH(bool, readable);
    // The appcast's own four levels, then plain elements inside the enclosure.
    const int extra = levels - 4;
    // For 64 levels, 60 <x> elements open inside the enclosure and then 60 close, so the deepest
    // element sits at depth 64.
    const QByteArray feed
        = appcast("<item><enclosure twilight:version=\"1.3.0\">" + QByteArray("<x>").repeated(extra)
            + QByteArray("</x>").repeated(extra) + "</enclosure></item>");
    Appcast parsed;
    QString error;
    QCOMPARE(parsed.parse(feed, &error), readable);
    if (readable) {
        // A feed within the limit parses as usual, and its one item, versioned only through the
        // enclosure attribute, is the newest.
        QVERIFY(parsed.newestItem());
        QCOMPARE(parsed.newestItem()->version, QStringLiteral("1.3.0"));
    } else {
        // The error text must name the nesting, so a refusal for some other reason does not pass.
        QVERIFY2(error.contains(QLatin1String("nested deeper")), qPrintable(error));
    }
}

void UpdateCheckTest::checksEndWithinTheirTimeLimit_data()
{
    QTest::addColumn<bool>("firstUserRequested");
    QTest::addColumn<bool>("secondUserRequested");
    QTest::addColumn<bool>("reported");
    // A report is expected whenever either check came from the menu; two start-up checks stay
    // silent.
    QTest::newRow("from the menu") << true << false << true;
    QTest::newRow("at start-up, then from the menu") << false << true << true;
    QTest::newRow("at start-up only") << false << false << false;
}

// A server that takes the connection and never answers: each check ends at its time limit as a
// failed check, a user who asked meanwhile is told, and the next check runs.
void UpdateCheckTest::checksEndWithinTheirTimeLimit()
{
    QFETCH(bool, firstUserRequested);
    QFETCH(bool, secondUserRequested);
    QFETCH(bool, reported);

    // No reply is stored for this path. The data tag keeps each row's path distinct, so request
    // counts belong to one row.
    const QString silent = QStringLiteral("/silent-%1.xml")
                               .arg(QTest::currentDataTag())
                               .replace(QLatin1Char(' '), QLatin1Char('-'));
    setFeed(_server.url(silent));
    SettingsStore::open()->remove(QStringLiteral("lastCheckUpdate"));
    TwilightUpdater *updater = TwilightUpdater::instance();
    // The default must be in force before the test changes it, and it is restored before the
    // follow-up check below.
    QCOMPARE(updater->timeLimit(), TwilightUpdater::DEFAULT_TIME_LIMIT_MS);
    // Long enough for the request to reach the server on a loaded machine: the check is still
    // waiting when it is asked for again. The silent server is waited for that long.
    updater->setTimeLimit(3000);
    // A report left open by an earlier test would be mistaken for this one's, so it is closed and
    // the test waits until reportWindow is empty.
    if (QMessageBox *old = updater->reportWindow())
        old->close();
    QTRY_VERIFY_WITH_TIMEOUT(!updater->reportWindow(), kHangGuardMs);

    QWidget window;
    UpdateCheckModel model(Utilities::getInstance(), &window);
    QSignalSpy finished(updater, &TwilightUpdater::sgCheckFinished);
    model.beginAreUpdatesAvailableCheck(firstUserRequested);
    // Asked again while the first check waits: it joins the first.
    QTRY_VERIFY_WITH_TIMEOUT(_server.requested.contains(silent), kHangGuardMs);
    // The second check starts only after the server holds the first request, so it always meets a
    // check that is already waiting.
    model.beginAreUpdatesAvailableCheck(secondUserRequested);
    QVERIFY(finished.wait(kHangGuardMs));
    // The joined checks end together: one signal, one request, and a FeedUnreadable outcome.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), int(TwilightUpdater::FeedUnreadable));
    QCOMPARE(_server.requested.count(silent), 1);
    if (reported) {
        QVERIFY(updater->reportWindow());
        QVERIFY(updater->reportWindow()->isVisible());
        // The report must give the time limit as the cause.
        QVERIFY2(updater->reportWindow()->text().contains(QLatin1String("did not answer within")),
            qPrintable(updater->reportWindow()->text()));
        updater->reportWindow()->close();
    } else {
        QVERIFY(!updater->reportWindow());
    }

    // The next check is not held by the silent one; it has the time it would have.
    updater->setTimeLimit(TwilightUpdater::DEFAULT_TIME_LIMIT_MS);
    const QString path = QStringLiteral("/after-%1.xml")
                             .arg(QTest::currentDataTag())
                             .replace(QLatin1Char(' '), QLatin1Char('-'));
    _server.replies[path] = httpReply("200 OK", "", appcast(item("1.2.0")));
    setFeed(_server.url(path));
    // The updater is pointed at the new feed directly, and checkForUpdates(true) runs a
    // user-requested check without the model.
    updater->configure(QUrl(_server.url(path)), nullptr, nullptr, nullptr);
    updater->checkForUpdates(true);
    QVERIFY(finished.wait(kHangGuardMs));
    // last() is used because the spy still holds the first check's signal; 1.2.0 is up to date,
    // and a menu check opens a report for that too.
    QCOMPARE(finished.last().first().toInt(), int(TwilightUpdater::UpToDate));
    QVERIFY(updater->reportWindow());
    updater->reportWindow()->close();
}

void UpdateCheckTest::reportIsShownByTheProgram_data()
{
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<bool>("userRequested");
    QTest::addColumn<QString>("reportText");
    QTest::newRow("newer, at start-up")
        << appcast(item("1.3.0")) << false << "TintoroDisplay 1.3.0 is available; you have 1.2.0.";
    QTest::newRow("same, from the menu") << appcast(item("1.2.0")) << true
                                         << "TintoroDisplay 1.2.0 is the newest version available.";
    QTest::newRow("malformed, from the menu")
        << QByteArray("<rss>") << true
        << "TintoroDisplay could not read the list of releases: it holds no release it "
           "understands.";
}

// Each report of a check is handed to the program, which shows it when it may (a run measuring
// holds it): the framework does not show it itself.
void UpdateCheckTest::reportIsShownByTheProgram()
{
    QFETCH(QByteArray, feed);
    QFETCH(bool, userRequested);
    QFETCH(QString, reportText);
    serveFeedOfRow(QStringLiteral("handed"), feed);
    QWidget window;
    UpdateCheckModel model(Utilities::getInstance(), &window);
    QList<QPointer<QWidget>> handed;
    // QPointer, so a report deleted before the comparison shows up as null instead of a dangling
    // pointer.
    model.setReportShower([&handed](QWidget *report) { handed << report; });
    model.beginAreUpdatesAvailableCheck(userRequested);
    TwilightUpdater *updater = TwilightUpdater::existingInstance();
    QVERIFY(updater);
    QSignalSpy finished(updater, &TwilightUpdater::sgCheckFinished);
    QVERIFY(finished.wait(kHangGuardMs));
    QMessageBox *report = updater->reportWindow();
    QVERIFY(report);
    // The report is handed over exactly once, is the same object as reportWindow, and is not yet
    // visible: showing it is left to the callback.
    QCOMPARE(handed.size(), 1);
    QCOMPARE(handed.first().data(), static_cast<QWidget *>(report));
    QVERIFY(!report->isVisible());
    QCOMPARE(report->text().section(QLatin1Char('\n'), 0, 0), reportText);
    report->close();
}

TINTORO_GUI_TEST_MAIN(UpdateCheckTest)
#include "tst_updatecheck.moc"
