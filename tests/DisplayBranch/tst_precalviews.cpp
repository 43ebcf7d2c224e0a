/*
 * Checks the widgets shown during pre-calibration: the one-dimensional and three-channel quality
 * indicators, the vertical bar's thumb, the indicator panel's placement and buttons, the task
 * picture, and a page laid out full screen over its backdrop. Each test builds its widgets afresh
 * on the stack or under a local page. initTestCase must run first, because every image lookup goes
 * through the IMAGES path it registers. cleanupTestCase deletes the Utilities singleton once all
 * tests have finished. The data-driven tests pair each *_data table with the function of the same
 * name through QFETCH.
 */
#include "../Common/TestHome.h"

#include <BasePreCalPageView.h>
#include <MonitorCalibrationIndicatorWindow.h>
#include <PathHandler.h>
#include <QualityIndicatorRGB.h>
#include <QualityIndicatorV.h>
#include <QualityIndicator_IndicatorV.h>
#include <Utilities.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The smallest view drawn on the measured monitor: a panel and nothing else.
class PanelView : public BasePreCalPageView
{
public:
    // Sets the inherited monitorWindow so the page has a panel to lay out and show; the task text
    // is first turned into a picture by setCurrentTask and only then handed to the panel.
    explicit PanelView(const BaseWizardPageComponentAreas &areas)
        : BasePreCalPageView(areas)
    {
        monitorWindow = new MonitorCalibrationIndicatorWindow(nullptr, this);
        monitorWindow->setTitle(QStringLiteral("Adjust Brightness"));
        monitorWindow->setTask(setCurrentTask(QStringLiteral("Turn the brightness down")));
    }
};

// True only when a QLabel with that object name exists under parent and would be shown if parent
// were; isVisibleTo works on widgets never shown on screen, and a missing label counts as hidden.
bool visibleLabel(QWidget *parent, const char *name)
{
    auto *label = parent->findChild<QLabel *>(QLatin1String(name));
    return label && label->isVisibleTo(parent);
}

// A null QImage means the file was not found under the IMAGES folder or could not be read.
QImage imageFile(const QString &name)
{
    return QImage(PathHandler::getFile("IMAGES", name));
}

} // namespace

class TestPreCalViews : public QObject
{
    Q_OBJECT

private slots:
    // Points IMAGES at the Images folder beside the test binary, and fails at once if the vertical
    // background can't be loaded, so later image comparisons don't fail merely because a file is
    // missing.
    void initTestCase()
    {
        PathHandler::setPath("IMAGES", QCoreApplication::applicationDirPath() + "/share/Images");
        QVERIFY(!imageFile(QStringLiteral("QualityIndicatorBckgrndV.png")).isNull());
    }

    // Utilities is reached through getInstance and is deleted here, once, after every test.
    void cleanupTestCase() { delete Utilities::getInstance(); }

