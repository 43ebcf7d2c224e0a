#pragma once

#include "AutoUpdater.h"

#include <QObject>

class IUtilities;
class QWidget;

// Starts update checks through the framework, initialising it on the first one, and records the
// date of every finished check.
class UpdateCheckModel : public QObject
{
    Q_OBJECT
public:
    UpdateCheckModel(IUtilities *utilities, QWidget *window);
    ~UpdateCheckModel() override;

    void beginAreUpdatesAvailableCheck(bool userRequested);
    // While `busy` says so, a check the user did not ask for tells nothing; it is made again
    // once onBusyEnded() is called.
    void setBusy(std::function<bool()> busy) { _updater.setBusy(std::move(busy)); }
    // Shows each report of a check; without one it is shown at once.
    void setReportShower(std::function<void(QWidget *)> shower)
    {
        _updater.setReportShower(std::move(shower));
    }
    bool isInitialized() const { return _initialized; }
    int initResult() const { return _initResult; }

signals:
    // Declared for the main window; the framework tells the user the outcome itself.
    void sgUpdatesAvailableCheckComplete(bool wasCheckSuccessful, bool areUpdatesAvailable);

public slots:
    void onTwilightUpdateFinished();
    void onBusyEnded();

private:
    IUtilities *_utilities;
    AutoUpdater _updater;
    int _initResult = 0;
    bool _initialized = false;
    QWidget *_window;
};
