#include "BaseLauncherView.h"

#include "BaseLauncherModel.h"
#include "BroltSettings.h"
#include "DeviceProfileRecordManager.h"
#include "DeviceProfileRecordWriter.h"
#include "FileUtility.h"
#include "HelpWindowPlacement.h"
#include "IBroltSettings.h"
#include "IUtilities.h"
#include "LookResources.h"
#include "MatrixXMLParser.h"
#include "MeasuringRunBoxes.h"
#include "PageListFitter.h"
#include "PageScrollArea.h"
#include "PreferencesModel.h"
#include "PreferencesView.h"
#include "PushButtonFocusFilter.h"
#include "SharedHelpWindow.h"
#include "SystemPaths.h"
#include "UpdateCheckModel.h"
#include "Utilities.h"
#include "WelcomeScreenModel.h"
#include "WelcomeScreenView.h"
#include "WindowPlacement.h"
#include "ui_StandardLauncher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

QPointer<QTextBrowser> BaseLauncherView::mHelpWindow;

namespace {
const QString HELP_GEOMETRY_KEY = QStringLiteral("helpGeometry");
}

BaseLauncherView::BaseLauncherView(IBroltDriver *driver, IUtilities &utilities,
    IBroltSettings *settings, BaseLauncherModel *launcherModel, QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint)
    , _ui(new Ui_StandardLauncher)
    , _launcherModel(launcherModel)
    , _utilities(utilities)
    , _settings(settings)
    , _runBoxes(new MeasuringRunBoxes(this))
{
    // The record manager owns its writer.
    _recordManager.reset(new DeviceProfileRecordManager(new DeviceProfileRecordWriter));
    _welcomeModel.reset(new WelcomeScreenModel(*_recordManager));
    _welcomeView.reset(new WelcomeScreenView(nullptr, _welcomeModel.get(), &_utilities));
    _preferencesModel.reset(new PreferencesModel(
        driver, settings, *launcherModel->getBranchData(), _recordManager.get(), &_utilities));
    _preferencesView.reset(new PreferencesView(_preferencesModel.get(), nullptr));
    _matrixParser = MatrixXMLParser::getInstance();
    const QString data = FileUtility::getInstance()->getApplicationDataPath();
    if (!data.isEmpty())
        _runBoxes->keepTextsIn(data + QStringLiteral("Messages Not Shown.json"));
    initPage();
}

BaseLauncherView::~BaseLauncherView()
{
    // The window still hands its focus away while QWidget takes it down, when this view is no
    // longer one.
    disconnect(qApp, &QApplication::focusChanged, this, &BaseLauncherView::onFocusChanged);
    if (mHelpWindow) {
        QSettings().setValue(HELP_GEOMETRY_KEY, mHelpWindow->saveGeometry());
        mHelpWindow->hide();
    }
    _preferencesView->hide();
    delete mHelpWindow.data();
    SharedHelpWindow::setHelpWidget(nullptr);
    if (_menuBar && !_menuBar->parent())
        delete _menuBar.data();
}

