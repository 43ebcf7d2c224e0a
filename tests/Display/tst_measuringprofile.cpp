// The measuring profile is the same bytes whenever it is built, and one that an earlier build
// left in the user's profile folder (a crash, then an update) is known as the program's and
// removed like the current one.

#include "DisplayOriginals.h"
#include "DisplayProfileUtil.h"
#include "DisplayTestWorld.h"
#include "GammaTable.h"
#include "MeasuringProfile.h"
#include "ProfilesDirectory.h"
#include "RegularFile.h"
#include "TestProfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <lcms2.h>

#include <ctime>

namespace {

QByteArray bytesOf(const QString &path)
{
    QByteArray bytes;
    RegularFile::read(path, 1 << 20, bytes);
    return bytes;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// The profile's creation date as its header gives it.
QDateTime created(const QByteArray &bytes)
{
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
    struct tm date = {};
    const bool read = profile && cmsGetHeaderCreationDateTime(profile, &date);
    if (profile)
        cmsCloseProfile(profile);
    if (!read)
        return QDateTime();
    return QDateTime(QDate(date.tm_year + 1900, date.tm_mon + 1, date.tm_mday),
        QTime(date.tm_hour, date.tm_min, date.tm_sec), Qt::UTC);
}

// Whether the profile ID in the header is the digest of the profile, as the ICC defines it.
bool idMatches(const QByteArray &bytes)
{
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
    if (!profile)
        return false;
    cmsUInt8Number stored[16];
    cmsUInt8Number computed[16];
    cmsGetHeaderProfileID(profile, stored);
    const bool ok = cmsMD5computeID(profile);
    cmsGetHeaderProfileID(profile, computed);
    cmsCloseProfile(profile);
    return ok && std::equal(stored, stored + 16, computed);
}

// The bytes as another build, on another day, would have written them: its date in the
// header and the profile ID that goes with it.
QByteArray builtOn(QByteArray bytes, const QDateTime &when)
{
    const QDate date = when.date();
    const QTime time = when.time();
    const int fields[6]
        = {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
    for (int i = 0; i < 6; ++i) {
        bytes[24 + 2 * i] = char(fields[i] >> 8);
        bytes[25 + 2 * i] = char(fields[i] & 0xff);
    }
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
    cmsUInt8Number id[16] = {};
    if (profile && cmsMD5computeID(profile))
        cmsGetHeaderProfileID(profile, id);
    if (profile)
        cmsCloseProfile(profile);
    bytes.replace(84, 16, QByteArray(reinterpret_cast<const char *>(id), 16));
    return bytes;
}

} // namespace

class TestMeasuringProfile : public QObject
{
    Q_OBJECT

    DisplayTestWorld m_world;
    QString m_record;
    QString m_own;
    GammaTable m_ownLut;

    QString icc(const QString &name) const { return QDir(m_world.iccFolder()).filePath(name); }
    // The measuring profile as an earlier build put it into the user's profile folder.
    QString leftByAnEarlierBuild() const
    {
        const QString path = icc(ProfilesDirectory::LINEAR_DISPLAY_PROFILE);
        const QByteArray earlier = builtOn(bytesOf(MeasuringProfile::bundledPath()),
            QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9), Qt::UTC));
        return writeBytes(path, earlier) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_world.isValid());
        m_record = DisplayOriginals::defaultRecordPath();
        QVERIFY(!m_record.isEmpty());
        QVERIFY(QDir().mkpath(QFileInfo(m_record).path()));
        m_own = icc(QStringLiteral("own.icc"));
        TestProfiles::Contents own;
        own.vcgt = DisplayTestWorld::scaledLut(0.8, 0.75, 0.9);
        m_ownLut = own.vcgt;
        QVERIFY(TestProfiles::writeDisplayProfile(m_own, own));
    }

    void init()
    {
        QFile::remove(m_record);
        QFile::remove(icc(ProfilesDirectory::LINEAR_DISPLAY_PROFILE));
        for (int display = 0; display < 2; ++display)
            QVERIFY(m_world.setState(display, m_own, m_ownLut));
    }

    // Built at build time and built again now, the profile has the same bytes: its date is
    // the generator's own, not the day it ran, and its ID fits them.
    void sameBytesWheneverBuilt()
    {
        const QByteArray bundled = bytesOf(MeasuringProfile::bundledPath());
        QVERIFY(!bundled.isEmpty());
        QCOMPARE(created(bundled), QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
        QVERIFY(idMatches(bundled));

        QTemporaryDir again;
        QVERIFY(again.isValid());
        QProcess generator;
        generator.start(
            QCoreApplication::applicationDirPath() + "/vetrix_make_profiles", {again.path()});
        QVERIFY(generator.waitForFinished(60000));
        QCOMPARE(generator.exitCode(), 0);
        QCOMPARE(bytesOf(QDir(again.path()).filePath(ProfilesDirectory::LINEAR_DISPLAY_PROFILE)),
            bundled);
    }

    void knownByWhatItHolds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("measuring");
        const QByteArray bundled = bytesOf(MeasuringProfile::bundledPath());
        QTest::newRow("this build's") << bundled << true;
        QTest::newRow("an earlier build's")
            << builtOn(bundled, QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9), Qt::UTC)) << true;
        // One byte apart from the date and the ID: another profile, whatever its date.
        QByteArray another = bundled;
        another[another.size() - 40] = char(another.at(another.size() - 40) ^ 1);
        QTest::newRow("a byte in its tags changed") << another << false;
        QTest::newRow("cut short") << bundled.left(bundled.size() - 1) << false;
        QTest::newRow("the sRGB profile")
            << bytesOf(ProfilesDirectory::getInstance()->rgbProfilePath) << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }

    void knownByWhatItHolds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, measuring);
        QCOMPARE(MeasuringProfile::isMeasuringProfile(bytes), measuring);
        const QString path = icc(QStringLiteral("candidate.icc"));
        QVERIFY(writeBytes(path, bytes));
        QCOMPARE(MeasuringProfile::isMeasuringProfileFile(path), measuring);
        // Behind a link as well.
        const QString link = icc(QStringLiteral("link.icc"));
        QFile::remove(link);
        QVERIFY(QFile::link(path, link));
        QCOMPARE(MeasuringProfile::isMeasuringProfileFile(link), measuring);
        QFile::remove(link);
        QFile::remove(path);
    }

    // An earlier build measured display 1 and crashed; this build starts: the display gets its
    // own profile back and the earlier measuring profile leaves the user's folder.
    void leftOverAfterACrashIsRemoved()
    {
        {
            DisplayOriginals crashed(m_record);
            QVERIFY(crashed.keep(1));
            const QString earlier = leftByAnEarlierBuild();
            QVERIFY(!earlier.isEmpty());
            QString why;
            QVERIFY2(
                DisplayProfileUtil::installAndActivateProfile(earlier, 1, why), qPrintable(why));
            QCOMPARE(m_world.defaultProfile(1), earlier);
            // The process ends here without putting anything back.
        }
        DisplayOriginals owner(m_record);
        owner.restoreAll();
        QCOMPARE(m_world.defaultProfile(1), m_own);
        QCOMPARE(m_world.lut(1), m_ownLut);
        QVERIFY(!QFile::exists(icc(ProfilesDirectory::LINEAR_DISPLAY_PROFILE)));
        QVERIFY(QFile::exists(m_own));
    }

    // A display the record does not describe, found on an earlier build's measuring profile at
    // the start, does not keep it.
    void displayLeftOnAnEarlierOneLosesIt()
    {
        {
            DisplayOriginals crashed(m_record);
            QVERIFY(crashed.keep(0));
        }
        const QString earlier = leftByAnEarlierBuild();
        QVERIFY(!earlier.isEmpty());
        QVERIFY(m_world.setState(1, earlier, GammaTables::identity()));
        DisplayOriginals owner(m_record);
        owner.restoreAll();
        QCOMPARE(m_world.defaultProfile(1), QString());
        QCOMPARE(m_world.lut(1), GammaTables::identity());
        // Display 0 was never changed and stays as it is.
        QCOMPARE(m_world.defaultProfile(0), m_own);
    }
};

QTEST_MAIN(TestMeasuringProfile)
#include "tst_measuringprofile.moc"
