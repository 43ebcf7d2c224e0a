/*
 * Tests the setter that writes a profile name or path into other programs' INI files under the
 * generic data location's Deriz folder: the KodakOP.ini files of Painter 9 and Painter X, and
 * DerizDRAW X4's Color.ini, which is read together with DerizDraw.ini. Each test starts from an
 * emptied Deriz folder and lays out fixture files. It then runs one setter call with the logger
 * named DerizTolvex.txt and compares the bytes left on disk with expected fixtures, the .bak files
 * beside them and the lines logged. UTF-16 inputs are built from UTF-8 fixtures, so each test
 * chooses the byte order, byte-order mark and line ends.
 */
#include "../Common/TestHome.h"

#include "DerizTolvexter.h"
#include "Logger.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextCodec>
#include <QtTest>

namespace {
const QString kProfileName = QStringLiteral("Matte Paper.icc");

// Reads a fixture from the SETTER_FIXTURES folder; a missing one stops the whole test run through
// qFatal, not just the current test.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(SETTER_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The text in UTF-16 with a byte-order mark, lines ended by `lineEnd`.
QByteArray utf16(const QByteArray &utf8, const char *codec, const QByteArray &lineEnd = "\n")
{
    QString text = QString::fromUtf8(utf8);
    // Fixtures are UTF-8 with '\n' line ends; each '\n' becomes lineEnd before encoding, so "\r\n"
    // gives CR LF pairs in the UTF-16 bytes.
    text.replace(QStringLiteral("\n"), QString::fromLatin1(lineEnd));
    // IgnoreHeader keeps the codec from writing a byte-order mark of its own, so the mark chosen
    // below is the only one and appears exactly once.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    // FE FF for UTF-16BE and FF FE for any other name, so the mark only matches the encoding for
    // the two codecs this file passes, UTF-16BE and UTF-16LE.
    const QByteArray mark
        = qstrcmp(codec, "UTF-16BE") == 0 ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    return mark
        + QTextCodec::codecForName(codec)->fromUnicode(text.constData(), text.size(), &state);
}

// Returns the file's bytes, or an empty array when it cannot be opened, so a missing output never
// equals a non-empty expectation.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parent folders are created first because init removes the whole Deriz tree; a failed open or
// short write records a failure for the current test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Reads DerizTolvex.txt from the Varnex/TintoroDisplay/Logs folder, where the failure and
// missing-application tests look for the setter's messages; an unreadable file gives empty text.
QString logText()
{
    QDir logs(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Varnex/TintoroDisplay/Logs"));
    return QString::fromUtf8(readFile(logs.filePath(QStringLiteral("DerizTolvex.txt"))));
}
} // namespace

class TestDerizTolvexter : public QObject
{
    Q_OBJECT

private:
    // Root of every application folder the tests create. It ends in '/' so the other paths join by
    // plain concatenation, and init removes it.
    QString deriz() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Deriz/");
    }
    // Only passed to the setter and substituted for @PROFILE@ in expected text; the tests never
    // create this file.
    QString profilePath() const { return QStringLiteral("/home/user/icc/") + kProfileName; }
    QString painter9() const { return deriz() + QStringLiteral("Painter 9/KodakOP.ini"); }
    QString drawIni() const
    {
        return deriz()
            + QStringLiteral(
                "DerizDRAW Graphics Suite X4/User Workspace/DerizDRAW/24.0/DerizDraw.ini");
    }
    QString colorIni() const
    {
        return deriz() + QStringLiteral("DerizDRAW Graphics Suite X4/User Config/Color.ini");
    }
    // The fixture with @PROFILE@ replaced, encoded in the given byte order with "\r\n" line ends,
    // whatever line ends the input had.
    QByteArray expectedColor(const char *codec = "UTF-16LE") const
    {
        QByteArray text = fixture(QStringLiteral("Color.expected.ini"));
        text.replace("@PROFILE@", profilePath().toUtf8());
        return utf16(text, codec, "\r\n");
    }
    Logger *logger() const { return Logger::getInstance(QStringLiteral("DerizTolvex.txt")); }

private slots:
    // Runs before each test, so each one starts with no Deriz folder at all;
    // noDerizFolderIsReportedAsNotInstalled depends on exactly that state.
    void init() { QDir(deriz()).removeRecursively(); }

