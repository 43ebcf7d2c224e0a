/*
 * Builds and runs the save page's widgets. The user names the profile; Save checks the name and
 * asks the model, through sgCreateProfile, to build it. The model's answers then switch the page
 * to the success panel, back to the name for another try, or to the error panel. The stacked
 * widget's first panel holds the name and Save, and the second holds the error texts with Try
 * Again. _currentName carries the typed name between showings and into Save, while the reminder
 * goes out as a list position, or -1 for off, and comes back in days.
 */
#include "DisplaySavePageView.h"

#include "DisplayBranchData.h"
#include "LookResources.h"
#include "OutsideText.h"
#include "ProfileFileUtility.h"
#include "Utilities.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

namespace {
// A tick every 20 ms, which is 50 a second, while the busy indicator runs.
const int PROGRESS_INTERVAL_MS = 20;
// Half a second after the success panel appears, the page is repainted once more.
const int REPAINT_DELAY_MS = 500;
// The smallest pixel size for the name's error message, and below it the least height for that
// message's row.
const int PROFILE_NAME_ERROR_PIXELS = 12;
const int PROFILE_NAME_ERROR_HEIGHT = 14;

// True only for a name with a dot whose suffix is icc or icm, in any letter case. "Office.ICM"
// passes; "Office" and "Office.txt" do not.
bool hasProfileExtension(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    return name.contains(QLatin1Char('.'))
        && (suffix == QLatin1String("icc") || suffix == QLatin1String("icm"));
}
} // namespace

DisplaySavePageView::DisplaySavePageView(
    const BaseWizardPageComponentAreas &areas, const DisplayBranchData &branchData)
    : WizardViewWidget(areas)
    , _progressTimer(new QTimer(this))
    , _branchData(&branchData)
{
    _progressTimer->setInterval(PROGRESS_INTERVAL_MS);
    setVisible(false);
    // The form must exist before anything below touches its widgets.
    initPage();
    connect(_progressTimer, &QTimer::timeout, this, &DisplaySavePageView::timerUpdate);
    // The base class's wizard buttons are sent on as this page's own signals, which the presenter
    // listens to.
    connect(this, &BaseViewWidget::sgBVPreviousPageClicked, this,
        &DisplaySavePageView::sgPreviousPageClicked);
    connect(
        this, &BaseViewWidget::sgBVNextPageClicked, this, &DisplaySavePageView::sgNextPageClicked);
    connect(this, &WizardViewWidget::sgBVCloseMainWindow, this,
        &DisplaySavePageView::onCloseMainWindow);
}

DisplaySavePageView::~DisplaySavePageView() = default;

void DisplaySavePageView::initPage()
{
    _form.setupUi(this);
    // Forms are built without by-name connection; the slots whose widgets this form has:
    connect(
        _form.errorRetry, &QPushButton::clicked, this, &DisplaySavePageView::on_errorRetry_clicked);
    connect(_form.txtProfileName, &QLineEdit::textChanged, this,
        &DisplaySavePageView::on_txtProfileName_textChanged);
    connect(_form.txtProfileName, &QLineEdit::editingFinished, this,
        &DisplaySavePageView::on_txtProfileName_editingFinished);
    connect(
        _form.btnCancel, &QPushButton::clicked, this, &DisplaySavePageView::on_btnCancel_clicked);
    connect(_form.btnSave, &QPushButton::clicked, this, &DisplaySavePageView::on_btnSave_clicked);
    connect(_form.btnCalibrate, &QPushButton::clicked, this,
        &DisplaySavePageView::on_btnCalibrate_clicked);
    connect(_form.cbReminder, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &DisplaySavePageView::on_cbReminder_currentIndexChanged);
    connect(_form.chkReminder, &QCheckBox::stateChanged, this,
        &DisplaySavePageView::on_chkReminder_stateChanged);
    // These texts are taken before anything is filled in, so each showing starts again from the
    // place holders.
    _informationText = _form.lblInformationCollected->text();
    _measurementErrorText = _form.lblErrorInfo_KELO->text();

    _form.lblProfileSuccessful->hide();
    _form.saveProfileStackedWidget->setCurrentIndex(0);
    // A range of 0 to 0 makes Qt draw a busy indicator instead of a percentage.
    _form.pbCalculatingProfile->setRange(0, 0);
    _form.cbReminder->setEnabled(true);
    setPageTitleText(_form.lblPageTitle->text());
    setBranchTitleTextForApplicationType(_utilities->getAppFlavor(), LCD);

    _form.lblCalculatingProfileMessage->hide();
    // The message reads in the page's own text size, no smaller than the old 12 pixels; its row
    // is as high as one line of it.
    _form.lblProfileNameErrorMsg->ensurePolished();
    // Polishing first applies the style, so the size read here is the one that will be drawn.
    QFont font = _form.lblProfileNameErrorMsg->font();
    if (QFontInfo(font).pixelSize() < PROFILE_NAME_ERROR_PIXELS) {
        font.setPixelSize(PROFILE_NAME_ERROR_PIXELS);
        _form.lblProfileNameErrorMsg->setFont(font);
    }
    _form.lblProfileNameErrorMsg->hide();
    _form.errorMsgContainer->setFixedHeight(std::max(
        PROFILE_NAME_ERROR_HEIGHT, _form.lblProfileNameErrorMsg->fontMetrics().height() + 2));
    _form.line->hide();
    _form.lblCheckBox->hide();
    _form.lblSaveErrorMsg->hide();

    _form.btnSave->setEnabled(true);
    _form.txtProfileName->setEnabled(true);
    _form.btnCancel->hide();
    _form.btnCancel->setEnabled(false);
}

