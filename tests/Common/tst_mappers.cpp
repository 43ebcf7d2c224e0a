/*
 * Checks the word tables behind the gamma and white point enumerations, and the maps of
 * ambient-light reminder periods. The data-driven pairs compare each enumerator's table entry with
 * an expected string, where a null string stands for an enumerator with no entry. The period test
 * depends on call order. It reads the first map before a translator is installed and asks for the
 * profiler's map only after. It then checks that both maps keep the texts of the language they
 * were first read in.
 */
#include "AmbientLightReminderPeriodState.h"
#include "GammaMapper.h"
#include "TestHome.h"
#include "WhitePointMapper.h"

#include <QTranslator>
#include <QtTest>

namespace {
// Translates every text, to show when a table picks up the language.
class ShoutingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    // Every context and disambiguation gives the same answer, so "5 minutes" becomes "5 MINUTES!"
    // and a translated entry is easy to tell from its source text.
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        return QString::fromLatin1(sourceText).toUpper() + QStringLiteral("!");
    }
};
} // namespace

class MappersTest : public QObject
{
    Q_OBJECT

private slots:
    void gammaWords_data()
    {
        QTest::addColumn<int>("gamma");
        QTest::addColumn<QString>("text"); // null: no entry

        QTest::newRow("none") << int(GammaNone) << QString();
        QTest::newRow("1.8") << int(Gamma18) << QStringLiteral("1.8");
        QTest::newRow("2.0") << int(Gamma20) << QStringLiteral("2.0");
        QTest::newRow("2.2") << int(Gamma22) << QStringLiteral("2.2 (Default)");
        QTest::newRow("sRGB") << int(GammaSRGB) << QStringLiteral("sRGB");
    }

    void gammaWords()
    {
        QFETCH(int, gamma);
        QFETCH(QString, text);
        // The nullptr default turns a missing key into a null pointer, which the comparison maps
        // to a null QString to match the rows that have no entry.
        const char *word = GammaMapper::gammaMapper.value(eGamma(gamma), nullptr);
        QCOMPARE(word ? QString::fromLatin1(word) : QString(), text);
    }

    void whitePointWords_data()
    {
        QTest::addColumn<int>("whitePoint");
        QTest::addColumn<QString>("text"); // null: no entry

        QTest::newRow("none") << int(WhitePointNone) << QString();
        QTest::newRow("native") << int(WhitePointNative) << QStringLiteral("Native");
        QTest::newRow("D50") << int(WhitePointD50) << QStringLiteral("D50 (Graphic Arts)");
        QTest::newRow("D55") << int(WhitePointD55) << QStringLiteral("D55");
        QTest::newRow("D65") << int(WhitePointD65) << QStringLiteral("D65 (Photo)");
        QTest::newRow("D75") << int(WhitePointD75) << QStringLiteral("D75");
        // Yxy and XYZ are enumerators with no table word, so their rows expect a null string, as
        // WhitePointNone does.
        QTest::newRow("Yxy") << int(WhitePointYxy) << QString();
        QTest::newRow("XYZ") << int(WhitePointXYZ) << QString();
    }

    void whitePointWords()
    {
        QFETCH(int, whitePoint);
        QFETCH(QString, text);
        const char *word
            = WhitePointMapper::whitePointMapper.value(WhitePoint(whitePoint), nullptr);
        QCOMPARE(word ? QString::fromLatin1(word) : QString(), text);
    }

    void enumerationsAreRegisteredUnderTheirNames()
    {
        QVERIFY(!GammaMapper::gammaMapper.isEmpty());
        QVERIFY(!WhitePointMapper::whitePointMapper.isEmpty());
        // Both names must be known to the Qt meta-type system, and each registered type must have
        // the size of eGamma.
        for (const char *name : {"GammaValues", "WhitePointValues"}) {
            const int id = QMetaType::type(name);
            QVERIFY2(id != QMetaType::UnknownType, name);
            QCOMPARE(QMetaType::sizeOf(id), int(sizeof(eGamma)));
        }
    }

    void periodMapsKeepTheirFirstLanguage()
    {
        // Read before any translator is installed, so the values are the English source texts, in
        // key order.
        const auto periods = AmbientLightReminderPeriodState::getAmbientLightPeriod();
        QCOMPARE(periods.keys(),
            (QList<AmbientLightReminderPeriod> {AmbientPeriodFiveMinutes, AmbientPeriodTenMinutes,
                AmbientPeriodThirtyMinutes, AmbientPeriodSixtyMinutes}));
        QCOMPARE(periods.values(),
            (QList<QString> {QStringLiteral("5 minutes"), QStringLiteral("10 minutes"),
                QStringLiteral("30 minutes"), QStringLiteral("60 minutes")}));
        QVERIFY(QMetaType::type("AmbientMonitorIntervals") != QMetaType::UnknownType);

        ShoutingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        // Confirms that the translator is active before the maps are asked for again.
        QCOMPARE(QObject::tr("5 minutes"), QStringLiteral("5 MINUTES!"));

        // Still equal to the earlier copy although tr now shouts, so this map does not follow the
        // new language.
        QCOMPARE(AmbientLightReminderPeriodState::getAmbientLightPeriod(), periods);
        // The profiler's map is first filled now, so it speaks the new language.
        const auto profiler = AmbientLightReminderPeriodState::getAmbientLightPeriodForProfiler();
        // Five minutes is absent from the profiler's map, which holds only the three longer
        // periods.
        QCOMPARE(profiler.keys(),
            (QList<AmbientLightReminderPeriod> {
                AmbientPeriodTenMinutes, AmbientPeriodThirtyMinutes, AmbientPeriodSixtyMinutes}));
        QCOMPARE(profiler.value(AmbientPeriodTenMinutes), QStringLiteral("10 MINUTES!"));

        // With the translator gone, the profiler's map still shouts, so it too keeps the language
        // it was first read in.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(AmbientLightReminderPeriodState::getAmbientLightPeriodForProfiler(), profiler);
    }
};

TINTORO_TEST_MAIN(MappersTest)
#include "tst_mappers.moc"
