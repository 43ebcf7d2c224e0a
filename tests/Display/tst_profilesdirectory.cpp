/*
 * Checks where ProfilesDirectory finds its profiles. Bundled profiles are read from share/Profiles
 * next to the executable. The CMYK variants live in a per-user data folder and are copied there
 * from the program's folder when absent. initTestCase points HOME and the XDG data and config
 * variables at a temporary folder before the first getInstance() call, so the data folder lands
 * under it. init() deletes that data folder before each test, so every test starts without it, and
 * tests that need it create it themselves.
 */
#include "ProfilesDirectory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <lcms2.h>

namespace {

// Empty when the file can't be opened, so tests check non-emptiness separately from byte equality.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

using VariantGetter = QString (ProfilesDirectory::*)() const;

} // namespace

// Lets QTest columns hold pointers to ProfilesDirectory's const path getters.
Q_DECLARE_METATYPE(VariantGetter)

class TestProfilesDirectory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void oneInstance();
    void bundledProfilesLieInProgramFolder_data();
    void bundledProfilesLieInProgramFolder();
    void variantsLieInDataFolder_data();
    void variantsLieInDataFolder();
    void missingVariantIsCopiedFromProgramFolder_data();
    void missingVariantIsCopiedFromProgramFolder();
    void presentTargetIsKept();
    void missingTargetIsCopiedIntoNewDataFolder();
    void missingSourceIsAFailure();

private:
    // Removed with its contents when the test object is destroyed, as QTemporaryDir auto-removes
    // by default.
    QTemporaryDir m_home;
    QString m_dataHome;
};

void TestProfilesDirectory::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_dataHome = m_home.filePath(QStringLiteral("data"));
    // These must be set before the singleton works out its data folder, or it would point into the
    // real home.
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", m_dataHome.toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
}

void TestProfilesDirectory::init()
{
    // QDir::removeRecursively returns true for a folder that doesn't exist, so the first test also
    // passes this step.
    const QString data = ProfilesDirectory::getInstance()->appDataProfilePath();
    QVERIFY(!data.isEmpty());
    QVERIFY(QDir(data).removeRecursively());
}

void TestProfilesDirectory::oneInstance()
{
    QVERIFY(ProfilesDirectory::getInstance());
    // Repeated calls must hand back the same object.
    QCOMPARE(ProfilesDirectory::getInstance(), ProfilesDirectory::getInstance());
}

void TestProfilesDirectory::bundledProfilesLieInProgramFolder_data()
{
    const ProfilesDirectory *profiles = ProfilesDirectory::getInstance();
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<uint>("colourSpace");
    // Each row pairs a public path member with its expected file name and the colour space lcms
    // must read from that file.
    QTest::newRow("Lab") << profiles->labProfilePath << "Lab-Profile.icm" << uint(cmsSigLabData);
    QTest::newRow("sRGB") << profiles->rgbProfilePath << "sRGB-Profile.icc" << uint(cmsSigRgbData);
    QTest::newRow("CMYK") << profiles->cmykProfilePath << "CMYK-Profile.icc"
                          << uint(cmsSigCmykData);
    QTest::newRow("linear display")
        << profiles->linearDisplayProfilePath << "Varnex_LinearProfile.icc" << uint(cmsSigRgbData);
    QTest::newRow("XYZ") << profiles->xyzProfilePath << "XYZ-Profile.icc" << uint(cmsSigXYZData);
    QTest::newRow("Lab preview") << profiles->labPreviewProfilePath << "labpreview.icc"
                                 << uint(cmsSigLabData);
    QTest::newRow("CMYK preview") << profiles->cmykPreviewProfilePath << "cmykPreview.icc"
                                  << uint(cmsSigCmykData);
}

void TestProfilesDirectory::bundledProfilesLieInProgramFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, fileName);
    QFETCH(uint, colourSpace);
    const QString folder
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("share/Profiles"));
    // Compares the whole string, so exactly one '/' may join the folder and the file name.
    QCOMPARE(path, folder + QLatin1Char('/') + fileName);
    // Opening with lcms proves that the file exists and parses, not just that the path is spelled
    // right.
    cmsHPROFILE profile = cmsOpenProfileFromFile(QFile::encodeName(path).constData(), "r");
    QVERIFY2(profile, qPrintable(path));
    const uint space = uint(cmsGetColorSpace(profile));
    cmsCloseProfile(profile);
    QCOMPARE(space, colourSpace);
}

