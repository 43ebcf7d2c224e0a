/*
 * Covers the program's support utilities: data and log folders under `XDG_DATA_HOME`, named
 * folders in `PathHandler`, object sharing between modules in `CrossLibraryLinker`, text
 * conversion to and from the colour library's string type, and lookup of named white points. The
 * path tests expect named folders to resolve only to absolute paths, with symbolic links followed
 * to their targets. The linker test swaps the current link table and then restores it, so the
 * sequence of calls matters.
 */
#include "CrossLibraryLinker.h"
#include "FileUtility.h"
#include "PathHandler.h"
#include "QtUnicodeUtil.h"
#include "TestHome.h"
#include "VnxUniString.h"
#include "WhitePointValues.h"

#include <QtTest>

#include <memory>

class ResourcesTest : public QObject
{
    Q_OBJECT

private slots:
    void foldersOfTheUserAndTheMaker()
    {
        // Every expected folder is built from `XDG_DATA_HOME` and ends in '/'; the log folder must
        // also exist on disk once its path has been asked for.
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        FileUtility *files = FileUtility::getInstance();
        QCOMPARE(files->getCommonAppDataPath(), data + QStringLiteral("/"));
        QCOMPARE(files->getVarnexDataPath(), data + QStringLiteral("/Varnex/"));
        QCOMPARE(files->getApplicationDataPath(), data + QStringLiteral("/Varnex/TintoroDisplay/"));
        QCOMPARE(files->getLoggerPath(), data + QStringLiteral("/Varnex/TintoroDisplay/Logs/"));
        QVERIFY(QDir(files->getLoggerPath()).exists());

        const QString deep = data + QStringLiteral("/a/b/c");
        QVERIFY(files->createDirIfDoesNotExist(deep));
        QVERIFY(QDir(deep).exists());
        // Asking again for a folder that already exists still returns true; an empty path returns
        // false.
        QVERIFY(files->createDirIfDoesNotExist(deep));
        QVERIFY(!files->createDirIfDoesNotExist(QString()));
    }

    void namedFolders()
    {
        QTemporaryDir images;
        PathHandler::setPath("IMAGES", images.path());
        QCOMPARE(PathHandler::getPath("IMAGES"), images.path());
        QCOMPARE(PathHandler::getFile("IMAGES", QStringLiteral("RGB.png")),
            images.path() + QStringLiteral("/RGB.png"));

        // Nothing resolves against the working folder.
        QCOMPARE(PathHandler::getPath("NEVER_SET"), QString());
        QCOMPARE(PathHandler::getFile("NEVER_SET", QStringLiteral("RGB.png")), QString());
        // A relative folder name resolves to nothing, so files never resolve against the working
        // folder.
        PathHandler::setPath("RELATIVE", QStringLiteral("Images"));
        QCOMPARE(PathHandler::getFile("RELATIVE", QStringLiteral("RGB.png")), QString());
        // Replacing a valid folder with a relative one clears it, rather than keeping the earlier
        // absolute path.
        PathHandler::setPath("IMAGES", QStringLiteral("Images"));
        QCOMPARE(PathHandler::getPath("IMAGES"), QString());
    }

    void linkedFoldersAndFilesResolveToTheirTargets()
    {
        QTemporaryDir root;
        const QString real = root.path() + QStringLiteral("/real");
        QVERIFY(QDir().mkpath(real));
        QVERIFY(QFile::link(real, root.path() + QStringLiteral("/linked")));
        PathHandler::setPath("LINKED", root.path() + QStringLiteral("/linked"));
        // A linked folder resolves to its real target, not to the link path.
        QCOMPARE(PathHandler::getPath("LINKED"), real);

        QFile picture(real + QStringLiteral("/picture.png"));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.close();
        QVERIFY(QFile::link(
            real + QStringLiteral("/picture.png"), real + QStringLiteral("/alias.png")));
        // A linked file inside the folder resolves to the file it points at.
        QCOMPARE(PathHandler::getFile("LINKED", QStringLiteral("alias.png")),
            real + QStringLiteral("/picture.png"));
    }

