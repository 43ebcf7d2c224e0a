/*
 * Builds the profile settings page from its form and keeps the widgets in step with the model. It
 * fills the ambient lists once and the preset list on the first show. A preset or luminance-list
 * change reaches the model through its changed handlers. The other choices are read off the
 * widgets in setCalibrationSettings when the page is torn down. The default setters write to the
 * widgets. The luminance one writes under a signal blocker, so a shown default does not come back
 * to the model as a choice.
 */
#include "DisplayCalibrationSettingsPageView.h"

#include "AmbientLevelTypes.h"
#include "DisplayCalibrationSettingsPageModel.h"
#include "DisplayPreset.h"
#include "Logger.h"
#include "LookResources.h"
#include "Utilities.h"
#include "ui_DisplayCalibrationSettingsPage.h"

#include <QApplication>
#include <QSignalBlocker>

// The page starts hidden; showPage makes it visible. Both radio buttons report to one handler, so
// the ambient list's enabled state follows whichever is checked.
DisplayCalibrationSettingsPageView::DisplayCalibrationSettingsPageView(
    const BaseWizardPageComponentAreas &areas)
    : WizardViewWidget(areas)
    , _ui(new Ui_DisplayCalibrationSettingsPage)
{
    // The _ui widget pointers exist only after setupUi inside initPage, so this has to run before
    // the connections below.
    initPage();
    connect(_ui->rbTargetLight, &QAbstractButton::toggled, this,
        &DisplayCalibrationSettingsPageView::on_chkLuminance_stateChanged);
    connect(_ui->rbCurrentLight, &QAbstractButton::toggled, this,
        &DisplayCalibrationSettingsPageView::on_chkLuminance_stateChanged);
    connect(this, &BaseViewWidget::sgBVPreviousPageClicked, this,
        &DisplayCalibrationSettingsPageView::sgPreviousPageClicked);
    connect(this, &BaseViewWidget::sgBVNextPageClicked, this,
        &DisplayCalibrationSettingsPageView::sgNextPageClicked);
    hide();
}

DisplayCalibrationSettingsPageView::~DisplayCalibrationSettingsPageView() = default;

void DisplayCalibrationSettingsPageView::initPage()
{
    _ui->setupUi(this);
    // The entries are set in bold: the boxes take the width their longest entry needs.
    for (QComboBox *box : {_ui->cbWhitePoint, _ui->cbWhitePointProjector})
        LookResources::fitToEntries(box);
    // The luminance sentence keeps to one line while the row has room for it and wraps beside
    // its box when the desktop's fonts make it longer: the row's spacer only takes what is left.
    _ui->horizontalSpacer_5->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Forms are built without by-name connection; the slots whose widgets this form has:
    connect(_ui->_cbxDisplaySetting, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &DisplayCalibrationSettingsPageView::on__cbxDisplaySetting_currentIndexChanged);
    connect(_ui->_cbxLuminance, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &DisplayCalibrationSettingsPageView::on__cbxLuminance_currentIndexChanged);
    // The page starts with the LCD title and pixmap; setBranchName and setDevicePixmap replace
    // them.
    setBranchTitleTextForApplicationType(Utilities::appFlavor(), LCD);
    BaseViewWidget::setDevicePixmap(QStringLiteral("LCD_Monitor"));
    setPageTitleText(_ui->lblVerifyDisplayType->text());
    setPageTitleFileNameAndShowProperties();
    // Both ambient lists get identical entries in the same order, so a row index from one is valid
    // in the other, as onSetDefaultManualLuminance relies on.
    populateAmbientLevelsComboBox(_ui->cbAmbientLevels);
    populateAmbientLevelsComboBox(_ui->_cbxLuminance);
}

// Here the page has not been shown yet, so isVisible is false and the profile help page is chosen.
// setMonitorTypeSelection later chooses by monitor type instead.
void DisplayCalibrationSettingsPageView::setPageTitleFileNameAndShowProperties()
{
    setHelpPageName(_ui->projectorSettingsWidget->isVisible()
            ? QStringLiteral("Projector_ChooseSettings.htm")
            : QStringLiteral("Profile_ChooseSettings.htm"));
    _ui->advancedProperties->show();
}

// clear, addItem and setCurrentIndex all fire currentIndexChanged. With _listsFilled false
// meanwhile, on__cbxLuminance_currentIndexChanged does not pass those to the model.
void DisplayCalibrationSettingsPageView::populateAmbientLevelsComboBox(QComboBox *list)
{
    _listsFilled = false;
    list->clear();
    // QMap iterates in ascending key order, so rows follow the AmbientLevel values, and
    // AmbientLevel120 is then used as a row number.
    const QMap<AmbientLevel, QString> levels = AmbientLevelTypes::getAmbientLevelType();
    for (const QString &text : levels)
        list->addItem(text);
    list->setCurrentIndex(AmbientLevel120);
    _listsFilled = true;
}

