#pragma once

#include "BaseWizardPageComponentAreas.h"
#include "IBaseLauncherView.h"

#include <QMenuBar>
#include <QPointer>
#include <QScopedPointer>
#include <QWidget>

#include <memory>

class BaseLauncherModel;
class DeviceProfileRecordManager;
class DeviceProfileRecordWriter;
class IBroltDriver;
class IBroltSettings;
class IUtilities;
class MatrixXMLParser;
class MeasuringRunBoxes;
class PageScrollArea;
class PreferencesModel;
class PreferencesView;
class QMenu;
class QTextBrowser;
class Ui_StandardLauncher;
class UpdateCheckModel;
class WelcomeScreenModel;
class WelcomeScreenView;

// The program's main window: the page stack and the areas the wizard pages fill, the help
// window, the full-screen backdrop, the welcome and preferences dialogs, the Help menu and the
// update check.
class BaseLauncherView : public QWidget, public IBaseLauncherView
{
    Q_OBJECT
public:
    BaseLauncherView(IBroltDriver *driver, IUtilities &utilities, IBroltSettings *settings,
        BaseLauncherModel *launcherModel, QWidget *parent = nullptr);
    ~BaseLauncherView() override;

    virtual BaseWizardPageComponentAreas getBaseWizardPageComponentAreas() override;
    virtual void hidePage() override;
    virtual WelcomeScreenView *welcomeView();
    virtual WelcomeScreenModel *welcomeModel();
    virtual PreferencesView *preferencesView();
    virtual PreferencesModel *preferencesModel();

    // The help window every page opens; null, with an error in the display log, before a main
    // window made one.
    static QTextBrowser *helpWidget();
    QString getHelpLocalizedFolderPath();
    void beginAreUpdatesAvailableCheck(bool userRequested);

    QWidget *fullScreenWindow() const { return _fullScreenWindow.get(); }
    QMenu *helpMenu() const { return _helpMenu; }
    QMenuBar *menuBar() const { return _menuBar; }
    UpdateCheckModel *updateCheckModel() const { return _updateCheckModel.get(); }
    // The boxes the program opens on its own wait here while a run measures.
    MeasuringRunBoxes *runBoxes() const { return _runBoxes; }

    // Keeps the window whole on the screen it stands on: on a screen too low for it, with its
    // frame, it is made as much lower as it must, and its pages scroll.
    void fitToScreen();

signals:
    void sgCloseMainWindow();

public slots:
    void onShowReloadPage() override;
    virtual void onShowAbout();
    virtual void onAutoUpdate();
    void onPreferences();
    void onFocusChanged(QWidget *oldWidget, QWidget *newWidget);

protected:
    void closeEvent(QCloseEvent *event) override;
    // The window fits itself where it is fitted to its screen: lower, its pages scrolling.
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

    static QPointer<QTextBrowser> mHelpWindow;

private:
    void initPage();

    QScopedPointer<Ui_StandardLauncher> _ui;
    BaseLauncherModel *_launcherModel;
    std::unique_ptr<QWidget> _fullScreenWindow;
    IUtilities &_utilities;
    IBroltSettings *_settings;
    std::unique_ptr<DeviceProfileRecordManager> _recordManager;
    std::unique_ptr<WelcomeScreenModel> _welcomeModel;
    std::unique_ptr<WelcomeScreenView> _welcomeView;
    std::unique_ptr<PreferencesModel> _preferencesModel;
    std::unique_ptr<PreferencesView> _preferencesView;
    MatrixXMLParser *_matrixParser = nullptr;
    MeasuringRunBoxes *_runBoxes;
    std::unique_ptr<UpdateCheckModel> _updateCheckModel;
    bool _checkFlag = false;
    // The application's menu bar; shown inside the window where there is no global one.
    QPointer<QMenuBar> _menuBar;
    QMenu *_helpMenu = nullptr;
    // Until the help window first opens at a place of its own (restored, or beside this window).
    bool _helpPlaced = false;
    // The page body and the custom pages, scrolled where the window is lower than designed.
    PageScrollArea *_bodyScroll = nullptr;
    PageScrollArea *_customScroll = nullptr;
    QSize _designedSize;
    int _designedStackHeight = 0;
    // The frame's height the window was last fitted with: a frame the window manager puts round
    // the window only once it is shown is fitted for when it is there.
    int _fittedFrameHeight = -1;
};