    // The OK band is ±0.1 with both edges inclusive: -0.1000001 already asks for the up arrow and
    // 0.1000001 for the down arrow.
    void oneDimensionalLevel_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");
        QTest::addColumn<bool>("ok");
        QTest::newRow("far too low") << -0.8 << true << false << false;
        QTest::newRow("just too low") << -0.1000001 << true << false << false;
        QTest::newRow("lower edge of OK") << -0.1 << false << false << true;
        QTest::newRow("right on") << 0.0 << false << false << true;
        QTest::newRow("upper edge of OK") << 0.1 << false << false << true;
        QTest::newRow("just too high") << 0.1000001 << false << true << false;
        QTest::newRow("off the scale") << 3.0 << false << true << false;
    }

    // Each row expects exactly one of the three labels to be visible; for -0.8, for example, only
    // upArrow.
    void oneDimensionalLevel()
    {
        QFETCH(double, level);
        QFETCH(bool, up);
        QFETCH(bool, down);
        QFETCH(bool, ok);
        // The indicator is never shown, which is why visibleLabel relies on isVisibleTo rather
        // than isVisible.
        QualityIndicatorV indicator;
        indicator.setQualityLevel(level);
        QCOMPARE(visibleLabel(&indicator, "upArrow"), up);
        QCOMPARE(visibleLabel(&indicator, "downArrow"), down);
        QCOMPARE(visibleLabel(&indicator, "okMark"), ok);
    }

    // The three-channel band is ±0.02, five times narrower than the one-dimensional one, so 0.05
    // is OK there but asks for a down arrow here.
    void threeChannelLevels_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");
        QTest::newRow("below the band") << -0.0200001 << true << false;
        QTest::newRow("lower edge") << -0.02 << false << false;
        QTest::newRow("upper edge") << 0.02 << false << false;
        QTest::newRow("above the band") << 0.021 << false << true;
        // The one-dimensional band would call this OK.
        QTest::newRow("inside the wide band") << 0.05 << false << true;
    }

    // Reads the green channel's state from the last value each signal carried, then checks that
    // setting green leaves red untouched: no red signal at all and a red level still at 0.0.
    void threeChannelLevels()
    {
        QFETCH(double, level);
        QFETCH(bool, up);
        QFETCH(bool, down);
        QualityIndicatorRGB indicator;
        QSignalSpy greenUp(&indicator, &QualityIndicatorRGB::gUpVisible);
        QSignalSpy greenDown(&indicator, &QualityIndicatorRGB::gDownVisible);
        QSignalSpy greenOk(&indicator, &QualityIndicatorRGB::gOkVisible);
        QSignalSpy redOk(&indicator, &QualityIndicatorRGB::rOkVisible);
        indicator.setQualityLevelG(level);
        // last() needs at least one emission, so each green signal must fire on every
        // setQualityLevelG call, even when it carries false.
        QCOMPARE(greenUp.last().first().toBool(), up);
        QCOMPARE(greenDown.last().first().toBool(), down);
        // OK is expected exactly when neither arrow is.
        QCOMPARE(greenOk.last().first().toBool(), !up && !down);
        QVERIFY(redOk.isEmpty());
        QCOMPARE(indicator.qualityLevelG(), level);
        QCOMPARE(indicator.qualityLevelR(), 0.0);
    }

    // thumbFromTop counts halves of the thumb's travel: 0 at level 1, 1 at level 0, 2 at level -1.
    // Levels outside [-1, 1] are expected to be clamped, and qualityLevel returns the clamped
    // value after a paint.
    void thumbPosition_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("storedAfterPaint");
        QTest::addColumn<int>("thumbFromTop"); // in halves of the free travel
        QTest::newRow("top") << 1.0 << 1.0 << 0;
        QTest::newRow("too high clamps to the top") << 3.0 << 1.0 << 0;
        QTest::newRow("middle") << 0.0 << 0.0 << 1;
        QTest::newRow("bottom") << -1.0 << -1.0 << 2;
        QTest::newRow("too low clamps to the bottom") << -7.5 << -1.0 << 2;
    }

    void thumbPosition()
    {
        QFETCH(double, level);
        QFETCH(double, storedAfterPaint);
        QFETCH(int, thumbFromTop);
        QualityIndicator_IndicatorV bar;
        const QImage background = imageFile(QStringLiteral("QualityIndicatorBckgrndV.png"));
        const QImage thumb = imageFile(QStringLiteral("QualityIndicatorThumbV.png"));
        // The bar must be exactly the background's size, so the thumb can travel over the
        // background height minus the thumb height.
        QCOMPARE(bar.size(), background.size());
        // Integer division: a 200-pixel background and a 20-pixel thumb give halfTravel 90, so the
        // middle row expects offset 90 and the bottom row 180.
        const int halfTravel = (background.height() - thumb.height()) / 2;
        bar.setQualityLevel(level);
        // grab() paints off-screen; the clamping and the thumb offset come from painting, so both
        // are read only afterwards.
        bar.grab();
        QCOMPARE(bar.qualityLevel(), storedAfterPaint);
        QCOMPARE(bar.thumbOffset(), halfTravel * thumbFromTop);
    }

    // A thumb offset of -1 means the bar painted its scale without a thumb.
    void thumbOnlyWhileALevelIsSet()
    {
        QualityIndicatorV indicator;
        // bar() exposes the vertical bar inside the indicator, so painting it shows what the
        // indicator itself would draw.
        QualityIndicator_IndicatorV *bar = indicator.bar();
        bar->grab();
        QCOMPARE(bar->thumbOffset(), -1); // never set: the scale alone
        indicator.setQualityLevel(0.5);
        bar->grab();
        QVERIFY(bar->thumbOffset() >= 0);
        // Hiding the indicator removes the thumb from the next paint but keeps the stored level.
        indicator.hide();
        bar->grab();
        QCOMPARE(bar->thumbOffset(), -1);
        QCOMPARE(indicator.qualityLevel(), 0.5); // stored, not drawn
    }

    // The panel is expected to pin itself to its page's top-left corner whatever position it is
    // given through its own move overloads.
    void panelStaysInTheTopLeftCorner()
    {
        QWidget page;
        page.resize(800, 600);
        MonitorCalibrationIndicatorWindow panel(nullptr, &page);
        panel.move(QPoint(120, 45));
        QCOMPARE(panel.pos(), QPoint(0, 0));
        panel.move(300, 10);
        QCOMPARE(panel.pos(), QPoint(0, 0));
        // Moved through the plain widget interface (as window placement does), the next
        // re-layout brings it back.
        static_cast<QWidget &>(panel).move(50, 60);
        // Any quality update re-lays the panel out; 0.3 is only a value that triggers it, and the
        // width is expected to return to PANEL_WIDTH as well.
        panel.setQuality1D(0.3);
        QCOMPARE(panel.pos(), QPoint(0, 0));
        QCOMPARE(panel.width(), MonitorCalibrationIndicatorWindow::PANEL_WIDTH);
    }

    // A disabled Next must swallow the click without emitting sgNextPageClicked; once enabled,
    // each button emits its own signal exactly once per click.
    void panelButtons()
    {
        QWidget page;
        auto *panel = new MonitorCalibrationIndicatorWindow(nullptr, &page);
        panel->setTitle(QStringLiteral("Adjust Brightness"));
        // A temporary PanelView renders the task picture; it lives only until the end of this
        // statement.
        panel->setTask(
            PanelView(BaseWizardPageComponentAreas())
                .setCurrentTask(QStringLiteral("Press the monitor's brightness button")));
        panel->qualityIndicator()->setIndicatorImages(
            QStringLiteral("Arrow1_UP.png"), QStringLiteral("Arrow1_Down.png"));
        QSignalSpy back(panel, &MonitorCalibrationIndicatorWindow::sgPreviousPageClicked);
        QSignalSpy next(panel, &MonitorCalibrationIndicatorWindow::sgNextPageClicked);
        // The visibility checks below hold only once the page itself is shown.
        page.show();
        QVERIFY(panel->isVisible());
        QVERIFY(panel->nextButton()->isVisible());
        QCOMPARE(panel->nextButton()->text(), QStringLiteral("Next"));
        QCOMPARE(panel->backButton()->text(), QStringLiteral("Back"));
        QVERIFY(!panel->nextButton()->icon().isNull());
        panel->setNextEnable(false);
        QTest::mouseClick(panel->nextButton(), Qt::LeftButton);
        QVERIFY(next.isEmpty());
        panel->setNextEnable(true);
        QTest::mouseClick(panel->nextButton(), Qt::LeftButton);
        QTest::mouseClick(panel->backButton(), Qt::LeftButton);
        QCOMPARE(next.size(), 1);
        QCOMPARE(back.size(), 1);
        // The indicator, the RGB indicator and the progress bar start hidden.
        QVERIFY(!panel->qualityIndicator()->isVisible());
        QVERIFY(!panel->qualityIndicatorRGB()->isVisible());
        // Setting a one-dimensional level is what makes the hidden indicator appear.
        panel->setQuality1D(-0.4);
        QVERIFY(panel->qualityIndicator()->isVisible());
        // When the environment variable names a folder, the panel's rendering is saved there as
        // panel.png for inspection; otherwise nothing is written.
        if (!qEnvironmentVariableIsEmpty("TINTORO_SHOT_DIR"))
            panel->grab().save(QDir(QString::fromLocal8Bit(qgetenv("TINTORO_SHOT_DIR")))
                                   .filePath(QStringLiteral("panel.png")));
    }

    // Empty text must give back the bare orange field unchanged; written text must add at least
    // one pixel in the exact text colour (254, 157, 1) where the field has a different colour, and
    // must leave columns 0, 3, 5, width-6 and width-1 untouched.
    void taskPicture()
    {
        BaseWizardPageComponentAreas areas;
        PanelView view(areas);
        // Both sides are converted to ARGB32 so a comparison can't fail on pixel format alone.
        const auto argb
            = [](const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32); };
        const QImage field = argb(imageFile(QStringLiteral("Orange_Field2.png")));
        QCOMPARE(argb(view.setCurrentTask(QString()).toImage()), field);
        const QImage written = argb(view.setCurrentTask(QStringLiteral("Turn it down")).toImage());
        QCOMPARE(written.size(), field.size());
        QVERIFY(written != field);
        // The text is orange.
        bool orange = false;
        // Rows above 8 are not searched, and the loops stop at the first qualifying pixel.
        for (int y = 8; y < written.height() && !orange; ++y)
            for (int x = 0; x < written.width() && !orange; ++x)
                orange = written.pixelColor(x, y) == QColor(254, 157, 1)
                    && field.pixelColor(x, y) != QColor(254, 157, 1);
        QVERIFY(orange);
        // It keeps clear of the field's sides.
        for (int y = 0; y < written.height(); ++y)
            for (int x : {0, 3, 5, written.width() - 6, written.width() - 1})
                QVERIFY2(written.pixel(x, y) == field.pixel(x, y),
                    qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    // Showing the page must cover the first screen's whole geometry, with the frameless backdrop
    // also covering it and shown behind; the panel must sit at the top-left, and the page must be
    // on top and application-modal. After hiding, no window state is left set.
    void pageCoversTheScreenOverTheBackdrop()
    {
        QWidget backdrop;
        BaseWizardPageComponentAreas areas;
        areas.fullScreenWindow = &backdrop;
        PanelView view(areas);
        view.showPage(PageActionNext);
        view.setWindowPosition(0, true);
        view.setVisible(true);
        const QRect screen = QGuiApplication::screens().at(0)->geometry();
        QCOMPARE(view.geometry(), screen);
        QCOMPARE(backdrop.geometry(), screen);
        QVERIFY(backdrop.isVisible());
        QVERIFY(backdrop.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(view.indicatorWindow()->pos(), QPoint(0, 0));
        QVERIFY(view.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(view.windowModality(), Qt::ApplicationModal);
        view.hide();
        QCOMPARE(view.windowState(), Qt::WindowNoState);
    }
};

TINTORO_GUI_TEST_MAIN(TestPreCalViews)
#include "tst_precalviews.moc"