    void everyApplicationMatchesItsGoldenFile()
    {
        writeFile(painter9(), fixture(QStringLiteral("KodakOP.ini")));
        // The two user folders under Painter X hold different fixtures, so each must come out
        // matching its own expected file.
        writeFile(deriz() + QStringLiteral("Painter X/Alice/KodakOP.ini"),
            fixture(QStringLiteral("KodakOP.ini")));
        writeFile(deriz() + QStringLiteral("Painter X/Bob/KodakOP.ini"),
            fixture(QStringLiteral("KodakOP-new-keys.ini")));
        writeFile(drawIni(), utf16(fixture(QStringLiteral("DerizDraw.ini")), "UTF-16LE"));
        // Kept for the .bak comparison: this input has '\n' line ends while the output has "\r\n",
        // so the backup must be the original bytes and not a re-encoding.
        const QByteArray originalColor = utf16(fixture(QStringLiteral("Color.ini")), "UTF-16LE");
        writeFile(colorIni(), originalColor);

        DerizTolvexter setter(logger());
        // One call updates every application it finds, and it returns true here with all three
        // present.
        QVERIFY(setter.updateDerizINIFiles(kProfileName, profilePath()));

        QCOMPARE(readFile(painter9()), fixture(QStringLiteral("KodakOP.expected.ini")));
        QCOMPARE(readFile(deriz() + QStringLiteral("Painter X/Alice/KodakOP.ini")),
            fixture(QStringLiteral("KodakOP.expected.ini")));
        QCOMPARE(readFile(deriz() + QStringLiteral("Painter X/Bob/KodakOP.ini")),
            fixture(QStringLiteral("KodakOP-new-keys.expected.ini")));
        QCOMPARE(readFile(colorIni()), expectedColor());
        // The user's own files are kept beside the new ones.
        QCOMPARE(
            readFile(painter9() + QStringLiteral(".bak")), fixture(QStringLiteral("KodakOP.ini")));
        QCOMPARE(readFile(colorIni() + QStringLiteral(".bak")), originalColor);
    }

    // "." and ".." are entries of the Painter X folder: files there and in the Deriz folder count.
    void painterXTakesItsOwnAndTheDerizFolder()
    {
        // One KodakOP.ini lies inside Painter X and one directly in the Deriz folder;
        // checkAndUpdatePainter10 gets the Deriz folder and must rewrite both.
        writeFile(deriz() + QStringLiteral("Painter X/KodakOP.ini"),
            fixture(QStringLiteral("KodakOP.ini")));
        writeFile(deriz() + QStringLiteral("KodakOP.ini"), fixture(QStringLiteral("KodakOP.ini")));
        DerizTolvexter setter(logger());
        QVERIFY(setter.checkAndUpdatePainter10(deriz(), kProfileName));
        QCOMPARE(readFile(deriz() + QStringLiteral("Painter X/KodakOP.ini")),
            fixture(QStringLiteral("KodakOP.expected.ini")));
        QCOMPARE(readFile(deriz() + QStringLiteral("KodakOP.ini")),
            fixture(QStringLiteral("KodakOP.expected.ini")));
    }

    void colorSettingsKeepTheirByteOrder()
    {
        writeFile(drawIni(), utf16(fixture(QStringLiteral("DerizDraw.ini")), "UTF-16BE"));
        // Both files are big-endian UTF-16, and Color.ini already has "\r\n"; the result must be
        // big-endian too, byte-order mark included.
        writeFile(colorIni(), utf16(fixture(QStringLiteral("Color.ini")), "UTF-16BE", "\r\n"));
        DerizTolvexter setter(logger());
        QVERIFY(setter.checkAndUpdateDrawX4(deriz(), profilePath()));
        QCOMPARE(readFile(colorIni()), expectedColor("UTF-16BE"));
    }

