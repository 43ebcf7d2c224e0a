#include "ColorimeterResponse.h"
#include "ColourMath.h"
#include "DisplayProfileEngine.h"
#include "DisplaySimulation.h"
#include "PanelModel.h"
#include "ReadingNoise.h"

#include <QJsonArray>
#include <QJsonObject>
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
    // near-white readings the series holds.
    void modelAndWhiteAreStableOverSeeds_data()
    {
        QTest::addColumn<double>("interaction");
        QTest::addColumn<double>("sag");
        QTest::addColumn<double>("noise");
        QTest::addColumn<bool>("tables");
        QTest::addColumn<double>("whiteLimit");
        QTest::newRow("additive, 0.1 %") << 0.0 << 0.0 << 0.001 << false << 0.1;
        QTest::newRow("additive, 0.5 %") << 0.0 << 0.0 << 0.005 << false << 0.4;
        QTest::newRow("5 % sag, 0.1 %") << 0.0 << 0.05 << 0.001 << true << 0.1;
        QTest::newRow("5 % sag, 0.5 %") << 0.0 << 0.05 << 0.005 << true << 0.4;
        QTest::newRow("3 % interaction, 0.1 %") << 0.03 << 0.0 << 0.001 << true << 0.1;
        QTest::newRow("3 % interaction, 0.5 %") << 0.03 << 0.0 << 0.005 << true << 0.4;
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
        for (int seed = 1; seed <= seeds; ++seed) {
            ReadingNoise readingNoise(noise, quint32(seed));
            DisplayProfileSettings settings; // D65, gamma 2.2
            DisplayProfileEngine engine(settings);
            for (int round = 0; round < 2; ++round) {
                QVector<DeviceRgb> targets;
                QCOMPARE(engine.nextTarget(targets), DisplayProfileEngine::Status::Ok);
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
    }
};

QTEST_GUILESS_MAIN(TestModelChoice)
#include "tst_modelchoice.moc"
