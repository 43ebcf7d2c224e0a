// The boxes the program opens on its own wait while a run measures; one still waiting when the
// program ends is told by the next start where its news still holds, and only then.
#include "../Common/TestHome.h"
#include "MeasuringRunBoxes.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(MeasuringRunBoxes::AtEnd)

namespace {

// Over `window`, as the program's boxes are over its main window.
QMessageBox *makeBox(const QString &text, QWidget *window)
{
    auto *box = new QMessageBox(
        QMessageBox::Information, QStringLiteral("Displays"), text, QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

// What a process started now would be given of what the boxes left in the file.
QStringList textsTheNextStartFinds(const QString &path)
{
    MeasuringRunBoxes next;
    next.keepTextsIn(path);
    return next.takeEarlierTexts();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestMeasuringRunBoxes : public QObject
{
    Q_OBJECT
private slots:
    void waitingBoxReachesTheNextStart_data()
    {
        QTest::addColumn<MeasuringRunBoxes::AtEnd>("atEnd");
        QTest::addColumn<bool>("openBefore"); // open as the run begins, else opened during it
        QTest::addColumn<QString>("end"); // "measuring stops", "program ends", "window goes"
        QTest::addColumn<bool>("toldNext"); // the next start tells its text
        const auto told = MeasuringRunBoxes::AtEnd::ToldAtNextStart;
        const auto dropped = MeasuringRunBoxes::AtEnd::Dropped;
        QTest::newRow("shown once the run stops") << told << false << "measuring stops" << false;
        QTest::newRow("waiting as the program ends") << told << false << "program ends" << true;
        QTest::newRow("open as the run began, waiting as the program ends")
            << told << true << "program ends" << true;
        // Its window goes with the main window as the program ends.
        QTest::newRow("gone with its window at the end") << told << false << "window goes" << true;
        QTest::newRow("news found anew at each start")
            << dropped << false << "program ends" << false;
    }

    void waitingBoxReachesTheNextStart()
    {
        QFETCH(MeasuringRunBoxes::AtEnd, atEnd);
        QFETCH(bool, openBefore);
        QFETCH(QString, end);
        QFETCH(bool, toldNext);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("data/Messages Not Shown.json"));
        const QString text = QStringLiteral("The monitor settings of ColorView 24 (lcd) could not "
                                            "be put back yet: contrast.");
        QWidget window;
        MeasuringRunBoxes boxes;
        boxes.keepTextsIn(path);
        QPointer<QMessageBox> box = makeBox(text, &window);
        if (openBefore) {
            boxes.show(box, atEnd);
            QVERIFY(box->isVisible());
        }
        boxes.setMeasuring(true);
        if (!openBefore)
            boxes.show(box, atEnd);
        QVERIFY(!box->isVisible());
        if (end == QLatin1String("measuring stops")) {
            boxes.setMeasuring(false);
            QVERIFY(box->isVisible());
        } else {
            boxes.programEnds();
            if (end == QLatin1String("window goes"))
                delete box.data();
            // Whatever the pages do on the way out, nothing opens any more.
            boxes.setMeasuring(false);
            QVERIFY(!box || !box->isVisible());
        }
        QCOMPARE(textsTheNextStartFinds(path), toldNext ? QStringList {text} : QStringList());
    }

    void earlierTextsStayUntilTold_data()
    {
        QTest::addColumn<bool>("measuring"); // a run measures as the start tells them
        QTest::newRow("told at once") << false;
        QTest::newRow("told once a run stops") << true;
    }

    // A start takes what the last process left; the file keeps it until the box that tells it
    // has opened, or waits with it: a start that ends before either leaves it to the next.
    void earlierTextsStayUntilTold()
    {
        QFETCH(bool, measuring);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Messages Not Shown.json"));
        QWidget window;
        {
            MeasuringRunBoxes last;
            last.keepTextsIn(path);
            last.setMeasuring(true);
            last.show(makeBox(QStringLiteral("first"), &window),
                MeasuringRunBoxes::AtEnd::ToldAtNextStart);
            last.show(makeBox(QStringLiteral("second"), &window),
                MeasuringRunBoxes::AtEnd::ToldAtNextStart);
            last.programEnds();
        }
        const QStringList left {QStringLiteral("first"), QStringLiteral("second")};
        QCOMPARE(textsTheNextStartFinds(path), left);
        MeasuringRunBoxes start;
        start.keepTextsIn(path);
        QCOMPARE(start.takeEarlierTexts(), left);
        QVERIFY(start.takeEarlierTexts().isEmpty());
        QCOMPARE(textsTheNextStartFinds(path), left);
        start.setMeasuring(measuring);
        const QString both = QStringLiteral("first\n\nsecond");
        QPointer<QMessageBox> told = makeBox(both, &window);
        start.show(told, MeasuringRunBoxes::AtEnd::ToldAtNextStart);
        if (measuring) {
            // That box's text is what waits now.
            QVERIFY(!told->isVisible());
            QCOMPARE(textsTheNextStartFinds(path), QStringList {both});
            start.setMeasuring(false);
        }
        QVERIFY(told->isVisible());
        QVERIFY(textsTheNextStartFinds(path).isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    void unreadableFileTellsNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("texts: first");
        QTest::newRow("texts not a list") << QByteArray(R"({"texts": "first"})");
        QTest::newRow("numbers and blanks") << QByteArray(R"({"texts": [1, null, " ", {}]})");
        QTest::newRow("larger than any of ours") << QByteArray(R"({"texts": [")")
                + QByteArray(2 * 1024 * 1024, 'x') + QByteArray(R"("]})");
    }

    void unreadableFileTellsNothing()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Messages Not Shown.json"));
        QVERIFY(writeFile(path, bytes));
        QWidget window;
        MeasuringRunBoxes boxes;
        boxes.keepTextsIn(path);
        QVERIFY(boxes.takeEarlierTexts().isEmpty());
        // What waits from now on is kept all the same.
        boxes.setMeasuring(true);
        boxes.show(
            makeBox(QStringLiteral("waiting"), &window), MeasuringRunBoxes::AtEnd::ToldAtNextStart);
        QCOMPARE(textsTheNextStartFinds(path), QStringList {QStringLiteral("waiting")});
        boxes.programEnds();
    }
};

TINTORO_GUI_TEST_MAIN(TestMeasuringRunBoxes)
#include "tst_measuringrunboxes.moc"
