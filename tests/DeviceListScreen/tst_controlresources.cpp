/*
 * Tests the helper that loads images and opens help videos. initTestCase points the helper at a
 * temporary folder holding a local Intro.mov and a 4 x 3 PNG. It also points the video URL
 * template at a local HTTP server that answers the German Intro with a page and the French one
 * with 404. A counter records each time the helper asks whether the server is up. Each test
 * compares the URLs recorded as opened since init() with what the language, server state and local
 * files call for. The tests also check the progress dialog, the not-found message and the encoding
 * of the query.
 */
#include "../Common/TestHome.h"
#include "../Wizard/TestHttpServer.h"
#include "ControlResourceHelper.h"
#include "WorldState.h"

#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace {
// Reads the URLs the world state recorded as opened. The list keeps entries from earlier tests, so
// callers slice it from a saved size.
QStringList openedUrls()
{
    QStringList urls;
    WorldState().openedUrls(urls);
    return urls;
}
} // namespace

class TestControlResources : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _folder;
    TestHttpServer _server;
    QString _localVideo;
    // Number of calls to the server-up callback in the current test; reset in init().
    int _serverChecks = 0;
    // Size of the opened-URL list when the current test began, taken in init().
    int _openedBefore = 0;

    // What this test opened so far.
    QStringList newlyOpened() const { return openedUrls().mid(_openedBefore); }

    // A helper for a user interface in the given language, with the maker's server up or down.
    ControlResourceHelper *helper(const QString &locale, bool serverUp)
    {
        // The caller owns the returned helper; the tests wrap it in QScopedPointer. The first
        // callback supplies the locale. The second answers whether the server is up and counts
        // each call.
        return new ControlResourceHelper([locale] { return locale; },
            [this, serverUp] {
                ++_serverChecks;
                return serverUp;
            });
    }

    // Waits until the helper has opened something or given up on the remote video.
    static void waitForAnswer(ControlResourceHelper &resources)
    {
        // The dialog hides once the helper has opened something or given up. The wait is bounded
        // at 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(!resources.progressDialog()->isVisible(), 20000);
        // Delivers pending deferred deletions now; otherwise they wait for the event loop to run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void clickCancel(ControlResourceHelper &resources)
    {
        // A push button inside the progress dialog, expected to be its cancel button. QVERIFY
        // fails the test if there is none.
        QPushButton *cancel = resources.progressDialog()->findChild<QPushButton *>();
        QVERIFY(cancel);
        cancel->click();
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Varnex"));
        QCoreApplication::setApplicationName(QStringLiteral("TintoroDisplay"));
        QVERIFY(_server.isListening());
        // Points image and video lookups at the temporary folder, where Videos/Intro.mov and
        // Images/Sample.png are created below.
        ControlResourceHelper::basePath = _folder.path();
        QDir(_folder.path()).mkpath(QStringLiteral("Videos"));
        QDir(_folder.path()).mkpath(QStringLiteral("Images"));
        _localVideo = _folder.path() + QStringLiteral("/Videos/Intro.mov");
        QFile video(_localVideo);
        // An empty file is enough: the tests only check that it exists and which URL gets opened.
        QVERIFY(video.open(QIODevice::WriteOnly));
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(_folder.path() + QStringLiteral("/Images/Sample.png")));
        // The template takes name, language and type as %1, %2 and %3, as the registered paths
        // below show with Intro, DE and MAC.
        ControlResourceHelper::VIDEO_URL_BASE
            = _server.url(QStringLiteral("/videos?name=%1&lang=%2&type=%3&product=TINTDSP"));
        // German gets a 200 page, so the "remote video found" row opens the remote URL. French
        // gets a 404, so the helper falls back to the local copy.
        _server.replies.insert(
            QStringLiteral("/videos?name=Intro&lang=DE&type=MAC&product=TINTDSP"),
            httpReply("200 OK", "Content-Type: text/html\r\n", "<html>video</html>"));
        _server.replies.insert(
            QStringLiteral("/videos?name=Intro&lang=FR&type=MAC&product=TINTDSP"),
            httpReply("404 Not Found", "Content-Type: text/html\r\n", "<html>no video</html>"));
    }
    void init()
    {
        _serverChecks = 0;
        // Later checks use only the URLs opened after this count.
        _openedBefore = openedUrls().size();
    }

    void loadsImagesOfTheApplicationFolder()
    {
        QPixmap pixmap;
        ControlResourceHelper::loadImagePixmapFromFile(pixmap, QStringLiteral("Sample"));
        QCOMPARE(pixmap.size(), QSize(4, 3));
        // A missing image leaves the pixmap null, even though it held the 4 x 3 picture just
        // before.
        ControlResourceHelper::loadImagePixmapFromFile(pixmap, QStringLiteral("Nowhere"));
        QVERIFY(pixmap.isNull());
    }

    // Which video is opened, by the user's language and what the maker's server has.
    void playsTheRightVideo_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QString>("video");
        QTest::addColumn<int>("serverChecks");
        QTest::addColumn<bool>("remote");
        // English needs no remote lookup: the server is not asked and the local copy opens.
        QTest::newRow("English: local, network not asked")
            << "en_US" << true << "Intro" << 0 << false;
        QTest::newRow("server down: local") << "de_DE" << false << "Intro" << 1 << false;
        QTest::newRow("remote video found") << "de_DE" << true << "Intro" << 1 << true;
        QTest::newRow("remote video missing: local") << "fr_FR" << true << "Intro" << 1 << false;
        // No Missing.mov exists and the locale is English, so nothing opens and the not-found
        // message must appear.
        QTest::newRow("no local copy either") << "en_GB" << true << "Missing" << 0 << false;
    }
    void playsTheRightVideo()
    {
        QFETCH(QString, locale);
        QFETCH(bool, serverUp);
        QFETCH(QString, video);
        QFETCH(int, serverChecks);
        QFETCH(bool, remote);
        QScopedPointer<ControlResourceHelper> resources(helper(locale, serverUp));
        resources->launchMediaPlayer(video);
        waitForAnswer(*resources);
        QCOMPARE(_serverChecks, serverChecks);
        QStringList expected;
        // The expected URL is the remote one when it was found. Otherwise it is the local file if
        // that exists; otherwise nothing is expected.
        if (remote)
            expected << QUrl(resources->remoteVideoUrl()).toString(QUrl::FullyEncoded);
        else if (QFileInfo::exists(_folder.path() + QStringLiteral("/Videos/") + video + ".mov"))
            expected << QUrl::fromLocalFile(_localVideo).toString(QUrl::FullyEncoded);
        QCOMPARE(newlyOpened(), expected);
        // Nothing to open: the user is told so instead of a click that does nothing.
        QMessageBox *message = resources->notFoundMessage();
        // The message must be visible exactly when nothing was opened, and absent or hidden
        // otherwise.
        QCOMPARE(message && message->isVisible(), expected.isEmpty());
        if (message) {
            QVERIFY2(message->text().contains(QStringLiteral("could not be found")),
                qPrintable(message->text()));
            message->accept();
        }
    }

    void asksForTheVideoInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        // Chinese variants keep their region, in lower case with a hyphen. The other rows use an
        // upper-case language code alone, as German and Japanese show.
        QTest::newRow("Taiwanese") << "zh_TW"
                                   << "zh-tw";
        QTest::newRow("simplified Chinese") << "zh_CN"
                                            << "zh-cn";
        QTest::newRow("German") << "de_DE"
                                << "DE";
        QTest::newRow("Japanese") << "ja"
                                  << "JA";
    }
    void asksForTheVideoInTheUsersLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        // Cleared so that the check below sees this test's request and not one left by an earlier
        // test.
        _server.requested.clear();
        QScopedPointer<ControlResourceHelper> resources(helper(locale, true));
        resources->launchMediaPlayer(QStringLiteral("Calibrate"));
        QVERIFY(resources->progressDialog()->isVisible());
        const QString path
            = QStringLiteral("/videos?name=Calibrate&lang=%1&type=MAC&product=TINTDSP")
                  .arg(language);
        QCOMPARE(resources->remoteVideoUrl(), _server.url(path));
        // Waits up to 20 s for the server to log exactly this path, which proves the translated
        // language reached the request.
        QTRY_VERIFY_WITH_TIMEOUT(_server.requested.contains(path), 20000);
        // The server keeps this one waiting: cancelling falls back to the local copy.
        clickCancel(*resources);
        QVERIFY(!resources->progressDialog()->isVisible());
        // There is no local Calibrate.mov, so cancelling opens nothing.
        QVERIFY(newlyOpened().isEmpty());
    }

    // The video name is one query value whatever it holds.
    void videoNamesAreEncodedInTheQuery_data()
    {
        QTest::addColumn<QString>("video");
        // An unencoded ampersand would add a second lang item. The comparison below accepts
        // exactly four items, in this order.
        QTest::newRow("ampersand") << "Intro&lang=EN";
        // An unencoded # would start a fragment and cut the query; the fragment is checked to be
        // null.
        QTest::newRow("fragment") << "Intro#top";
        QTest::newRow("percent") << "50% grey";
        QTest::newRow("blanks and letters beyond ASCII") << "Überblick über Farben";
    }
    void videoNamesAreEncodedInTheQuery()
    {
        QFETCH(QString, video);
        QScopedPointer<ControlResourceHelper> resources(helper(QStringLiteral("de_DE"), true));
        resources->launchMediaPlayer(video);
        // Strict parsing rejects a stray percent sign or a raw space, so an unencoded "50% grey"
        // makes the URL invalid.
        const QUrl asked(resources->remoteVideoUrl(), QUrl::StrictMode);
        QVERIFY2(asked.isValid(), qPrintable(resources->remoteVideoUrl()));
        QVERIFY(asked.fragment().isNull());
        const QUrlQuery query(asked);
        QCOMPARE(query.queryItems(QUrl::FullyDecoded),
            (QList<QPair<QString, QString>> {{QStringLiteral("name"), video},
                {QStringLiteral("lang"), QStringLiteral("DE")},
                {QStringLiteral("type"), QStringLiteral("MAC")},
                {QStringLiteral("product"), QStringLiteral("TINTDSP")}}));
        // Closes the pending search before the helper is deleted.
        clickCancel(*resources);
    }

    void searchDialogLinksToTheConfiguredSite()
    {
        QScopedPointer<ControlResourceHelper> resources(helper(QStringLiteral("de_DE"), true));
        auto *label = resources->progressDialog()->findChild<QLabel *>();
        QVERIFY(label);
        // TINTORO_VIDEO_SITE is a macro. The label shows its full URL as the link target and its
        // host as the link text.
        const QUrl site(QStringLiteral(TINTORO_VIDEO_SITE));
        QCOMPARE(label->text(),
            QStringLiteral("Searching For Video on <a href=\"%1\">%2</a>")
                .arg(site.toString(), site.host()));
    }

    void cancellingFallsBackToTheLocalVideo()
    {
        // Like the German row, a non-English locale searches remotely and shows the dialog; cancel
        // then opens the local Intro.mov.
        QScopedPointer<ControlResourceHelper> resources(helper(QStringLiteral("it_IT"), true));
        resources->launchMediaPlayer(QStringLiteral("Intro"));
        QVERIFY(resources->progressDialog()->isVisible());
        clickCancel(*resources);
        QCOMPARE(newlyOpened(),
            QStringList {QUrl::fromLocalFile(_localVideo).toString(QUrl::FullyEncoded)});
        QVERIFY(!resources->progressDialog()->isVisible());
    }

    void settingsReplaceTheVideoAddress()
    {
        // The static template is saved here and restored at the end, so later tests still reach
        // the test server.
        const QString saved = ControlResourceHelper::VIDEO_URL_BASE;
        const QString custom = QStringLiteral("https://help.example/v?n=%1&l=%2&t=%3");
        QSettings().setValue(QStringLiteral("VideoURL"), custom);
        {
            // Building a helper reads the VideoURL setting into the static template, as the
            // comparison in this scope shows.
            QScopedPointer<ControlResourceHelper> resources(helper(QStringLiteral("en_US"), true));
            QCOMPARE(ControlResourceHelper::VIDEO_URL_BASE, custom);
        }
        // Removed so the stored setting does not carry over into later tests or runs.
        QSettings().remove(QStringLiteral("VideoURL"));
        ControlResourceHelper::VIDEO_URL_BASE = saved;
    }
};

TINTORO_GUI_TEST_MAIN(TestControlResources)

#include "tst_controlresources.moc"