// Fills the list only once, and only when a model has been handed over; later calls return on the
// non-empty list.
void DisplayCalibrationSettingsPageView::populateDisplayPresetsComboBox()
{
    QComboBox *presets = _ui->_cbxDisplaySetting;
    if (presets->count() > 0 || !_model)
        return;
    int added = 0;
    int previousCategory = 0;
    const QList<DisplayPreset *> list = _model->getDisplayPresetList();
    for (const DisplayPreset *preset : list) {
        // A separator is inserted when a preset's category differs from the previous preset's.
        if (added > 0 && preset->category != previousCategory)
            presets->insertSeparator(added);
        QString category;
        switch (preset->category) {
        case 1:
            category = tr("Photo");
            break;
        case 2:
            category = tr("Video");
            break;
        default:
            category = tr("undefined");
            break;
        }
        // The shown text is "name (category)": a preset N of category 2 shows as "N (Video)". The
        // keyName stored as item data is what findData and the changed handler use. Adding the
        // first entry makes it current, which fires the changed handler and sets that preset in
        // the model.
        presets->addItem(QStringLiteral("%1 (%2)").arg(preset->name, category), preset->keyName);
        previousCategory = preset->category;
        ++added;
    }
}

void DisplayCalibrationSettingsPageView::showPage(PageAction pageAction)
{
    QApplication::restoreOverrideCursor();
    setVisible(true);
    setPageName(_ui->lblVerifyDisplayType->text());
    // The presets are filled before sgPageShown, so slots reacting to it find the entries that
    // onSetDefaultDisplayPreset searches.
    populateDisplayPresetsComboBox();
    emit sgPageShown(pageAction);
    QApplication::restoreOverrideCursor();
}

void DisplayCalibrationSettingsPageView::setDeviceName(const QString &deviceName)
{
    setBranchDeviceName(deviceName);
}

void DisplayCalibrationSettingsPageView::setStepNumberText(const QString &stepNumberText)
{
    setPageStepNumberText(stepNumberText);
}

void DisplayCalibrationSettingsPageView::hidePage()
{
    hide();
}

void DisplayCalibrationSettingsPageView::setWhitePointItems(QList<QString> texts)
{
    _ui->cbWhitePoint->addItems(texts);
}