    // Text that is not valid UTF-16 (an unpaired surrogate) in a line the setter does not edit:
    // the file keeps its lines, and that line its bytes.
    void invalidUtf16InAnUntouchedLineIsKept_data()
    {
        // afterLine is the line after which the strange line goes; an empty value puts it before
        // the first line.
        QTest::addColumn<QString>("afterLine");
        QTest::newRow("in the edited section") << QStringLiteral("Other=1");
        QTest::newRow("in another section") << QStringLiteral("RenderingIntent=3");
        QTest::newRow("in the first line") << QString();
    }

    void invalidUtf16InAnUntouchedLineIsKept()
    {
        QFETCH(QString, afterLine);
        const QByteArray strange = fixture(QStringLiteral("utf16le-lone-surrogate.ini"));
        // The bytes are spliced in raw, so an odd or zero count would shift the UTF-16 alignment
        // of everything after them.
        QVERIFY(strange.size() >= 2 && strange.size() % 2 == 0);

        // The same line, once in the file as written and once as expected, in UTF-16LE with
        // "\r\n" line ends.
        const auto withStrangeLine = [&](QByteArray text) {
            // The strange bytes never pass through the text encoder: this ASCII placeholder is
            // encoded instead, and its bytes are swapped for them afterwards.
            const QByteArray marker = "@STRANGE@";
            // The fixtures end lines with '\n', so a match needs afterLine followed by '\n'. If no
            // line matches, the marker is never inserted and the lambda returns empty.
            if (afterLine.isEmpty())
                text.prepend(marker + '\n');
            else
                text.replace(afterLine.toUtf8() + '\n', afterLine.toUtf8() + '\n' + marker + '\n');
            QByteArray bytes = utf16(text, "UTF-16LE", "\r\n");
            // mid(2) drops the byte-order mark that utf16 prepends, leaving the 18 bytes of the
            // nine-character marker as they appear inside the file.
            const QByteArray encodedMarker = utf16(marker, "UTF-16LE").mid(2);
            const int at = bytes.indexOf(encodedMarker);
            // The same invalid bytes land at the same place in both the input and the expected
            // output.
            return at < 0 ? QByteArray() : bytes.replace(at, encodedMarker.size(), strange);
        };
        const QByteArray original = withStrangeLine(fixture(QStringLiteral("Color.ini")));
        QByteArray expectedText = fixture(QStringLiteral("Color.expected.ini"));
        expectedText.replace("@PROFILE@", profilePath().toUtf8());
        const QByteArray expected = withStrangeLine(expectedText);
        // An empty array means the marker was never placed, and the test would then compare files
        // without the strange line.
        QVERIFY(!original.isEmpty() && !expected.isEmpty());

        writeFile(drawIni(), utf16(fixture(QStringLiteral("DerizDraw.ini")), "UTF-16LE"));
        writeFile(colorIni(), original);
        DerizTolvexter setter(logger());
        QVERIFY(setter.checkAndUpdateDrawX4(deriz(), profilePath()));
        QCOMPARE(readFile(colorIni()), expected);
    }