void BaseLauncherView::initPage()
{
    _ui->setupUi(this);
    new PageListFitter(_ui->pageListArea, _ui->sidePanel, this);

    // The page list and the header write in the palette's light colour (the page shown stands on
    // a light plate of its own): their panels take a tone between the palette's dark and mid,
    // darkened as far as normal text needs to read on it.
    const QPalette application = QApplication::palette();
    const QColor dark = application.color(QPalette::Dark);
    const QColor mid = application.color(QPalette::Mid);
    const QColor panel = LookResources::darkenedFor(
        QColor((dark.red() + mid.red()) / 2, (dark.green() + mid.green()) / 2,
            (dark.blue() + mid.blue()) / 2),
        application.color(QPalette::Light), 4.6);
    // The footer keeps the height of its buttons: grown, it would take the page list's room.
    _ui->footerArea->setSizePolicy(
        _ui->footerArea->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    for (QWidget *area :
        {static_cast<QWidget *>(_ui->headerWidget), static_cast<QWidget *>(_ui->sidePanel)}) {
        QPalette palette = area->palette();
        palette.setColor(QPalette::Window, panel);
        area->setPalette(palette);
        area->setAutoFillBackground(true);
    }

    _helpMenu = new QMenu(tr("&Help"), this);
    _helpMenu->setObjectName(QStringLiteral("helpMenu"));
    _menuBar = new QMenuBar(nullptr);
    _menuBar->setObjectName(QStringLiteral("menuBar"));
    _ui->menuBarBox->hide();
    QAction *preferences = _helpMenu->addAction(tr("&Preferences..."));
    preferences->setObjectName(QStringLiteral("actionPreferences"));
    preferences->setMenuRole(QAction::PreferencesRole);
    connect(preferences, &QAction::triggered, this, &BaseLauncherView::onPreferences);
    QAction *update = _helpMenu->addAction(tr("&Check for Updates..."));
    update->setObjectName(QStringLiteral("actionCheckForUpdates"));
    connect(update, &QAction::triggered, this, &BaseLauncherView::onAutoUpdate);
    QAction *about = _helpMenu->addAction(tr("&About..."));
    about->setObjectName(QStringLiteral("actionAbout"));
    connect(about, &QAction::triggered, this, &BaseLauncherView::onShowAbout);
    _menuBar->addMenu(_helpMenu);
#ifndef Q_OS_MACOS
    // Without a global menu bar the menu is shown in the window's own strip above the pages.
    _menuBar->setParent(_ui->menuBarBox);
    _ui->menuBarBox->layout()->addWidget(_menuBar);
    // The window grows by the bar, so the pages keep their designed 980 x 660.
    const int barHeight = _ui->menuBarBox->sizeHint().height();
    _ui->menuBarBox->setFixedHeight(barHeight);
    setFixedSize(width(), _ui->stackedWidget->minimumHeight() + barHeight);
    _ui->menuBarBox->show();
#endif
    _designedSize = size();
    _designedStackHeight = _ui->stackedWidget->minimumHeight();
    // The page body, and the custom pages put into the stack's page for them, scroll on a screen
    // too low for the window.
    _bodyScroll = new PageScrollArea(_ui->wizardPages);
    _bodyScroll->setObjectName(QStringLiteral("branchScroll"));
    delete _ui->wizardRowLayout->replaceWidget(_ui->branchWidget, _bodyScroll);
    _bodyScroll->setPage(_ui->branchWidget);
    _customScroll = new PageScrollArea(_ui->customPages);
    _customScroll->setObjectName(QStringLiteral("customPagesScroll"));
    auto *customLayout = new QVBoxLayout(_ui->customPages);
    customLayout->setSpacing(0);
    customLayout->setContentsMargins(0, 0, 0, 0);
    customLayout->addWidget(_customScroll);
    auto *customContent = new QWidget;
    customContent->setObjectName(QStringLiteral("customPagesContent"));
    _customScroll->setPage(customContent);

    delete mHelpWindow.data();
    mHelpWindow = new QTextBrowser(nullptr);
    mHelpWindow->setObjectName(QStringLiteral("helpWindow"));
    // The program ends with its main window, whatever help is still open.
    mHelpWindow->setAttribute(Qt::WA_QuitOnClose, false);
    const QByteArray helpGeometry = QSettings().value(HELP_GEOMETRY_KEY).toByteArray();
    if (!helpGeometry.isEmpty()) {
        mHelpWindow->restoreGeometry(helpGeometry);
    } else {
        mHelpWindow->resize(750, 400);
        mHelpWindow->move(mapToGlobal(QPoint(0, 0)));
    }
    // Where this window stands is known only once it is shown: the help window is placed beside
    // it when it first opens.
    mHelpWindow->installEventFilter(this);
    mHelpWindow->setSearchPaths(QStringList(getHelpLocalizedFolderPath()));
    QPalette helpPalette = mHelpWindow->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        helpPalette.setBrush(group, QPalette::WindowText, QBrush(Qt::black));
        helpPalette.setBrush(group, QPalette::Text, QBrush(Qt::black));
    }
    mHelpWindow->setPalette(helpPalette);
    mHelpWindow->setWindowTitle(tr("Help"));
    SharedHelpWindow::setHelpWidget(mHelpWindow);

    _fullScreenWindow.reset(
        new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
    _fullScreenWindow->setObjectName(QStringLiteral("fullScreenWindow"));
    _fullScreenWindow->setAttribute(Qt::WA_QuitOnClose, false);
    _fullScreenWindow->setWindowState(Qt::WindowFullScreen);
    _fullScreenWindow->setBackgroundRole(QPalette::Dark);
    _fullScreenWindow->setAutoFillBackground(true);

    connect(qApp, &QApplication::focusChanged, this, &BaseLauncherView::onFocusChanged);
    // Nor does a click hand a push button the focus in the first place.
    new PushButtonFocusFilter(this);

    if (_settings) {
        if (auto *settings = dynamic_cast<BroltSettings *>(_settings);
            settings && settings->checkUpdatesAtStartup())
            beginAreUpdatesAvailableCheck(false);
    }
}

BaseWizardPageComponentAreas BaseLauncherView::getBaseWizardPageComponentAreas()
{
    BaseWizardPageComponentAreas areas;
    areas.footerArea = _ui->footerArea;
    areas.headerArea = _ui->headerArea;
    areas.pageListArea = _ui->pageListArea;
    areas.pageListArea2 = _ui->pageListArea;
    areas.headerDevicePicture = _ui->headerDevicePict;
    areas.branchWidget = _ui->branchWidget;
    areas.launcherView = this;
    areas.helpWindow = mHelpWindow;
    areas.pageStack = _ui->stackedWidget;
    areas.fullScreenWindow = _fullScreenWindow.get();
    areas.runBoxes = _runBoxes;
    return areas;
}

void BaseLauncherView::hidePage()
{
    hide();
}

WelcomeScreenView *BaseLauncherView::welcomeView()
{
    return _welcomeView.get();
}

WelcomeScreenModel *BaseLauncherView::welcomeModel()
{
    return _welcomeModel.get();
}

PreferencesView *BaseLauncherView::preferencesView()
{
    return _preferencesView.get();
}

PreferencesModel *BaseLauncherView::preferencesModel()
{
    return _preferencesModel.get();
}

QTextBrowser *BaseLauncherView::helpWidget()
{
    return SharedHelpWindow::helpWidget();
}

QString BaseLauncherView::getHelpLocalizedFolderPath()
{
    const QString locale = Utilities::getInstance()->getLocale();
    const QString application = SystemPaths::resourceFolder();
    const QString full = application + QStringLiteral("/Info/") + locale + QLatin1Char('/');
    if (QDir(full).exists())
        return full;
    const QString language
        = application + QStringLiteral("/Info/") + locale.left(2).toUpper() + QLatin1Char('/');
    // A locale without help of its own (the "C" locale among them) reads the English pages.
    if (!QDir(language).exists())
        return application + QStringLiteral("/Info/EN/");
    return language;
}

void BaseLauncherView::beginAreUpdatesAvailableCheck(bool userRequested)
{
    if (!_updateCheckModel) {
        _updateCheckModel.reset(new UpdateCheckModel(&_utilities, this));
        // A newer release found while a run measures waits for its end, as every box of ours.
        _updateCheckModel->setBusy([this] { return _runBoxes->measuring(); });
        connect(_runBoxes, &MeasuringRunBoxes::sgMeasuringEnded, _updateCheckModel.get(),
            &UpdateCheckModel::onBusyEnded);
        // A report open as a run begins measuring waits for its end too; a newer release is
        // looked for anew at the next start, so none waits beyond the program's end.
        _updateCheckModel->setReportShower([this](QWidget *report) { _runBoxes->show(report); });
    }
    _checkFlag = userRequested;
    _updateCheckModel->beginAreUpdatesAvailableCheck(userRequested);
}

void BaseLauncherView::onShowReloadPage()
{
    _ui->stackedWidget->setCurrentWidget(_ui->reloadPage);
}

void BaseLauncherView::onShowAbout()
{
    const QString application = QCoreApplication::applicationName();
    // Its window's: Qt opens it over that window.
    auto *about = new QMessageBox(QMessageBox::NoIcon, tr("About ") + application,
        application + QLatin1Char(' ') + _utilities.getVersionNumber() + QStringLiteral("\n\n")
            + tr("Copyright Varnex. All rights reserved."),
        QMessageBox::Ok, this);
    about->setObjectName(QStringLiteral("aboutBox"));
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
}

void BaseLauncherView::onAutoUpdate()
{
    beginAreUpdatesAvailableCheck(true);
}

void BaseLauncherView::onPreferences()
{
    // Sized first, so that the dialog opening at its own size is the one centred.
    _preferencesView->adjustSize();
    const QPoint centre = geometry().center();
    _preferencesView->move(
        centre.x() - _preferencesView->width() / 2, centre.y() - _preferencesView->height() / 2);
    _preferencesView->showPage();
}

void BaseLauncherView::onFocusChanged(QWidget *, QWidget *newWidget)
{
    auto *button = qobject_cast<QPushButton *>(newWidget);
    if (!button)
        return;
    if (!button->isDown()) {
        button->clearFocus();
        return;
    }
    // A button given the focus while it is pressed (its window activated by that press) would
    // let go of the press with the focus, and its release would click nothing: it gives the
    // focus up once the press is over, after the click that ends it.
    auto released = std::make_shared<QMetaObject::Connection>();
    *released = connect(button, &QAbstractButton::released, this, [button, released] {
        QObject::disconnect(*released);
        QTimer::singleShot(0, button, [button] { button->clearFocus(); });
    });
}

bool BaseLauncherView::event(QEvent *event)
{
    if (event->type() != WindowPlacement::FitEvent)
        return QWidget::event(event);
    fitToScreen();
    event->accept();
    return true;
}

bool BaseLauncherView::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: the help window's own destruction passes here too.
    if (event->type() == QEvent::Show && !_helpPlaced && isVisible()
        && watched == mHelpWindow.data()) {
        _helpPlaced = true;
        // A place of the user's own is kept, unless it hides this window or no screen shows it.
        const QRect main = WindowPlacement::frameOf(this);
        const QRect help = WindowPlacement::frameOf(mHelpWindow);
        const QScreen *screen = WindowPlacement::screenOf(this);
        if (screen && (help.intersects(main) || !QGuiApplication::screenAt(help.center()))) {
            const QRect inner = mHelpWindow->geometry();
            const int headerBottom = _ui->headerArea->mapTo(this, QPoint(0, 0)).y()
                + _ui->headerArea->height() + (geometry().top() - main.top());
            const QRect placed = HelpWindowPlacement::beside(
                main, help.size(), WindowPlacement::areaOf(screen), headerBottom);
            mHelpWindow->setGeometry(
                placed.adjusted(inner.left() - help.left(), inner.top() - help.top(),
                    inner.right() - help.right(), inner.bottom() - help.bottom()));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BaseLauncherView::fitToScreen()
{
    // The offscreen platform's screen stands for no display: there the window keeps the size it
    // was designed for.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    const QScreen *screen = WindowPlacement::screenOf(this);
    if (!screen || isFullScreen() || isMaximized() || isMinimized())
        return;
    const int room = WindowPlacement::roomOn(this, screen).height();
    _fittedFrameHeight = frameGeometry().height() - height();
    // Lower than the header, the page list and the footer need, nothing would be gained.
    const int lowest = _ui->wizardPages->layout()->minimumSize().height()
        + (_designedSize.height() - _designedStackHeight);
    const int shortfall
        = qBound(0, _designedSize.height() - room, qMax(0, _designedSize.height() - lowest));
    // The page keeps its width beside the scroll bar.
    const int barWidth = shortfall > 0 ? _bodyScroll->verticalScrollBar()->sizeHint().width() : 0;
    const QSize fitted(_designedSize.width() + barWidth, _designedSize.height() - shortfall);
    if (fitted != size() || shortfall != _bodyScroll->shortfall()) {
        _ui->stackedWidget->setMinimumSize(
            _ui->stackedWidget->minimumWidth(), _designedStackHeight - shortfall);
        setFixedSize(fitted);
        _bodyScroll->setShortfall(shortfall);
        _customScroll->setShortfall(shortfall);
    }
    WindowPlacement::moveInside(this, screen);
}

void BaseLauncherView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // A window manager that frames the window only once it is shown says so by moving it.
    if (isVisible() && frameGeometry().height() - height() != _fittedFrameHeight)
        fitToScreen();
}

void BaseLauncherView::closeEvent(QCloseEvent *event)
{
    // The program ends with this window: a box still waiting is told at the next start.
    _runBoxes->programEnds();
    if (mHelpWindow)
        mHelpWindow->hide();
    _preferencesView->hide();
    emit sgCloseMainWindow();
    QWidget::closeEvent(event);
}
