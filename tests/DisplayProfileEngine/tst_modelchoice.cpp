#include "ColorimeterResponse.h"
#include "ColourMath.h"
#include "DisplayProfileEngine.h"
#include "DisplaySimulation.h"
#include "PanelModel.h"
#include "ReadingNoise.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QtTest>

#include <algorithm>

// The engine against a simulated panel read by the simulated instrument, whose noise is the
// profile benchmark's: the model it chooses and the white its calibration gives, over seeds.
class TestModelChoice : public QObject
{
    Q_OBJECT

private slots:
    // At 0.5 % noise, on a panel with the instrument's own noise (most of it common to all
    // bands, the rest per band), the choice must not hang on one series' luck either, and
    // whichever model is chosen the calibrated white lands on its target: a wrong or uncertain
    // model must never tint the one colour every user looks at. At 0.5 % a single reading's
    // colour spreads by about half a unit, and the white can be no surer than the mean of the
    // near-white readings the series holds. Those are read where the first round's fit puts the
    // calibrated white: the final white must be a short step from there, or the step rests on
    // the curves' slope at the top, which noisy readings tell worst.
    void modelAndWhiteAreStableOverSeeds_data()
    {
        QTest::addColumn<double>("interaction");
        QTest::addColumn<double>("sag");
        QTest::addColumn<double>("noise");
        QTest::addColumn<bool>("tables");
        QTest::addColumn<double>("whiteLimit");
        QTest::newRow("additive, 0.1 %") << 0.0 << 0.0 << 0.001 << false << 0.1;
        QTest::newRow("additive, 0.5 %") << 0.0 << 0.0 << 0.005 << false << 0.3;
        QTest::newRow("5 % sag, 0.1 %") << 0.0 << 0.05 << 0.001 << true << 0.1;
        QTest::newRow("5 % sag, 0.5 %") << 0.0 << 0.05 << 0.005 << true << 0.3;
        QTest::newRow("3 % interaction, 0.1 %") << 0.03 << 0.0 << 0.001 << true << 0.1;
        QTest::newRow("3 % interaction, 0.5 %") << 0.03 << 0.0 << 0.005 << true << 0.3;
    }

    void modelAndWhiteAreStableOverSeeds()
    {
        QFETCH(double, interaction);
        QFETCH(double, sag);
        QFETCH(double, noise);
        QFETCH(bool, tables);
        QFETCH(double, whiteLimit);
        const QJsonObject panel {{QStringLiteral("technology"), 9},
            {QStringLiteral("primaries"),
                QJsonObject {{QStringLiteral("red"), QJsonArray {0.64, 0.33}},
                    {QStringLiteral("green"), QJsonArray {0.30, 0.60}},
                    {QStringLiteral("blue"), QJsonArray {0.15, 0.06}}}},
            {QStringLiteral("white"), QJsonArray {0.3127, 0.3290}},
            {QStringLiteral("maxLuminance"), 250.0}, {QStringLiteral("blackLuminance"), 0.25},
            {QStringLiteral("toneResponse"), 2.2}, {QStringLiteral("interaction"), interaction},
            {QStringLiteral("sag"), sag}};
        PanelModel model;
        QString error;
        QVERIFY2(PanelModel::fromJson(panel, model, &error), qPrintable(error));
        const ColorimeterResponse instrument;
        const DisplaySimulation uncalibrated(model, PanelControls(), {}, RoomLight());
        Xyz target;
        QVERIFY(ColourMath::illuminantWhite(2, target));
        const int seeds = 50;
        int agreeing = 0;
        double worstWhite = 0.0;
        int worstStep = 0;
        for (int seed = 1; seed <= seeds; ++seed) {
            ReadingNoise readingNoise(noise, quint32(seed));
            DisplayProfileSettings settings; // D65, gamma 2.2
            DisplayProfileEngine engine(settings);
            QMap<int, int> secondRound; // 0xRRGGBB -> readings in round two
            for (int round = 0; round < 2; ++round) {
                QVector<DeviceRgb> targets;
                QCOMPARE(engine.nextTarget(targets), DisplayProfileEngine::Status::Ok);
                for (const DeviceRgb &t : targets)
                    secondRound[int(t.r) << 16 | int(t.g) << 8 | int(t.b)] += round;
                QVector<Xyz> readings;
                for (const DeviceRgb &t : targets) {
                    const ColorMath::Xyz xyz = instrument.measure(
                        readingNoise.apply(uncalibrated.radiance(int(t.r), int(t.g), int(t.b))),
                        model.technology());
                    readings.append({xyz.X, xyz.Y, xyz.Z});
                }
                QCOMPARE(engine.setPatches(targets, readings), DisplayProfileEngine::Status::Ok);
            }
            QCOMPARE(engine.build(), DisplayProfileEngine::Status::Ok);
            agreeing += engine.isTableBased() == tables ? 1 : 0;

            // The patch round two reads most often against the drive the calibration sends
            // for white, in levels.
            int mostRead = 0;
            for (auto it = secondRound.cbegin(); it != secondRound.cend(); ++it)
                if (it.value() > secondRound.value(mostRead))
                    mostRead = it.key();
            const int read[3] = {mostRead >> 16, mostRead >> 8 & 0xff, mostRead & 0xff};
            for (int c = 0; c < 3; ++c)
                worstStep = std::max(worstStep,
                    qAbs(qRound(engine.calibration().drive(c, 1.0) * 255.0) - read[c]));

            QVector<quint16> lut;
            for (int c = 0; c < 3; ++c)
                lut += engine.calibration().table(c);
            const DisplaySimulation calibrated(model, PanelControls(), lut, RoomLight());
            const ColorMath::Xyz white = calibrated.radiance(255, 255, 255).tristimulus();
            const Xyz whiteXyz = {white.X, white.Y, white.Z};
            worstWhite = std::max(worstWhite,
                ColourMath::deltaE2000(
                    {100.0, 0.0, 0.0}, ColourMath::xyzToLab(whiteXyz, target * white.Y)));
        }
        QVERIFY2(agreeing >= 48, qPrintable(QStringLiteral("%1 of %2").arg(agreeing).arg(seeds)));
        QVERIFY2(worstWhite <= whiteLimit, qPrintable(QString::number(worstWhite)));
        QVERIFY2(worstStep <= 4, qPrintable(QString::number(worstStep)));
    }
};

QTEST_GUILESS_MAIN(TestModelChoice)
#include "tst_modelchoice.moc"