    void failuresLeaveTheFilesUntouched_data()
    {
        QTest::addColumn<QString>("kodak");
        QTest::addColumn<QString>("draw");
        QTest::addColumn<QByteArray>("color");
        QTest::addColumn<QString>("logged");
        // Each row pairs fixtures that make the call fail with the log line expected for that
        // failure; color is the exact byte string written, which must survive unchanged.
        const QByteArray color = utf16(fixture(QStringLiteral("Color.ini")), "UTF-16LE");
        QTest::newRow("no current style") << "KodakOP-no-style.ini"
                                          << "DerizDraw-no-group.ini" << color
                                          << "Deriz Painter 9 Kodak OP/CurrentStyle is empty.";
        QTest::newRow("style not named anywhere")
            << "KodakOP-unknown-style.ini"
            << "DerizDraw-no-group.ini" << color
            << "Deriz Painter 9 Kodak OP/CurrentStyle key value not found.";
        QTest::newRow("no colour management group")
            << "KodakOP-no-style.ini"
            << "DerizDraw-no-group.ini" << color
            << "Failed to find Deriz Draw X4 - Color Management Settings group.";
        QTest::newRow("style line without a name")
            << "KodakOP-no-style.ini"
            << "DerizDraw-no-name.ini" << color << "colour management style has no name";
        QTest::newRow("style section missing")
            << "KodakOP-no-style.ini"
            << "DerizDraw.ini" << utf16(fixture(QStringLiteral("Color-no-section.ini")), "UTF-16LE")
            << "Failed to find the section CMStyleDefault";
        // An odd byte count is no UTF-16 text: the file is not read, so it must not be rewritten.
        QTest::newRow("colour settings unreadable")
            << "KodakOP-no-style.ini"
            << "DerizDraw.ini" << QByteArray("\xFF\xFE[\0C\0M\0", 9) << "Failed to read";
    }

    void failuresLeaveTheFilesUntouched()
    {
        QFETCH(QString, kodak);
        QFETCH(QString, draw);
        QFETCH(QByteArray, color);
        QFETCH(QString, logged);
        writeFile(painter9(), fixture(kodak));
        writeFile(drawIni(), utf16(fixture(draw), "UTF-16LE"));
        writeFile(colorIni(), color);

        DerizTolvexter setter(logger());
        // Every row must fail, and neither the Painter 9 file nor Color.ini may be rewritten or
        // get a .bak file.
        QVERIFY(!setter.updateDerizINIFiles(kProfileName, profilePath()));
        QCOMPARE(readFile(painter9()), fixture(kodak));
        QCOMPARE(readFile(colorIni()), color);
        QVERIFY(!QFile::exists(painter9() + QStringLiteral(".bak")));
        QVERIFY(!QFile::exists(colorIni() + QStringLiteral(".bak")));
        // The whole log is the failure message, so a missing line shows what was logged instead.
        QVERIFY2(logText().contains(logged), qPrintable(logText()));
    }

    void noDerizFolderIsReportedAsNotInstalled()
    {
        // init has removed the Deriz folder, so the call finds nothing to update and returns
        // false.
        DerizTolvexter setter(logger());
        QVERIFY(!setter.updateDerizINIFiles(kProfileName, profilePath()));
        QVERIFY(logText().contains(
            QStringLiteral("Failed to find Deriz folder => Deriz is not installed.")));
    }

    void eachMissingApplicationIsLoggedAndTheOthersStillRun()
    {
        // Only DerizDRAW X4's files exist. The call still succeeds and updates Color.ini, and it
        // logs each Painter version as not installed.
        writeFile(drawIni(), utf16(fixture(QStringLiteral("DerizDraw.ini")), "UTF-16LE"));
        writeFile(colorIni(), utf16(fixture(QStringLiteral("Color.ini")), "UTF-16LE"));
        DerizTolvexter setter(logger());
        QVERIFY(setter.updateDerizINIFiles(kProfileName, profilePath()));
        QCOMPARE(readFile(colorIni()), expectedColor());
        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral(
            "Failed to find Deriz Painter 9 folder => Painter 9 is not installed.")));
        QVERIFY(log.contains(QStringLiteral(
            "Failed to find Deriz Painter X folder => Painter X is not installed.")));
    }
};

TINTORO_TEST_MAIN(TestDerizTolvexter)
#include "tst_deriztolvexter.moc"