    // The first object registered under a name wins: later registrations under that name get the
    // first object back.
    void modulesShareTheFirstRegisteredObject()
    {
        int firstModuleObject = 1;
        int secondModuleObject = 2;
        CrossLibraryLinker::LinkTable otherModuleTable;

        CrossLibraryLink<int> first("Shared", &firstModuleObject);
        QCOMPARE(first.get(), &firstModuleObject);

        // A second module links to this module's table and gets the object registered first.
        CrossLibraryLinker::LinkTable *own = CrossLibraryLinker::getLinkInfo();
        // Switches to an empty table, as a separate module would have. There "Shared" is unknown,
        // so `get` hands back the object passed in.
        CrossLibraryLinker::link(&otherModuleTable);
        QCOMPARE(CrossLibraryLinker::get("Shared", &secondModuleObject), &secondModuleObject);
        // After switching back to this module's table, a second link under the same name receives
        // the first module's object.
        CrossLibraryLinker::link(own);
        CrossLibraryLink<int> second("Shared", &secondModuleObject);
        QCOMPARE(second.get(), &firstModuleObject);
        QCOMPARE(*second, 1);

        CrossLibraryLinker linker;
        // Constructing a linker leaves the current table as it was.
        QCOMPARE(CrossLibraryLinker::getLinkInfo(), own);
    }

    void textsCrossIntoTheColourLibrary_data()
    {
        QTest::addColumn<QString>("text");

        QTest::newRow("ascii") << QStringLiteral("Display 1");
        QTest::newRow("accents") << QStringLiteral("Écran Süd");
        QTest::newRow("cjk and emoji") << QStringLiteral("顯示器 🖥");
        QTest::newRow("empty") << QStringLiteral("");
    }

    void textsCrossIntoTheColourLibrary()
    {
        QFETCH(QString, text);

        // The caller owns the returned UTF-8 buffer, so it is held in a `unique_ptr<char[]>`; its
        // bytes must equal Qt's own UTF-8 encoding.
        std::unique_ptr<char[]> utf8(QtUnicodeUtil::createUnicodeString(text));
        QCOMPARE(QByteArray(utf8.get()), text.toUtf8());
        QCOMPARE(QtUnicodeUtil::fromUnicode(utf8.get()), text);

        VnxUniString *string = QtUnicodeUtil::createUnicodeStringRef(text);
        QVERIFY(string);
        QCOMPARE(QtUnicodeUtil::fromUnicodeStringRef(string), text);
        // The reference made above is released here once the check is done.
        VnxUniStringRelease(string);
    }

    // A null library string converts to empty but non-null text.
    void nullLibraryStringIsEmptyText()
    {
        const QString text = QtUnicodeUtil::fromUnicodeStringRef(nullptr);
        QVERIFY(text.isEmpty());
        QVERIFY(!text.isNull());
    }

    void namedWhitePoints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("known");
        QTest::addColumn<double>("x"); // chromaticity, or -1 for black
        QTest::addColumn<double>("y");

        QTest::newRow("Native") << QStringLiteral("Native") << true << -1.0 << -1.0;
        QTest::newRow("D50") << QStringLiteral("D50") << true << 0.3457 << 0.3585;
        QTest::newRow("D55") << QStringLiteral("D55") << true << 0.3324 << 0.3474;
        QTest::newRow("D65") << QStringLiteral("D65") << true << 0.3127 << 0.3290;
        QTest::newRow("D75") << QStringLiteral("D75") << true << 0.2990 << 0.3149;
        QTest::newRow("A") << QStringLiteral("A") << true << 0.4476 << 0.4074;
        QTest::newRow("F2") << QStringLiteral("F2") << true << 0.3721 << 0.3751;
        QTest::newRow("lower case") << QStringLiteral("d65") << false << 0.0 << 0.0;
        QTest::newRow("unknown") << QStringLiteral("D93") << false << 0.0 << 0.0;
    }

    void namedWhitePoints()
    {
        QFETCH(QString, name);
        QFETCH(bool, known);
        QFETCH(double, x);
        QFETCH(double, y);

        // The colour is seeded with 7, 8, 9, so a failed lookup can be seen to leave it untouched.
        dvo::XYZColor xyz(7.0, 8.0, 9.0);
        QCOMPARE(getWhitepoint(name, xyz), known);
        if (!known) {
            QCOMPARE(xyz[0], 7.0); // untouched
            return;
        }
        // Chromaticity is each component divided by X + Y + Z; for D65, for example, X / sum must
        // come within 0.001 of 0.3127.
        const double sum = xyz[0] + xyz[1] + xyz[2];
        // Native gives black, whose components sum to zero, so the division below would not apply.
        if (x < 0) {
            QCOMPARE(sum, 0.0);
            return;
        }
        QVERIFY(qAbs(xyz[0] / sum - x) < 0.001);
        QVERIFY(qAbs(xyz[1] / sum - y) < 0.001);
    }
};

TINTORO_TEST_MAIN(ResourcesTest)
#include "tst_resources.moc"
