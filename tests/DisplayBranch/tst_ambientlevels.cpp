/*
 * Checks, row by row, the two-way mapping between AmbientLevel values and luminance numbers, the
 * ordered name map of the levels, and the rounded equality of MarskData records. Each _data slot
 * fills a table that QtTest feeds one row at a time to the slot of the same name without the
 * suffix.
 */
#include "AmbientLevelTypes.h"
#include "MarskData.h"

#include <QtTest>

#include <type_traits>

// The rows below pass -1 and 8 through the enumeration: defined only with a fixed type.
static_assert(std::is_same<std::underlying_type_t<AmbientLevel>, int>::value,
    "AmbientLevel needs int as its fixed underlying type");

class AmbientLevelsTest : public QObject
{
    Q_OBJECT

private slots:
    void luminanceOfALevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("luminance");
        // Level n maps to 80 + 10·n, so level 0 gives 80 and level 6 gives 140.
        const double values[] = {80, 90, 100, 110, 120, 130, 140};
        for (int level = 0; level < 7; ++level)
            QTest::addRow("%d", level) << level << values[level];
        QTest::newRow("native") << int(AmbientLevelNative) << -1.0;
        // Values outside 0 to 6, like the native level, all give -1.
        QTest::newRow("below") << -1 << -1.0;
        QTest::newRow("above") << 8 << -1.0;
    }

    void luminanceOfALevel()
    {
        QFETCH(int, level);
        QTEST(AmbientLevelTypes::convertToDouble(AmbientLevel(level)), "luminance");
    }

    void levelOfALuminance_data()
    {
        QTest::addColumn<double>("luminance");
        QTest::addColumn<int>("level");
        QTest::newRow("80") << 80.0 << 0;
        // The rows bound the tolerance: 0.05 under 120 and 0.09 over 140 still match, 0.2 over 120
        // does not, and 85, halfway between two levels, is rounded to neither.
        QTest::newRow("just under 120") << 119.95 << 4;
        QTest::newRow("just over 140") << 140.09 << 6;
        QTest::newRow("too far from 120") << 120.2 << -1;
        QTest::newRow("native") << -1.0 << -1;
        QTest::newRow("between") << 85.0 << -1;
    }

    void levelOfALuminance()
    {
        QFETCH(double, luminance);
        QTEST(int(AmbientLevelTypes::convertFromDouble(luminance)), "level");
    }

    void textsInLevelOrder()
    {
        const QMap<AmbientLevel, QString> texts = AmbientLevelTypes::getAmbientLevelType();
        // QMap iterates by key, so values() comes in enumeration order with Native last.
        QCOMPARE(texts.values(),
            (QStringList {"80", "90", "100", "110", "120", "130", "140", "Native"}));
        QCOMPARE(texts.firstKey(), AmbientLevel80);
        QCOMPARE(texts.lastKey(), AmbientLevelNative);
        QCOMPARE(AmbientLevelTypes::getAmbientLevelType(), texts);
    }

    void partnerRecordsCompareRounded_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("equal");
        // The second real is compared at one decimal: 2.04 and 2.01 both give 2.0, while 2.06
        // gives 2.1. Other reals and the extra reals are compared at three: 0.12341 and 0.12349
        // give 0.123, but 0.1236 gives 0.124.
        QTest::newRow("second real, one decimal") << 1 << 2.04 << 2.01 << true;
        QTest::newRow("second real differs") << 1 << 2.06 << 2.01 << false;
        QTest::newRow("other real, three decimals") << 0 << 0.12341 << 0.12349 << true;
        QTest::newRow("other real differs") << 5 << 0.1234 << 0.1236 << false;
        QTest::newRow("extra real") << 10 << 1.0004 << 1.0001 << true;
        QTest::newRow("extra real differs") << 13 << 1.0006 << 1.0001 << false;
    }

    void partnerRecordsCompareRounded()
    {
        QFETCH(int, index);
        QFETCH(double, a);
        QFETCH(double, b);
        MarskData first;
        MarskData second;
        // Indexes from 10 up address extraReals, so 13 sets extraReals[3].
        double &left = index < 10 ? first.reals[index] : first.extraReals[index - 10];
        double &right = index < 10 ? second.reals[index] : second.extraReals[index - 10];
        left = a;
        right = b;
        first.count = 3; // not compared
        QTEST(first == second, "equal");
        QCOMPARE(first != second, !(first == second));
        // After reset the record must equal a default-constructed one.
        first.reset();
        QVERIFY(first == MarskData());
    }
};

QTEST_APPLESS_MAIN(AmbientLevelsTest)
#include "tst_ambientlevels.moc"
