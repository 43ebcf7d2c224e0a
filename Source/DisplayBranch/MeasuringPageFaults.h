#pragma once

#include <CommonTypes.h>

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

class IBroltDriver;
class QWidget;

// What every measuring page listens for while its loop runs: a reading that failed, one the
// instrument never answered, the instrument unplugged. It tells the page once per run, words
// for the user what happened and which measurement it cost, and is quiet again once the page
// has stopped it.
class MeasuringPageFaults : public QObject
{
    Q_OBJECT
public:
    enum Fault {
        FaultNone = 0,
        FaultReadingFailed = 1,
        FaultNoAnswer = 2,
        FaultUnplugged = 3,
        FaultWindowClosed = 4
    };

    explicit MeasuringPageFaults(QObject *parent = nullptr);
    ~MeasuringPageFaults() override;

    // Listens to the driver's errors from now until stop(); a second start changes nothing.
    void start(IBroltDriver *driver, MeasurementDevice device);
    void stop();
    bool isWatching() const { return watching; }
    // The page's device-state handler asks first: true (and sgFault once) when the instrument
    // went away while the loop runs.
    bool unplugged();
    Fault fault() const { return lastFault; }
    // A fault the page itself saw (its window closed); ignored unless watching.
    void report(Fault fault);

    static Fault faultOfErrorCode(int code);
    // What happened and what it cost, `what` naming the measurement (such as "the brightness
    // measurement"); empty for no fault.
    static QString message(Fault fault, const QString &what);
    // Tells the user in a box over the wizard's main window and waits for the answer; the
    // page's full-screen window must be down.
    static void showMessage(const QString &text, QWidget *mainWindow);

signals:
    void sgFault(int fault);

private:
    void onMeasurementError(int code);

    IBroltDriver *driver = nullptr;
    MeasurementDevice device = DeviceKeloD3;
    Fault lastFault = FaultNone;
    bool watching = false;
    QList<QMetaObject::Connection> connections;
};
