// The side panel's step titles are set smaller only as far as the panel's room needs, and stay
// as they are once fitted, whatever relayouts follow.
#include "../Common/TestHome.h"
#include "PageListFitter.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

class PageListFitterTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a number of titles and whether their font is expected to shrink; the room
    // holds about five one-line titles, so three fit as they are and seven do not.
    void titlesFitTheRoom_data();
    void titlesFitTheRoom();
};

void PageListFitterTest::titlesFitTheRoom_data()
{
    QTest::addColumn<int>("titles");
    QTest::addColumn<bool>("smaller");
    QTest::newRow("room for all") << 3 << false;
    QTest::newRow("more titles than room") << 7 << true;
}

void PageListFitterTest::titlesFitTheRoom()
{
    QFETCH(int, titles);
    QFETCH(bool, smaller);
    QWidget room;
    auto *roomLayout = new QVBoxLayout(&room);
    roomLayout->setContentsMargins(20, 20, 20, 20);
    roomLayout->setSpacing(0);
    auto *list = new QWidget(&room);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    QList<QLabel *> labels;
    for (int n = 0; n < titles; ++n) {
        auto *title = new QLabel(QStringLiteral("Create Profile %1").arg(n), list);
        // Word wrap lets heightForWidth report wrapped heights at the list's width, which is what
        // the room check below adds up.
        title->setWordWrap(true);
        listLayout->addWidget(title);
        labels << title;
    }
    roomLayout->addWidget(list);
    roomLayout->addStretch();
    // The labels' font before any fitting is the baseline that the fitted size is compared
    // against.
    const QFont own = labels.first()->font();
    // Room for about five one-line titles.
    room.setFixedSize(240, 40 + 5 * QFontMetrics(own).height() + 10);
    PageListFitter fitter(list, &room);
    room.show();
    QVERIFY(QTest::qWaitForWindowExposed(&room));
    // Flushing posted layout requests and then processing events completes layout before the fonts
    // are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();

    const QFont fitted = labels.first()->font();
    // The point size must drop in the seven-title case and stay unchanged in the three-title case.
    QCOMPARE(fitted.pointSizeF() < own.pointSizeF(), smaller);
    int needed = 0;
    for (QLabel *title : qAsConst(labels))
        needed += title->heightForWidth(list->width());
    // The room's top and bottom margins take 40 pixels, so inside equals 5 line heights plus 10;
    // with a 17-pixel line that is 95.
    const int inside = room.height() - 40;
    QVERIFY2(needed <= inside, qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(inside)));

    // The layouts forget their geometry on every invalidation; the titles keep their size.
    for (int round = 0; round < 3; ++round) {
        // Invalidating both layouts forces fresh relayouts, and the titles must still have the
        // fitted font after each of the three rounds.
        roomLayout->invalidate();
        listLayout->invalidate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        for (QLabel *title : qAsConst(labels))
            QCOMPARE(title->font(), fitted);
    }
}

TINTORO_GUI_TEST_MAIN(PageListFitterTest)
#include "tst_pagelistfitter.moc"
