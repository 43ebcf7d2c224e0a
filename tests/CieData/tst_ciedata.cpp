/*
 * Checks the spectral tables against known CIE figures: spot values of the observer functions on
 * both grids, and the chromaticity each illuminant yields. whitePoint weights an illuminant's
 * bands by the three observer functions, sums them into X, Y and Z, and normalises these to x and
 * y. The data function gives one row per illuminant, which illuminantWhitePoints checks on each
 * grid.
 */
#include "CieTables.h"

#include <QtTest>

using namespace CieData;

class TestCieData : public QObject
{
    Q_OBJECT

private:
    static void whitePoint(Table illuminant, Grid grid, double &x, double &y)
    {
        const double *s = values(illuminant, grid);
        const double *xb = values(Table::ObserverX, grid);
        const double *yb = values(Table::ObserverY, grid);
        const double *zb = values(Table::ObserverZ, grid);
        double X = 0, Y = 0, Z = 0;
        for (int i = 0; i < bandCount(grid); ++i) {
            X += s[i] * xb[i];
            Y += s[i] * yb[i];
            Z += s[i] * zb[i];
        }
        // The band width is left out of the sums because it cancels in these ratios.
        x = X / (X + Y + Z);
        y = Y / (X + Y + Z);
    }

private slots:
    void sampledValuesMatchTheCieTable()
    {
        // Spot values of the CIE 1931 observer at 10 nm points.
        QCOMPARE(values(Table::ObserverY, Grid::Bands36)[(550 - 380) / 10], 0.9949501); // 550 nm
        QCOMPARE(values(Table::ObserverX, Grid::Bands36)[0], 0.001368);                // 380 nm
        // On the 5 nm grid, index (555 - 380) / 5 = 35 is 555 nm, where the Y function peaks at
        // exactly 1.
        QCOMPARE(values(Table::ObserverY, Grid::Bands81)[(555 - 380) / 5], 1.0);      // 555 nm
        // On the 10 nm grid, index 35 is 380 + 350 = 730 nm.
        QCOMPARE(values(Table::ObserverZ, Grid::Bands36)[35], 0.0);                    // 730 nm
    }

    void illuminantWhitePoints_data()
    {
        QTest::addColumn<int>("illuminant");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // The table travels as an int and is cast back with Table(illuminant) when the row is run.
        QTest::newRow("A") << int(Table::IlluminantA) << 0.44757 << 0.40745;
        QTest::newRow("D50") << int(Table::IlluminantD50) << 0.34567 << 0.35850;
        QTest::newRow("D55") << int(Table::IlluminantD55) << 0.33242 << 0.34743;
        QTest::newRow("D65") << int(Table::IlluminantD65) << 0.31271 << 0.32902;
    }

    void illuminantWhitePoints()
    {
        QFETCH(int, illuminant);
        QFETCH(double, x);
        QFETCH(double, y);
        double wx, wy;
        whitePoint(Table(illuminant), Grid::Bands81, wx, wy);
        QVERIFY2(qAbs(wx - x) < 0.0002 && qAbs(wy - y) < 0.0002,
                 qPrintable(QStringLiteral("5 nm: %1 %2").arg(wx).arg(wy)));
        whitePoint(Table(illuminant), Grid::Bands36, wx, wy);
        // Sums over 10 nm bands are coarser, so this tolerance is ten times the 5 nm one.
        QVERIFY2(qAbs(wx - x) < 0.002 && qAbs(wy - y) < 0.002,
                 qPrintable(QStringLiteral("10 nm: %1 %2").arg(wx).arg(wy)));
    }
};

QTEST_APPLESS_MAIN(TestCieData)
#include "tst_ciedata.moc"
