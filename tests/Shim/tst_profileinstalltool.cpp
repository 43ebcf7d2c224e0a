/*
 * Tests ProfileInstallTool's static helpers and its run method against a fake display list and a
 * fake profile store. initTestCase writes one file of each kind into a temporary folder, and every
 * data row of the recognition test shares those files. parseDisplayIndex is held to plain ASCII
 * decimal digits within int range. refusedChangeFails checks that run's exit code follows whether
 * the store accepts the new default.
 */
#include "FakeSystem.h"
#include "ProfileInstallTool.h"
#include "TestProfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestProfileInstallTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void parseDisplayIndex_data();
    void parseDisplayIndex();
    void recognisesRgbDisplayProfiles_data();
    void recognisesRgbDisplayProfiles();
    void refusedChangeFails();

private:
    // The temporary folder and everything in it go away when the test object is destroyed.
    QString path(const QString &name) const { return m_folder.filePath(name); }
    QTemporaryDir m_folder;
};

void TestProfileInstallTool::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // folder.icc is a directory with a profile's name, and missing.icc is never written, so
    // recognition must also cope with files that are not regular or not there.
    QVERIFY(TestProfiles::writeRgbDisplayProfile(path(QStringLiteral("display.icc"))));
    QVERIFY(TestProfiles::writeCmykPrinterProfile(path(QStringLiteral("printer.icc"))));
    QVERIFY(TestProfiles::writeRgbInputProfile(path(QStringLiteral("input.icc"))));
    QVERIFY(TestProfiles::writeText(path(QStringLiteral("text.icc")), "not a profile at all"));
    QVERIFY(TestProfiles::writeText(path(QStringLiteral("empty.icc")), QByteArray()));
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder.icc"))));
}

void TestProfileInstallTool::parseDisplayIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("index");

    // Only unsigned ASCII decimal digits up to INT_MAX are accepted; 2147483648 is INT_MAX + 1.
    // Signs, spaces, hex, a decimal point and a non-ASCII digit are all rejected.
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("one") << "1" << true << 1;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("largest int") << "2147483647" << true << 2147483647;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("negative") << "-1" << false << 0;
    QTest::newRow("plus sign") << "+1" << false << 0;
    QTest::newRow("trailing garbage") << "1x" << false << 0;
    QTest::newRow("leading space") << " 1" << false << 0;
    QTest::newRow("trailing space") << "1 " << false << 0;
    QTest::newRow("hexadecimal") << "0x1" << false << 0;
    QTest::newRow("decimal point") << "1.0" << false << 0;
    QTest::newRow("beyond int") << "2147483648" << false << 0;
    QTest::newRow("Arabic-Indic digit") << QStringLiteral("\u0661") << false << 0;
}

void TestProfileInstallTool::parseDisplayIndex()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, index);

    // The sentinel -42 shows that a rejected text leaves the out value untouched, and that an
    // accepted one always sets it.
    int parsed = -42;
    QCOMPARE(ProfileInstallTool::parseDisplayIndex(text, parsed), valid);
    QCOMPARE(parsed, valid ? index : -42);
}

void TestProfileInstallTool::recognisesRgbDisplayProfiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rgbDisplay");

    QTest::newRow("RGB display") << "display.icc" << true;
    QTest::newRow("CMYK printer") << "printer.icc" << false;
    QTest::newRow("RGB input") << "input.icc" << false;
    QTest::newRow("text") << "text.icc" << false;
    QTest::newRow("empty file") << "empty.icc" << false;
    QTest::newRow("folder") << "folder.icc" << false;
    QTest::newRow("missing") << "missing.icc" << false;
}

void TestProfileInstallTool::recognisesRgbDisplayProfiles()
{
    QFETCH(QString, name);
    QFETCH(bool, rgbDisplay);
    QCOMPARE(ProfileInstallTool::isRgbDisplayProfile(path(name)), rgbDisplay);
}

void TestProfileInstallTool::refusedChangeFails()
{
    // Two displays make index 1 the last valid one; the store's folder is only a name and is never
    // created.
    FakeDisplayList displays(2);
    FakeProfileStore store(path(QStringLiteral("icc")));
    const ProfileInstallTool tool(displays, store);
    const QStringList arguments = {path(QStringLiteral("display.icc")), QStringLiteral("1")};

    // With m_refuse unset, the fake store keeps the default in memory, so it reads back at once
    // under display id 1.
    QCOMPARE(tool.run(arguments), int(ProfileInstallTool::ExitSuccess));
    QCOMPARE(store.defaultProfile(1), path(QStringLiteral("display.icc")));
    // From here setDefaultProfile returns false, and run must turn that refusal into ExitFailure.
    store.m_refuse = true;
    QCOMPARE(tool.run(arguments), int(ProfileInstallTool::ExitFailure));
}

// A test main with only a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestProfileInstallTool)
#include "tst_profileinstalltool.moc"
