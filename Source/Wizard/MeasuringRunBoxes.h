#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

// The boxes the program opens on its own, not in answer to the user. While a run measures or
// adjusts a display they wait, and open once it has stopped (the save page, Home, a page before
// the measuring ones): a box over a patch window would be read by the instrument. GUI thread.
class MeasuringRunBoxes : public QObject
{
    Q_OBJECT
public:
    // What becomes of a box still waiting when the program ends.
    enum class AtEnd {
        Dropped, // its news is looked for anew at the next start
        ToldAtNextStart, // its text waits in a file for the next start to tell
    };

    explicit MeasuringRunBoxes(QObject *parent = nullptr);

    // The file where the texts of waiting boxes to be told at the next start are kept from the
    // moment they wait, as the program may end at any time after; what an earlier process left
    // there is read now. Empty: they are kept nowhere.
    void keepTextsIn(const QString &path);
    // What an earlier process could not show before it ended, a text a box, oldest first; given
    // once. The file keeps them until the box that tells them has opened or waits in their place.
    QStringList takeEarlierTexts();

    bool measuring() const { return _measuring; }
    void setMeasuring(bool measuring);
    // Shows `box` now, or once the run has stopped measuring; one gone by then is not shown.
    // One still open as a run begins measuring is hidden until it stops.
    void show(QWidget *box, AtEnd atEnd = AtEnd::Dropped);
    // The program ends: every box waiting now goes on waiting, and no other opens.
    void programEnds();

signals:
    // The run stopped measuring; the boxes held are shown.
    void sgMeasuringEnded();

private:
    struct Box
    {
        QPointer<QWidget> widget;
        AtEnd atEnd = AtEnd::Dropped;
        QString text;
    };

    void hold(const Box &box);
    void showNow(const Box &box);
    // The texts of the boxes waiting to be told at the next start, with the earlier ones not
    // taken yet, written to the file; the file goes when there are none.
    void writeKeptTexts();

    bool _measuring = false;
    bool _ending = false;
    QList<Box> _held;
    QList<Box> _shown;
    QString _keptPath;
    QStringList _earlier;
    // The file still holds earlier texts that were taken since.
    bool _keptOutOfDate = false;
};
