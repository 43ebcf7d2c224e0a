/*
 * Shows and edits one display's re-profile reminder and ambient-light settings, and hands edits
 * back to its BroltPreferencesModel only by signal. The constructor fills both combo boxes,
 * storing each period's enum value as item data, then loads the model's values. While the user
 * edits, handlers re-apply the widgets' own values so that the dependent widgets follow their
 * check box. OK, Cancel and the keypad keys only emit QDialog's accepted and rejected; the owner
 * then calls onAllAccepted or onAllRejected on every dialog. showPreferences rereads the model,
 * places the dialog on its display and raises it.
 */
#include "BroltPreferencesView.h"

#include "AmbientLightReminderPeriodState.h"
#include "AppModel.h"
#include "BroltPreferencesModel.h"
#include "ScreenPatchesPainter.h"
#include "WindowPlacement.h"
#include "ui_BroltPreferences.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

BroltPreferencesView::BroltPreferencesView(BroltPreferencesModel *model, QWidget *parent)
    : QDialog(parent)
    , _ui(new Ui::BroltPreferences)
    , _model(model)
{
    _ui->setupUi(this);
    // Forms are built without by-name connection; the slots whose widgets this form has:
    connect(_ui->enableAmbientLightChkBox, &QCheckBox::toggled, this,
        &BroltPreferencesView::on_enableAmbientLightChkBox_toggled);
    connect(_ui->rdoAutomaticallyCorrectForAmbient, &QRadioButton::toggled, this,
        &BroltPreferencesView::on_rdoAutomaticallyCorrectForAmbient_toggled);
    connect(_ui->rdoNotifyAboutAmbientChanges, &QRadioButton::toggled, this,
        &BroltPreferencesView::on_rdoNotifyAboutAmbientChanges_toggled);
    // With CustomizeWindowHint and the close, help and system-menu hints removed, the window
    // manager offers no close button, so the dialog is left only through its OK and Cancel buttons
    // or the keys in keyPressEvent.
    setWindowFlags((windowFlags()
                       & ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint
                           | Qt::WindowSystemMenuHint))
        | Qt::CustomizeWindowHint);

    _ui->cbProfileReminder->clear();
    // Each item's data is the period's enum value, so setReminderControls and onAllAccepted read
    // the period back with currentData rather than by position; the items come in the map's key
    // order.
    const auto &reminders = DisplayProfileReminderPeriodMapper::getMap();
    for (auto it = reminders.cbegin(); it != reminders.cend(); ++it)
        _ui->cbProfileReminder->addItem(it.value(), int(it.key()));

    _ui->measureAmbientFrequency->clear();
    // The profiler style lists its own set of periods. setAmbientControls looks the text up in
    // getAmbientLightPeriod, and a text not found in this combo selects the first item.
    const auto periods = AppModel::isUsingKeloProfilerStyle()
        ? AmbientLightReminderPeriodState::getAmbientLightPeriodForProfiler()
        : AmbientLightReminderPeriodState::getAmbientLightPeriod();
    for (auto it = periods.cbegin(); it != periods.cend(); ++it)
        _ui->measureAmbientFrequency->addItem(it.value(), int(it.key()));
    const int sixtyMinutes = _ui->measureAmbientFrequency->findData(int(AmbientPeriodSixtyMinutes));
    if (sixtyMinutes >= 0)
        _ui->measureAmbientFrequency->setCurrentIndex(sixtyMinutes);

    setControlsFromModel();
    // The buttons emit accepted and rejected directly instead of calling accept() or reject(), so
    // the dialog neither closes nor records a result by itself; whoever connects these signals
    // must handle hiding.
    connect(_ui->okButton, &QPushButton::clicked, this, &QDialog::accepted);
    connect(_ui->cancelButton, &QPushButton::clicked, this, &QDialog::rejected);
    // These handlers are connected after setControlsFromModel, so loading the model's values at
    // construction does not run them.
    connect(_ui->profileSaveReminderChkBox, &QCheckBox::toggled, this,
        &BroltPreferencesView::onProfileSaveReminderChkBoxToggled);
    connect(_ui->cbProfileReminder, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &BroltPreferencesView::onReprofileIntervalChanged);
}

BroltPreferencesView::~BroltPreferencesView() = default;

void BroltPreferencesView::setDisplayPosition(int position)
{
    _position = position;
}

void BroltPreferencesView::setDisplayArea(int displayId, const QRect &area, int stacked)
{
    _displayId = displayId;
    _area = area;
    _stacked = stacked;
}