QString DisplaySavePageView::applicationName() const
{
    return _utilities->getApplicationName();
}

void DisplaySavePageView::showPage(PageAction pageAction)
{
    // Each showing starts on the name panel. Try Again is usable again, and no progress or earlier
    // error is visible.
    _form.saveProfileStackedWidget->setCurrentIndex(0);
    _form.pbCalculatingProfile->show();
    _form.errorRetry->setEnabled(true);
    _form.btnCalibrate->hide();
    _form.progressBarContainerWidget->hide();
    _form.lblSaveErrorMsg->hide();

    setHelpPageName(_branchData->monitorType == PROJECTOR ? QStringLiteral("Projector_Save.htm")
                                                          : QStringLiteral("Save_Profile.htm"));
    // The label is filled from the kept copy, because replacing in the label's own text would
    // leave no %1 for the next showing.
    _form.lblInformationCollected->setText(
        QString(_informationText).replace(QLatin1String("%1"), applicationName()));
    setVisible(true);
    setPageName(CALIBRATION_RESULT_PAGE_NAME());

    // A name the user typed survives leaving the page and coming back. Only an empty name is taken
    // from the branch data.
    if (_currentName.isEmpty())
        _currentName = _branchData->profileName;
    // Setting the text runs on_txtProfileName_textChanged, which sets Save's state and the error
    // message for this name.
    _form.txtProfileName->setText(_currentName);
    // This signal is sent last, so the model acts on a page that is already filled in and visible.
    emit sgPageShown(pageAction);
}

void DisplaySavePageView::hidePage()
{
    setVisible(false);
}

void DisplaySavePageView::setDeviceName(const QString &deviceName)
{
    setBranchDeviceName(deviceName);
}

void DisplaySavePageView::setStepNumberText(const QString &stepNumberText)
{
    setPageStepNumberText(stepNumberText);
}

void DisplaySavePageView::pageShowSetup()
{
    _progressTimer->start();
    setNextButtonEnabled(true);
}

void DisplaySavePageView::pageHideTeardown()
{
    _progressTimer->stop();
}

void DisplaySavePageView::hideEvent(QHideEvent *event)
{
    // The model waits here for a running build, before anything of the page goes away.
    emit sgPageHiding();
    // The signal above is sent before the base handling, while the widgets are still whole.
    WizardViewWidget::hideEvent(event);
}

void DisplaySavePageView::onSetWizardButtonState(bool previousEnabled, bool nextEnabled)
{
    setNextButtonEnabled(nextEnabled);
    setPrevButtonEnabled(previousEnabled);
}

void DisplaySavePageView::onShowCalibrateButton(bool show)
{
    _form.btnCalibrate->setVisible(show);
}

void DisplaySavePageView::onCorrectedProfileName(const QString &name)
{
    _form.txtProfileName->setText(name);
}

void DisplaySavePageView::timerUpdate()
{
    _form.pbCalculatingProfile->setValue(_form.pbCalculatingProfile->value() + 2);
}

void DisplaySavePageView::on_txtProfileName_textChanged(const QString &text)
{
    // An empty name shows the message and disables Save, but leaves _currentName on the last
    // non-empty text. editingFinished then stores the empty text, and the next showPage takes the
    // branch data's name again.
    const bool empty = text.isEmpty();
    _form.lblProfileNameErrorMsg->setVisible(empty);
    _form.btnSave->setEnabled(!empty);
    if (!empty)
        _currentName = text;
}

void DisplaySavePageView::on_txtProfileName_editingFinished()
{
    _currentName = _form.txtProfileName->text();
}

