/*
 * Checks the gamma-table helpers. The identity table must hold three 256-entry linear channels.
 * resampleChannel must keep a channel's two ends and its rising order when stretched or shrunk and
 * brought back, must reproduce the identity ramp exactly at each size, and must give exact values
 * on a few tiny inputs. Two local builders make the reference channels: an exact linear ramp and a
 * seeded, randomly rising curve.
 */
#include "GammaTable.h"

#include <QRandomGenerator>
#include <QtMath>
#include <QtTest>

namespace {

// Each entry is 65535·i/(size−1) rounded, so the first is 0 and the last 65535; for size 3 the
// middle 32767.5 rounds to 32768.
QVector<quint16> identityChannel(int size)
{
    QVector<quint16> channel(size);
    for (int i = 0; i < size; ++i)
        channel[i] = quint16(std::lround(65535.0 * i / (size - 1)));
    return channel;
}

// Draws non-negative random steps below 3·65535/size, then adds each step scaled by 59000/total to
// a running value, so the curve starts at exactly 1000 (steps[0] stays 0), never falls, and ends
// at most at 60000. For size 256 each draw is below 767. One seed always gives the same curve, so
// a failure can be repeated.
QVector<quint16> monotoneChannel(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QVector<quint16> steps(size);
    int total = 0;
    for (int i = 1; i < size; ++i) {
        steps[i] = quint16(random.bounded(3 * 65535 / size));
        total += steps[i];
    }
    QVector<quint16> channel(size);
    int value = 1000;
    for (int i = 0; i < size; ++i) {
        // qMax keeps a zero total (size 1, or every draw 0) from dividing by zero; the channel
        // then stays flat at 1000.
        value += steps[i] * (60000 - 1000) / qMax(total, 1);
        channel[i] = quint16(value);
    }
    return channel;
}

} // namespace

class TestGammaTables : public QObject
{
    Q_OBJECT

private slots:
    void identityTable();
    void resampling_data();
    void resampling();
    void identityStaysIdentity_data();
    void identityStaysIdentity();
    void smallCases_data();
    void smallCases();
};

void TestGammaTables::identityTable()
{
    const GammaTable table = GammaTables::identity();
    QCOMPARE(table.size(), GammaTables::kEntries);
    // Channels lie back to back, 256 entries each, starting at c·256.
    for (int c = 0; c < 3; ++c) {
        const QVector<quint16> channel = table.mid(c * 256, 256);
        QCOMPARE(channel, identityChannel(256));
    }
}

void TestGammaTables::resampling_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // Rows stretch, shrink, keep the size, and go down to two entries, the fewest that still hold
    // both ends.
    QTest::newRow("256 -> 1024") << 256 << 1024;
    QTest::newRow("256 -> 64") << 256 << 64;
    QTest::newRow("256 -> 4096") << 256 << 4096;
    QTest::newRow("1024 -> 256") << 1024 << 256;
    QTest::newRow("64 -> 256") << 64 << 256;
    QTest::newRow("256 -> 256") << 256 << 256;
    QTest::newRow("256 -> 2") << 256 << 2;
}

// A curve of any shape keeps its ends exactly and stays monotone, there and back.
void TestGammaTables::resampling()
{
    QFETCH(int, from);
    QFETCH(int, to);
    // Three seeds give three differently shaped curves for each row.
    for (quint32 seed : {1u, 2u, 3u}) {
        const QVector<quint16> curve = monotoneChannel(from, seed);
        const QVector<quint16> there = GammaTables::resampleChannel(curve.constData(), from, to);
        QCOMPARE(there.size(), to);
        QCOMPARE(there.first(), curve.first());
        QCOMPARE(there.last(), curve.last());
        for (int i = 1; i < there.size(); ++i)
            QVERIFY2(there.at(i) >= there.at(i - 1), qPrintable(QString::number(i)));

        // Only the ends and the rising order must survive the round trip; the values between may
        // shift.
        const QVector<quint16> back = GammaTables::resampleChannel(there.constData(), to, from);
        QCOMPARE(back.size(), from);
        QCOMPARE(back.first(), curve.first());
        QCOMPARE(back.last(), curve.last());
        for (int i = 1; i < back.size(); ++i)
            QVERIFY(back.at(i) >= back.at(i - 1));
    }

    // The callers' smooth 256-entry curve on a ramp at least as fine comes back as it was.
    if (from == GammaTables::kEntriesPerChannel && to >= from) {
        // A power curve with exponent 2.2, running from 0 at the first entry to 65535 at the last.
        QVector<quint16> curve(from);
        for (int i = 0; i < from; ++i)
            curve[i] = quint16(std::lround(65535.0 * std::pow(i / double(from - 1), 2.2)));
        const QVector<quint16> there = GammaTables::resampleChannel(curve.constData(), from, to);
        const QVector<quint16> back = GammaTables::resampleChannel(there.constData(), to, from);
        // Two units out of 65535 allow for rounding on each of the two passes.
        for (int i = 0; i < from; ++i)
            QVERIFY2(qAbs(int(back.at(i)) - int(curve.at(i))) <= 2,
                qPrintable(
                    QStringLiteral("entry %1: %2 for %3").arg(i).arg(back.at(i)).arg(curve.at(i))));
    }
}

void TestGammaTables::identityStaysIdentity_data()
{
    QTest::addColumn<int>("rampSize");
    for (int size : {2, 64, 256, 1024, 2048, 4096})
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void TestGammaTables::identityStaysIdentity()
{
    QFETCH(int, rampSize);
    const QVector<quint16> identity = identityChannel(256);
    const QVector<quint16> ramp = GammaTables::resampleChannel(identity.constData(), 256, rampSize);
    // The identity must come out exactly equal to a ramp built directly at the new size, and
    // return exactly to the 256-entry ramp.
    QCOMPARE(ramp, identityChannel(rampSize));
    QCOMPARE(GammaTables::resampleChannel(ramp.constData(), rampSize, 256), identity);
}

void TestGammaTables::smallCases_data()
{
    QTest::addColumn<QVector<quint16>>("input");
    QTest::addColumn<int>("to");
    QTest::addColumn<QVector<quint16>>("expected");
    QTest::newRow("midpoint rounds half up")
        << QVector<quint16> {0, 65535} << 3 << QVector<quint16> {0, 32768, 65535};
    // Five entries from 65535 down to 0 fall at 49151.25, 32767.5 and 16383.75, which round to
    // 49151, 32768 and 16384.
    QTest::newRow("falling curve")
        << QVector<quint16> {65535, 0} << 5 << QVector<quint16> {65535, 49151, 32768, 16384, 0};
    QTest::newRow("down to two keeps the ends")
        << QVector<quint16> {10, 20000, 60000, 65000} << 2 << QVector<quint16> {10, 65000};
    // A single input entry is repeated over every output entry.
    QTest::newRow("one entry fills")
        << QVector<quint16> {4242} << 3 << QVector<quint16> {4242, 4242, 4242};
    // Asking for zero entries gives an empty channel.
    QTest::newRow("nothing asked") << QVector<quint16> {1, 2} << 0 << QVector<quint16> {};
}

void TestGammaTables::smallCases()
{
    QFETCH(QVector<quint16>, input);
    QFETCH(int, to);
    QFETCH(QVector<quint16>, expected);
    QCOMPARE(GammaTables::resampleChannel(input.constData(), input.size(), to), expected);
}

QTEST_GUILESS_MAIN(TestGammaTables)
#include "tst_gammatables.moc"