void DisplayCalibrationSettingsPageView::onSetDefaultDisplayPreset(QString key)
{
    const int index = _ui->_cbxDisplaySetting->findData(
        key, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An unknown key is logged and gives index -1, which clears the selection. The changed handler
    // ignores -1, so the model keeps its preset.
    if (index < 0)
        Logger::getInstance(QStringLiteral("DisplayLogger.txt"))
            ->error(LOG_SOURCE_LOCATION, QStringLiteral("Display preset '%1' not found.").arg(key));
    _ui->_cbxDisplaySetting->setCurrentIndex(index);
}

// Without a model, both projector and luminanceChoice are false. Example: advanced false with a
// preset that allows a luminance choice shows customWidget with only the luminance part. Advanced
// true on a projector shows customWidget with the projector settings.
void DisplayCalibrationSettingsPageView::onSetDefaultAdvCalibration(bool advanced)
{
    const bool projector = _model && _model->monitorType() == PROJECTOR;
    const DisplayPreset *preset = _model ? _model->currentDisplayPreset() : nullptr;
    const bool luminanceChoice = preset && preset->luminanceChoice;
    _ui->customWidget->setVisible(advanced || luminanceChoice);
    _ui->displaySettingsWidget->setVisible(advanced && !projector);
    _ui->projectorSettingsWidget->setVisible(advanced && projector);
    _ui->_luminanceWidget->setVisible(luminanceChoice);
}

void DisplayCalibrationSettingsPageView::onSetDefaultOptLuminance(AmbientMode mode)
{
    if (mode == FromAmbient)
        _ui->rbCurrentLight->setChecked(true);
    else
        _ui->rbTargetLight->setChecked(true);
}

void DisplayCalibrationSettingsPageView::onSetDefaultManualLuminance(
    bool, double targetLuminance, bool native)
{
    // The radio buttons follow the stored luminance mode alone: pre-calibration is on for both
    // choices, so it cannot tell them apart. And a default shown in the luminance list is not
    // the user's choice of a fixed level: it must not turn the run's mode to manual.
    int level = AmbientLevelNative;
    // Native luminance selects the native entry. Otherwise the target is converted to a level, and
    // a value with no level (negative result) falls back to AmbientLevel120.
    if (!native) {
        level = AmbientLevelTypes::convertFromDouble(targetLuminance);
        if (level < 0)
            level = AmbientLevel120;
    }
    const QString text = AmbientLevelTypes::getAmbientLevelType().value(AmbientLevel(level));
    int index = _ui->cbAmbientLevels->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A text missing from the list selects row 0. The same row then goes to _cbxLuminance, which
    // holds the same entries.
    if (index < 0)
        index = 0;
    _ui->cbAmbientLevels->setCurrentIndex(index);
    const QSignalBlocker quiet(_ui->_cbxLuminance);
    _ui->_cbxLuminance->setCurrentIndex(index);
}

void DisplayCalibrationSettingsPageView::setDefaultWhitepoint(const QString &text)
{
    // MatchContains takes the first entry whose text contains the given text. With no match, the
    // current selection stays.
    const int index = _ui->cbWhitePoint->findText(text, Qt::MatchContains);
    if (index >= 0)
        _ui->cbWhitePoint->setCurrentIndex(index);
}

void DisplayCalibrationSettingsPageView::setDefaultWhitepointForProjector(const QString &text)
{
    const int index = _ui->cbWhitePointProjector->findText(text, Qt::MatchContains);
    if (index >= 0)
        _ui->cbWhitePointProjector->setCurrentIndex(index);
}

void DisplayCalibrationSettingsPageView::setBranchName(QString name)
{
    setBranchTitleText(name);
}

void DisplayCalibrationSettingsPageView::setDevicePixmap(QString name)
{
    BaseViewWidget::setDevicePixmap(name);
}

void DisplayCalibrationSettingsPageView::setMonitorTypeSelection(MonitorType type)
{
    setHelpPageName(type == PROJECTOR ? QStringLiteral("Projector_ChooseSettings.htm")
                                      : QStringLiteral("Profile_ChooseSettings.htm"));
    // Only the two marsk types hide the advanced properties; every other type shows them.
    onSetMarskMonitorEnable(type == LAPTOP_MARSK || type == LCD_MARSK);
}

// With advanced calibration, the radio states and the three list texts go out. Otherwise, or with
// no model, only the bare signal is sent. Called from pageHideTeardown.
void DisplayCalibrationSettingsPageView::setCalibrationSettings()
{
    if (_model && _model->isAdvancedCalibration())
        emit sgCalibrationSettingsData(_ui->rbTargetLight->isChecked(),
            _ui->rbCurrentLight->isChecked(), _ui->cbAmbientLevels->currentText(),
            _ui->cbWhitePoint->currentText(), _ui->cbWhitePointProjector->currentText());
    else
        emit sgCalibrationSettings();
}

void DisplayCalibrationSettingsPageView::onEnableLuminanceAndExpertOptions(bool on)
{
    _ui->rbCurrentLight->setEnabled(on);
    // Disabling switches to the projector help page; enabling does not switch it back.
    if (!on)
        setHelpPageName(QStringLiteral("Projector_ChooseSettings.htm"));
}

void DisplayCalibrationSettingsPageView::onSetProjectorEnable(bool) { }

void DisplayCalibrationSettingsPageView::onSetMarskMonitorEnable(bool on)
{
    _ui->advancedProperties->setVisible(!on);
}

void DisplayCalibrationSettingsPageView::onMarskMonitorName(QString) { }

void DisplayCalibrationSettingsPageView::pageShowSetup() { }

void DisplayCalibrationSettingsPageView::pageHideTeardown()
{
    setCalibrationSettings();
}

void DisplayCalibrationSettingsPageView::on_chkLuminance_stateChanged(bool)
{
    // Called for either radio button's toggle, so the ambient list is editable only while the
    // target choice is checked.
    _ui->cbAmbientLevels->setEnabled(_ui->rbTargetLight->isChecked());
}

void DisplayCalibrationSettingsPageView::on__cbxDisplaySetting_currentIndexChanged(int index)
{
    // Index -1 comes from a cleared selection and is not passed to the model.
    if (!_model || index < 0)
        return;
    _model->setCurrentDisplayPreset(
        _ui->_cbxDisplaySetting->itemData(index, Qt::UserRole).toString());
}

void DisplayCalibrationSettingsPageView::on__cbxLuminance_currentIndexChanged(int)
{
    const QString text = _ui->_cbxLuminance->currentText();
    // Ignored while the lists are being filled, without a model, or for an empty text. Any other
    // row counts as the user choosing a manual luminance level.
    if (_listsFilled && _model && !text.isEmpty())
        _model->setManualLuminance(true, text);
}