bool DisplaySavePageView::askYesNo(const QString &text)
{
    // The question names the user's file: "<b.icc>" is a name, not markup.
    QMessageBox box(QMessageBox::Question, QStringLiteral("TintoroDisplay"), text,
        QMessageBox::Yes | QMessageBox::No, this);
    // Plain text, so a name in angle brackets, as in the overwrite question, is shown exactly as
    // typed.
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

void DisplaySavePageView::on_btnSave_clicked()
{
    // For example, "Office" gets the usual extension added, while "Office.icm" stays as it is.
    const QString withExtension = hasProfileExtension(_currentName)
        ? _currentName
        : _currentName + ProfileFileUtility::getProfileFileExtension();
    const QString cleaned
        = ProfileFileUtility::removeInvalidCharactersAndChkExtension(_currentName);
    // Nothing left of the name but its extension: there is no file name to offer.
    if (cleaned.length() <= ProfileFileUtility::getProfileFileExtension().length()) {
        // If the extension is 4 characters long, a cleaned name of 4 characters or fewer is
        // refused here.
        _form.lblProfileNameErrorMsg->show();
        return;
    }
    // Told before the build, and without the name itself: it may be longer than the page.
    const int bytes = QFile::encodeName(cleaned).size();
    // Counted in bytes of the file system's name encoding, not in characters: 100 characters of 3
    // bytes each count as 300.
    const int longest = ProfileFileUtility::longestFileNameBytes();
    if (bytes > longest) {
        _form.lblSaveErrorMsg->setTextFormat(Qt::PlainText);
        const QString folder = QDir::cleanPath(ProfileFileUtility::getProfileBasePath());
        _form.lblSaveErrorMsg->setText(
            tr("The profile name is too long: a file name in %1 can have at most %2 bytes, and "
               "this one has %3. Please enter a shorter profile name.")
                .arg(OutsideText::blanked(QDir::toNativeSeparators(folder)),
                    QString::number(longest), QString::number(bytes)));
        _form.lblSaveErrorMsg->show();
        return;
    }
    // The check is case-insensitive against the name with its extension, so a difference in letter
    // case alone raises no question.
    if (QString::compare(withExtension, cleaned, Qt::CaseInsensitive) != 0) {
        if (!askYesNo(tr("The filename chosen for the profile is not valid. Use %1 instead?")
                          .arg(OutsideText::blanked(cleaned))))
            return;
        // Writing the name into the field runs on_txtProfileName_textChanged, which stores it as
        // _currentName as well.
        _form.txtProfileName->setText(cleaned);
    }
    _currentName = cleaned;
    // The base path is joined without a separator, so it must already end in one.
    const QString fullPath = ProfileFileUtility::getProfileBasePath() + _currentName;
    if (QFileInfo::exists(fullPath)
        && !askYesNo(tr("<%1> already exists. Overwrite?").arg(OutsideText::blanked(_currentName))))
        return;

    // The page switches to its busy state before the request goes out.
    _form.lblSaveErrorMsg->hide();
    _form.line->show();
    _progressTimer->start();
    _form.progressBarContainerWidget->show();
    _form.progressBarWidget->show();
    _form.displayText->hide();
    _form.projectorText->hide();
    emit sgCreateProfile(fullPath);
    // The name and Save stay locked until the model reports a file error or the user goes back.
    // One click therefore starts only one build.
    _form.btnSave->setEnabled(false);
    _form.txtProfileName->setEnabled(false);
    // With no default button, Enter presses nothing while the build runs.
    setDefaultButton(nullptr);
}

void DisplaySavePageView::onShowPostSaveOptions()
{
    _form.progressBarContainerWidget->show();
    _progressTimer->stop();
    _form.progressBarWidget->hide();

    QPixmap check;
    LookResources::loadImagePixmapFromFile(check, QStringLiteral("GreenCheckBlack"));
    _form.lblCheckBox->setPixmap(check);
    _form.lblCheckBox->show();
    _form.lblProfileSuccessful->setText(tr("Profile Complete!"));
    _form.lblProfileSuccessful->show();

    const bool projector = _branchData->monitorType == PROJECTOR;
    _form.displayText->setVisible(!projector);
    _form.projectorText->setVisible(projector);
    // QOverload picks the no-argument update() from among its overloads.
    QTimer::singleShot(REPAINT_DELAY_MS, this, QOverload<>::of(&QWidget::update));
}

void DisplaySavePageView::onShowProfileFileError(const QString &message)
{
    // The run is kept: the page is as before Save, with the message, for another name.
    _progressTimer->stop();
    _form.saveProfileStackedWidget->setCurrentIndex(0);
    _form.line->hide();
    _form.progressBarContainerWidget->hide();
    // It names the file and the system's reason.
    _form.lblSaveErrorMsg->setTextFormat(Qt::PlainText);
    _form.lblSaveErrorMsg->setText(OutsideText::blanked(message));
    _form.lblSaveErrorMsg->show();
    _form.txtProfileName->setEnabled(true);
    // Save is enabled only if the field still holds a name.
    _form.btnSave->setEnabled(!_form.txtProfileName->text().isEmpty());
    _form.txtProfileName->setFocus();
}

void DisplaySavePageView::onShowProfileCreationError(const QString &message, bool projector)
{
    _progressTimer->stop();
    _form.lblErrorMsg->setText(message);
    _form.lblProjectorErrorInfo->setVisible(projector);
    _form.lblErrorInfo_KELO->setVisible(!projector);
    if (!projector)
        _form.lblErrorInfo_KELO->setText(
            _measurementErrorText.arg(applicationName(), QStringLiteral("Tintoro Calibrator")));
    _form.saveProfileStackedWidget->setCurrentIndex(1);
    setNextButtonEnabled(false);
}

void DisplaySavePageView::onShowProfileActivationError(
    const QString &message, const QString &reason)
{
    // The measuring was sound: the texts about the instrument's placement do not apply.
    _progressTimer->stop();
    _form.lblErrorMsg->setTextFormat(Qt::PlainText);
    // The system's reason follows the message after a blank line. Without a reason, only the
    // message is shown.
    _form.lblErrorMsg->setText(reason.isEmpty()
            ? message
            : message + QStringLiteral("\n\n") + OutsideText::breakable(reason));
    _form.lblProjectorErrorInfo->hide();
    _form.lblErrorInfo_KELO->hide();
    _form.saveProfileStackedWidget->setCurrentIndex(1);
    setNextButtonEnabled(false);
}

void DisplaySavePageView::on_errorRetry_clicked()
{
    // The button stays disabled until the next showPage, so a second click cannot go back twice.
    _form.errorRetry->setEnabled(false);
    _form.btnSave->setEnabled(true);
    _form.txtProfileName->setEnabled(true);
    emit sgPreviousPageClicked();
}

void DisplaySavePageView::onSetReminder(int days)
{
    // Zero or less means off. If the box was checked, unchecking it runs
    // on_chkReminder_stateChanged, which sends -1 back out.
    if (days <= 0) {
        _form.chkReminder->setChecked(false);
        _form.cbReminder->setEnabled(false);
        return;
    }
    // Checking a box that was off runs on_chkReminder_stateChanged before the position is set. A
    // changed position then sends sgSetReminder again.
    _form.chkReminder->setChecked(true);
    _form.cbReminder->setEnabled(true);
    // Each list entry is one week longer than the one before: 7 days selects position 0, 14 days
    // position 1, and 28 days position 3.
    _form.cbReminder->setCurrentIndex(days / 7 - 1);
}

void DisplaySavePageView::on_chkReminder_stateChanged(int state)
{
    // A partly checked state counts as off.
    if (state == Qt::Checked) {
        _form.cbReminder->setEnabled(true);
        // Sends the list position, not a number of days.
        emit sgSetReminder(_form.cbReminder->currentIndex());
    } else {
        _form.cbReminder->setEnabled(false);
        // -1 is the value for off, the same value the model's getReminder gives.
        emit sgSetReminder(-1);
    }
}

void DisplaySavePageView::on_cbReminder_currentIndexChanged(int index)
{
    // While the box is off, picking an entry changes nothing outside the page.
    if (_form.chkReminder->isChecked())
        emit sgSetReminder(index);
}

void DisplaySavePageView::onCloseMainWindow()
{
    emit sgAppExit();
}

void DisplaySavePageView::on_btnCalibrate_clicked()
{
    // The name and Save are freed before going back, so the page is usable when it is shown again.
    _form.btnSave->setEnabled(true);
    _form.txtProfileName->setEnabled(true);
    // The calibrate request is sent before the step back.
    emit sgCalibrateButtonClicked();
    emit sgPreviousPageClicked();
}

void DisplaySavePageView::on_btnCancel_clicked()
{
    // Custom Yes and No buttons are used. Closing the box any other way counts as No.
    QMessageBox box(QMessageBox::NoIcon, tr("Warning"),
        tr("Exit without saving or applying the new profile?"), QMessageBox::NoButton, this);
    QPushButton *yes = box.addButton(tr("Yes"), QMessageBox::YesRole);
    box.addButton(tr("No"), QMessageBox::NoRole);
    box.exec();
    // Quits the whole application at once; nothing is saved or applied.
    if (box.clickedButton() == yes)
        QApplication::quit();
}
