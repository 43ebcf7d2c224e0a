#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C) end the program as the close of
// its main window does, so that it puts the displays back on its way out rather than leaving them
// on its measuring profile. The handler only writes the signal's number into a pipe; the GUI
// thread reads it in whatever event loop it is in (a patch wait, a box) and emits
// sgEndRequested, once. The signals that follow are ignored until release(): a put-back is never
// cut short into a half state. A signal ignored when the program started (nohup) stays ignored.
// One per process.
class EndSignals : public QObject
{
    Q_OBJECT
public:
    explicit EndSignals(QObject *parent = nullptr);
    // Releases the signals.
    ~EndSignals() override;

    // The signals' own actions again, once the displays are back: from then on a signal ends the
    // program at once.
    void release();

    // Readable while a signal waits to be taken, which happens only in an event loop: a wait
    // that holds the GUI thread outside one watches it to end early. -1 without the pipe.
    int waitingSignalsFd() const;

signals:
    void sgEndRequested(int signal);

private:
    void onSignalReceived();

    QSocketNotifier *_notifier = nullptr;
    bool _requested = false;
};