void TestProfilesDirectory::variantsLieInDataFolder_data()
{
    QTest::addColumn<VariantGetter>("getter");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("1") << &ProfilesDirectory::getCMYKPlus1ProfilePath << "CMYK_1-Profile.icc";
    QTest::newRow("2") << &ProfilesDirectory::getCMYKPlus2ProfilePath << "CMYK_2-Profile.icc";
    QTest::newRow("3") << &ProfilesDirectory::getCMYKPlus3ProfilePath << "CMYK_3-Profile.icc";
    QTest::newRow("4") << &ProfilesDirectory::getCMYKPlus4ProfilePath << "CMYK_4-Profile.icc";
}

void TestProfilesDirectory::variantsLieInDataFolder()
{
    QFETCH(VariantGetter, getter);
    QFETCH(QString, fileName);
    const ProfilesDirectory *profiles = ProfilesDirectory::getInstance();
    const QString data = profiles->appDataProfilePath();
    // The folder must end with a slash, because callers append file names to it directly.
    QVERIFY(data.startsWith(m_dataHome + QLatin1Char('/')));
    QVERIFY(data.endsWith(QStringLiteral("/Profiles/")));
    QVERIFY(QDir().mkpath(data));
    // A variant already in place is the one handed out, untouched.
    QVERIFY(writeFile(data + fileName, fileName.toUtf8()));

    // The file holds its own name as content, so any copy over it would change what is read back.
    QCOMPARE((profiles->*getter)(), data + fileName);
    QCOMPARE(readAll(data + fileName), fileName.toUtf8());
}

void TestProfilesDirectory::missingVariantIsCopiedFromProgramFolder_data()
{
    // Reuses the same getter and file-name rows.
    variantsLieInDataFolder_data();
}

// With an empty data folder each variant is copied from the program's profiles, as a CMYK
// profile of its own.
void TestProfilesDirectory::missingVariantIsCopiedFromProgramFolder()
{
    QFETCH(VariantGetter, getter);
    QFETCH(QString, fileName);
    const ProfilesDirectory *profiles = ProfilesDirectory::getInstance();
    const QString source = profiles->applicationProfilePath() + fileName;

    const QString path = (profiles->*getter)();
    QCOMPARE(path, profiles->appDataProfilePath() + fileName);
    QVERIFY(!readAll(path).isEmpty());
    // The copy must match the program's file byte for byte.
    QCOMPARE(readAll(path), readAll(source));
    cmsHPROFILE profile = cmsOpenProfileFromFile(QFile::encodeName(path).constData(), "r");
    QVERIFY2(profile, qPrintable(path));
    const bool cmyk = cmsGetColorSpace(profile) == cmsSigCmykData;
    cmsCloseProfile(profile);
    QVERIFY(cmyk);
}

void TestProfilesDirectory::presentTargetIsKept()
{
    const ProfilesDirectory *profiles = ProfilesDirectory::getInstance();
    const QString target = profiles->appDataProfilePath() + QStringLiteral("kept.icc");
    QVERIFY(QDir().mkpath(profiles->appDataProfilePath()));
    QVERIFY(writeFile(target, "KEPT"));

    // The program's folder has no file of that name: nothing is needed from it.
    QVERIFY(profiles->copyIfNotFound(target, QStringLiteral("no-such-profile.icc")));
    // The existing content must not be overwritten.
    QCOMPARE(readAll(target), QByteArray("KEPT"));
}

void TestProfilesDirectory::missingTargetIsCopiedIntoNewDataFolder()
{
    const ProfilesDirectory *profiles = ProfilesDirectory::getInstance();
    const QString target = profiles->appDataProfilePath() + ProfilesDirectory::CMYK_PROFILE;
    // init() removed the data folder, so copyIfNotFound must create it as well as the file.
    QVERIFY(!QDir(profiles->appDataProfilePath()).exists());

    QVERIFY(profiles->copyIfNotFound(target, ProfilesDirectory::CMYK_PROFILE));
    QVERIFY(!readAll(target).isEmpty());
    // cmykProfilePath is the program folder's CMYK_PROFILE, so the new copy must equal it.
    QCOMPARE(readAll(target), readAll(profiles->cmykProfilePath));
}

void TestProfilesDirectory::missingSourceIsAFailure()
{
    const ProfilesDirectory *profiles = ProfilesDirectory::getInstance();
    const QString target = profiles->appDataProfilePath() + QStringLiteral("absent.icc");

    // Neither target nor source exists: the result is false and no file is created.
    QVERIFY(!profiles->copyIfNotFound(target, QStringLiteral("absent.icc")));
    QVERIFY(!QFile::exists(target));
    // An empty target path fails even though the source exists.
    QVERIFY(!profiles->copyIfNotFound(QString(), ProfilesDirectory::CMYK_PROFILE));
}

// No GUI application: only files, environment variables and lcms are used.
QTEST_GUILESS_MAIN(TestProfilesDirectory)
#include "tst_profilesdirectory.moc"
