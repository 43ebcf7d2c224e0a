#include "MeasuringRunBoxes.h"

#include <QWidget>

#include <utility>

MeasuringRunBoxes::MeasuringRunBoxes(QObject *parent)
    : QObject(parent)
{ }

void MeasuringRunBoxes::setMeasuring(bool measuring)
{
    if (measuring == _measuring)
        return;
    _measuring = measuring;
    if (measuring) {
        // One still open goes out of the way for the run, and comes back after it.
        for (const QPointer<QWidget> &box : std::exchange(_shown, {})) {
            if (box && box->isVisible()) {
                box->hide();
                _held << box;
            }
        }
        return;
    }
    for (const QPointer<QWidget> &box : std::exchange(_held, {}))
        show(box);
    emit sgMeasuringEnded();
}

void MeasuringRunBoxes::show(QWidget *box)
{
    if (!box)
        return;
    if (_measuring) {
        _held << box;
        return;
    }
    box->show();
    _shown.removeAll(nullptr);
    _shown << box;
}