void BroltPreferencesView::placeOnDisplay()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Working copies: the stored area and offset stay as given, so every later placement starts
    // again from them.
    QRect area = _area;
    int stacked = _stacked;
    // The screen the display is painted through. Where each display has an X screen of its own,
    // every screen starts at 0,0: the display's desktop area cannot tell them apart.
    QScreen *shownOn = ScreenPatchesPainter::screenOf(_displayId);
    if (shownOn) {
        // The display's own area is kept only when its centre lies on that screen. Otherwise the
        // whole screen is used, since an area that starts at 0,0 on a separate X screen could
        // point anywhere.
        if (!shownOn->geometry().contains(area.center()))
            area = shownOn->geometry();
    } else {
        // Example: a display with no known geometry at position 1, with two screens, takes the
        // work area of screens[1].
        if (area.isEmpty() && _position >= 0 && _position < screens.size())
            area = WindowPlacement::areaOf(screens.at(_position));
        for (QScreen *screen : screens) {
            if (!area.isEmpty() && screen->geometry().contains(area.center())) {
                shownOn = screen;
                break;
            }
        }
    }
    // Inside the work area of that screen. A display the desktop shows on no screen (a
    // simulated one) gets the main screen, set off from the dialogs before it.
    if (shownOn) {
        // Clipping to the work area keeps panels and docks uncovered. An area wholly outside it
        // becomes empty, and the dialog is then left where it is.
        area &= WindowPlacement::areaOf(shownOn);
    } else if ((shownOn = QGuiApplication::primaryScreen())) {
        area = WindowPlacement::areaOf(shownOn);
        // The offset is at least the position, so dialogs of several displays that all fall back
        // to the primary screen step down and right: the display at position 2 is set 64 pixels
        // off.
        stacked = qMax(stacked, _position);
    }
    if (area.isEmpty())
        return;
    // A position alone does not move a window to another X screen.
    createWinId();
    if (QWindow *handle = windowHandle(); handle && handle->screen() != shownOn)
        handle->setScreen(shownOn);
    // Its frame, as the window manager will put it round the dialog at its own size.
    const QRect frame = WindowPlacement::frameOf(this);
    // Frame size plus any growth the layout still asks for. With a sizeHint of 400x300 and a
    // current size of 380x300, 20 pixels are added to the frame's width, so the centring uses the
    // size the dialog will have once shown.
    const QSize size = frame.size() + (sizeHint().expandedTo(this->size()) - this->size());
    // 32 pixels right and down for each dialog already placed in the same area.
    const int offset = 32 * stacked;
    const QPoint centred = area.topLeft()
        + QPoint((area.width() - size.width()) / 2 + offset,
            (area.height() - size.height()) / 2 + offset);
    // Never above or left of the display, where the title bar could not be reached.
    WindowPlacement::moveFrameTo(this, WindowPlacement::inside(QRect(centred, size), area));
}

void BroltPreferencesView::showPreferences()
{
    placeOnDisplay();
    // For SolutionPendrake the ambient group and its divider are hidden; the other editions get a
    // minimum height instead.
    if (_edition == SolutionPendrake) {
        _ui->ambientLightGroupWidget->hide();
        _ui->line_2->hide();
    } else {
        setMinimumHeight(250);
    }
    _ui->line->show();
    _ui->trayWidget->show();
    _ui->buttonBox->show();
    // The keys reach the dialog through the focus it is given, not by taking the keyboard of
    // the whole desktop.
    setFocusPolicy(Qt::StrongFocus);
    // Rereading the settings and refilling the widgets here drops any edits left over from an
    // earlier showing that was neither accepted nor cancelled.
    _model->readSettings();
    setControlsFromModel();
    show();
    raise();
    activateWindow();
}

void BroltPreferencesView::setAmbientGroupEnabled(bool enabled)
{
    _ui->ambientLightGroupWidget->setEnabled(enabled);
}

void BroltPreferencesView::onAllAccepted()
{
    // Both signals carry values read from the widgets at the moment of emission. The periods come
    // from the combos' item data, not from the visible texts.
    hide();
    emit sgReprofileReminderAccepted(_ui->profileSaveReminderChkBox->isChecked(),
        DisplayProfileReminderPeriod(_ui->cbProfileReminder->currentData().toInt()));
    emit sgAmbientLightMonitoringChanged(_ui->enableAmbientLightChkBox->isChecked(),
        _ui->rdoAutomaticallyCorrectForAmbient->isChecked(),
        AmbientLightReminderPeriod(_ui->measureAmbientFrequency->currentData().toInt()));
}

void BroltPreferencesView::onAllRejected()
{
    hide();
    // Cancel hides the dialog and puts the widgets back to the model's values, which drops the
    // edits.
    setControlsFromModel();
}

