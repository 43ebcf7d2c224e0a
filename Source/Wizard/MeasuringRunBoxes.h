#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// The boxes the program opens on its own, not in answer to the user. While a run measures or
// adjusts a display they wait, and open once it has stopped (the save page, Home, a page before
// the measuring ones): a box over a patch window would be read by the instrument. GUI thread.
class MeasuringRunBoxes : public QObject
{
    Q_OBJECT
public:
    explicit MeasuringRunBoxes(QObject *parent = nullptr);

    bool measuring() const { return _measuring; }
    void setMeasuring(bool measuring);
    // Shows `box` now, or once the run has stopped measuring; one gone by then is not shown.
    // One still open as a run begins measuring is hidden until it stops.
    void show(QWidget *box);

signals:
    // The run stopped measuring; the boxes held are shown.
    void sgMeasuringEnded();

private:
    bool _measuring = false;
    QList<QPointer<QWidget>> _held;
    QList<QPointer<QWidget>> _shown;
};