void BroltPreferencesView::onModelChanged()
{
    setControlsFromModel();
}

void BroltPreferencesView::setControlsFromModel()
{
    setReminderControls(_model->isReminderEnabled(), _model->getReminderPeriod());
    setAmbientControls(_model->isAmbientMonitoringEnabled(), _model->isAmbientAutoCorrect(),
        _model->getAmbientPeriod());
}

// period is an int so that the handlers can pass currentData straight in. The combo is enabled
// only while the check box is checked. A period missing from the map gives index -1, which leaves
// no item selected.
void BroltPreferencesView::setReminderControls(bool enabled, int period)
{
    // The blockers stop setChecked and setCurrentIndex from firing the toggled and
    // currentIndexChanged handlers, which would call this method again.
    const QSignalBlocker checkBlocker(_ui->profileSaveReminderChkBox);
    const QSignalBlocker comboBlocker(_ui->cbProfileReminder);
    _ui->profileSaveReminderChkBox->setChecked(enabled);
    _ui->cbProfileReminder->setEnabled(enabled);
    const QString text
        = DisplayProfileReminderPeriodMapper::getMap().value(DisplayProfileReminderPeriod(period));
    _ui->cbProfileReminder->setCurrentIndex(
        text.isEmpty() ? -1 : _ui->cbProfileReminder->findText(text));
}

void BroltPreferencesView::setAmbientControls(bool enabled, bool automatic, int period)
{
    const QSignalBlocker checkBlocker(_ui->enableAmbientLightChkBox);
    const QSignalBlocker automaticBlocker(_ui->rdoAutomaticallyCorrectForAmbient);
    const QSignalBlocker notifyBlocker(_ui->rdoNotifyAboutAmbientChanges);
    _ui->enableAmbientLightChkBox->setChecked(enabled);
    _ui->rdoAutomaticallyCorrectForAmbient->setEnabled(enabled);
    _ui->rdoNotifyAboutAmbientChanges->setEnabled(enabled);
    _ui->measureAmbientFrequency->setEnabled(enabled);
    // Both radios are set explicitly, so the pair always shows the model's choice: automatic false
    // checks the notify button and clears the automatic one.
    _ui->rdoAutomaticallyCorrectForAmbient->setChecked(automatic);
    _ui->rdoNotifyAboutAmbientChanges->setChecked(!automatic);
    const QString text = AmbientLightReminderPeriodState::getAmbientLightPeriod().value(
        AmbientLightReminderPeriod(period));
    const int index = text.isEmpty() ? -1 : _ui->measureAmbientFrequency->findText(text);
    // An unknown period selects the first item rather than none, so onAllAccepted always has a
    // period to emit while the combo has items.
    _ui->measureAmbientFrequency->setCurrentIndex(index >= 0 ? index : 0);
}

// The current widget values are re-applied, so the enabled state of the radios and the frequency
// combo follows the check box at once.
void BroltPreferencesView::updateAmbientControlsFromWidgets()
{
    setAmbientControls(_ui->enableAmbientLightChkBox->isChecked(),
        _ui->rdoAutomaticallyCorrectForAmbient->isChecked(),
        _ui->measureAmbientFrequency->currentData().toInt());
}

void BroltPreferencesView::onProfileSaveReminderChkBoxToggled(bool checked)
{
    setReminderControls(checked, _ui->cbProfileReminder->currentData().toInt());
}

void BroltPreferencesView::onReprofileIntervalChanged(int index)
{
    // When index is -1 the item data is invalid and toInt gives 0; the enabled state is kept as it
    // is.
    setReminderControls(
        _ui->cbProfileReminder->isEnabled(), _ui->cbProfileReminder->itemData(index).toInt());
}

void BroltPreferencesView::on_enableAmbientLightChkBox_toggled(bool)
{
    updateAmbientControlsFromWidgets();
}

void BroltPreferencesView::on_rdoAutomaticallyCorrectForAmbient_toggled(bool)
{
    updateAmbientControlsFromWidgets();
}

void BroltPreferencesView::on_rdoNotifyAboutAmbientChanges_toggled(bool)
{
    updateAmbientControlsFromWidgets();
}

void BroltPreferencesView::keyPressEvent(QKeyEvent *event)
{
    // Return is left alone on purpose, so that a typing user does not apply every dialog by
    // accident; only the keypad's Enter applies.
    if (event->key() == Qt::Key_Enter)
        emit accepted();
    else if (event->key() == Qt::Key_Escape)
        emit rejected();
    // The base handler is not called and the event is accepted, so no key reaches QDialog's own
    // Escape and default-button handling or travels on to a parent.
    event->accept();
}
