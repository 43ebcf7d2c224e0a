#include "PreferencesView.h"

#include "BroltSettings.h"
#include "ControlResourceHelper.h"
#include "LookResources.h"
#include "MonitorInfo.h"
#include "PreferencesModel.h"
#include "SharedHelpWindow.h"
#include "ui_PreferencesClass.h"

#include <QDateTime>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QLocale>
#include <QPixmap>
#include <QTextBrowser>
#include <QTimer>

#include <algorithm>

const char *const PreferencesView::MONITOR_INDEX_PROPERTY = "MonitorIndex";

namespace {
// The versions in key order, the stored one current, else the first.
void fillVersionBox(QComboBox *box, const QMap<ProfileVersion, QString> &map, bool version2)
{
    box->clear();
    for (const QString &text : map)
        box->addItem(text);
    const int index
        = box->findText(map.value(version2 ? ProfileVersion2 : ProfileVersion4), Qt::MatchExactly);
    box->setCurrentIndex(qMax(index, 0));
}

template<typename Key> Key keyOfText(const QMap<Key, QString> &map, const QString &text)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() == text)
            return it.key();
    }
    return Key(0);
}
} // namespace

PreferencesView::PreferencesView(PreferencesModel *model, QWidget *parent)
    : QWidget(parent)
    , _ui(new Ui_PreferencesClass)
    , _model(model)
{
    _ui->setupUi(this);
    // Forms are built without by-name connection; the slots whose widgets this form has:
    connect(_ui->btnHelpPreferences, &QPushButton::clicked, this,
        &PreferencesView::on_btnHelpPreferences_clicked);
    QPixmap helpIcon;
    ControlResourceHelper::loadImagePixmapFromFile(helpIcon, QStringLiteral("IconHelpEnabled"));
    QIcon icon;
    icon.addPixmap(helpIcon, QIcon::Normal);
    _ui->btnHelpPreferences->setIcon(icon);

    QWidget *widgets[]
        = {_ui->displayWidget1, _ui->displayWidget2, _ui->displayWidget3, _ui->displayWidget4};
    QLabel *names[] = {_ui->displayName1, _ui->displayName2, _ui->displayName3, _ui->displayName4};
    QComboBox *technologies[] = {_ui->comboDispTechType1, _ui->comboDispTechType2,
        _ui->comboDispTechType3, _ui->comboDispTechType4};
    QCheckBox *tavrels[] = {
        _ui->cbTavrelDisplay1, _ui->cbTavrelDisplay2, _ui->cbTavrelDisplay3, _ui->cbTavrelDisplay4};
    for (int n = 0; n < DISPLAY_ROWS; ++n) {
        _rows[n].widget = widgets[n];
        _rows[n].name = names[n];
        // A display's name, as the display gives it.
        names[n]->setTextFormat(Qt::PlainText);
        _rows[n].technology = technologies[n];
        _rows[n].tavrel = tavrels[n];
        technologies[n]->addItem(PreferencesModel::NONE_TECH_TYPE());
        // Only the user's own choice counts as a change: a refill that falls back to the first
        // matrix must not rewrite the display's record.
        connect(technologies[n], QOverload<int>::of(&QComboBox::activated), this,
            [this, n] { _rows[n].technologyChosen = true; });
    }
    registerListeners();
    // Sized for the desktop's fonts before it is first placed.
    alignDisplayColumns();
}

PreferencesView::~PreferencesView() = default;

void PreferencesView::registerListeners()
{
    connect(_model, &PreferencesModel::sgUpdateTechnologyType, this,
        &PreferencesView::onUpdateTechnologyType, Qt::UniqueConnection);
    connect(_ui->okButton, &QPushButton::clicked, this, &PreferencesView::on_btnOK_clicked,
        Qt::UniqueConnection);
    connect(_ui->cancelButton, &QPushButton::clicked, this, &PreferencesView::on_btnCancel_clicked,
        Qt::UniqueConnection);
}

void PreferencesView::showPage()
{
    _ui->lblDateLastChecked->hide();
    initDisplayTypes();
    populateGammaComboBox();
    populateDisplayProfileVersionComboBox();
    populatePrinterProfileVersionComboBox();
    _ui->chkLuts->setVisible(_model->showHitTargetLumSettings());
    _ui->lblHitVideoLuts->setVisible(_model->showHitTargetLumSettings());
    _ui->chkLuts->setChecked(_model->isTargetLuminosityEnabled());
    _ui->printerProfileSettingsWidget->setVisible(_model->showPrinterSettings());
    BroltSettings *settings = BroltSettings::getInstance();
    _ui->chkCheckUpdatesAtStartup->setChecked(settings->checkUpdatesAtStartup());
    QDateTime lastCheck;
    if (settings->lastCheckUpdate(lastCheck))
        _ui->lblDateLastChecked->setText(
            tr("Online updates were last checked on %1.")
                .arg(QLocale().toString(lastCheck.date(), QLocale::ShortFormat)));
    else
        _ui->lblDateLastChecked->setText(tr("Online updates have not been checked."));

    _shown.gamma = _ui->cbGamma->currentText();
    _shown.displayVersion = _ui->cbDisplayProfileVersion->currentText();
    _shown.printerVersion = _ui->cbPrinterProfileVersion->currentText();
    _shown.luts = _ui->chkLuts->isChecked();
    _shown.checkUpdates = _ui->chkCheckUpdatesAtStartup->isChecked();
    for (DisplayRow &row : _rows)
        row.technologyChosen = false;

    // Placed for the size it had; the rows and sections shown now decide its size, about the
    // same centre.
    const QPoint centre = geometry().center();
    alignDisplayColumns();
    adjustSize();
    move(centre - rect().center());
    setWindowModality(Qt::NonModal);
    setFocusPolicy(Qt::StrongFocus);
    show();
    QTimer::singleShot(_matrixQueryDelay, this, &PreferencesView::on_QueryMatrices);
}

void PreferencesView::alignDisplayColumns()
{
    // The heads and the rows are laid out apart, so the first two columns get one width for both:
    // the names' as wide as its head needs in the font the desktop gives, the boxes' as wide as
    // their widest entry needs (the instrument's technologies come in after the dialog is shown),
    // neither narrower than the form's. The last head takes what is left of the fixed-width
    // window and wraps in it.
    const int formNameWidth = 150;
    const int formBoxWidth = 320;
    const int nameWidth = qMax(formNameWidth, _ui->label_6->sizeHint().width());
    int boxWidth = formBoxWidth;
    for (DisplayRow &row : _rows) {
        row.technology->setMinimumWidth(formBoxWidth);
        row.technology->setMaximumWidth(QWIDGETSIZE_MAX);
        LookResources::fitToEntries(row.technology);
        boxWidth = qMax(boxWidth, row.technology->minimumWidth());
    }
    _ui->label_6->setFixedWidth(nameWidth);
    _ui->label_8->setFixedWidth(boxWidth);
    _ui->label_7->setWordWrap(true);
    for (DisplayRow &row : _rows) {
        row.name->setMinimumWidth(nameWidth);
        row.name->setMaximumWidth(nameWidth);
        row.technology->setFixedWidth(boxWidth);
    }
    fitToContents();
}

void PreferencesView::fitToContents()
{
    // The form's 600 pixels hold the columns at the usual desktop fonts; larger fonts widen the
    // names and the boxes, and the window widens with them rather than push the check boxes
    // over the boxes. Its height, between 500 and 800 pixels, is at least what its wrapped
    // texts need at that width. The widths just given to the columns reach the layouts' caches
    // only with their next pass, which the size is not to wait for.
    for (QWidget *inner : findChildren<QWidget *>())
        inner->updateGeometry();
    for (QLayout *inner : findChildren<QLayout *>())
        inner->invalidate();
    const QPoint centre = geometry().center();
    const QSize needed = LookResources::contentsSize(this, FORM_WIDTH);
    setMinimumSize(needed.width(), std::max(FORM_MINIMUM_HEIGHT, needed.height()));
    setMaximumSize(needed.width(), std::max(FORM_MAXIMUM_HEIGHT, needed.height()));
    // A dialog on screen grows about its centre, as it was placed.
    if (isVisible())
        move(centre - rect().center());
}

QSize PreferencesView::sizeHint() const
{
    const QSize needed = LookResources::contentsSize(this, FORM_WIDTH);
    return QSize(needed.width(), std::max(FORM_MINIMUM_HEIGHT, needed.height()));
}

void PreferencesView::initDisplayTypes()
{
    QList<MonitorInfo *> monitors;
    if (!_model->monitors(monitors))
        return;
    for (int n = 0; n < DISPLAY_ROWS; ++n) {
        DisplayRow &row = _rows[n];
        if (n >= monitors.size()) {
            row.widget->hide();
            continue;
        }
        const MonitorInfo *display = monitors.at(n);
        row.widget->show();
        row.name->setText(display->monitorDisplayName);
        row.tavrel->setProperty(MONITOR_INDEX_PROPERTY, display->monitorIndex);
        row.tavrel->setChecked(display->isEnableTavrel);
        const int index = row.technology->findText(
            display->monitorMatrixCalibration, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            row.technology->setCurrentIndex(index);
    }
}

void PreferencesView::populateGammaComboBox()
{
    _ui->cbGamma->clear();
    const QMap<eGamma, QString> map = _model->buildGammaMap();
    for (const QString &text : map)
        _ui->cbGamma->addItem(text);
    const eGamma stored = _model->getGammaIndex();
    // A stored gamma the dialog does not offer (2.0, sRGB) leaves the box without a choice.
    _ui->cbGamma->setCurrentIndex(
        map.contains(stored) ? _ui->cbGamma->findText(map.value(stored), Qt::MatchExactly) : -1);
}

void PreferencesView::populateDisplayProfileVersionComboBox()
{
    fillVersionBox(_ui->cbDisplayProfileVersion, _model->buildDisplayProfileVersionMap(),
        _model->isVersion2DisplayProfile());
}

void PreferencesView::populatePrinterProfileVersionComboBox()
{
    fillVersionBox(_ui->cbPrinterProfileVersion, _model->buildPrinterProfileVersionMap(),
        _model->isVersion2PrinterProfile());
}

void PreferencesView::onUpdateTechnologyType(CalibrationMatrixList calibrationMatrices)
{
    QList<MonitorInfo *> monitors;
    _model->monitors(monitors);
    for (int n = 0; n < DISPLAY_ROWS && n < monitors.size(); ++n) {
        QComboBox *box = _rows[n].technology;
        box->clear();
        for (const CalibrationMatrix &matrix : calibrationMatrices)
            box->addItem(matrix.displayName, QVariant::fromValue(matrix));
        const int index
            = calibrationMatrices.findIndexFromName(monitors.at(n)->monitorMatrixCalibration);
        box->setCurrentIndex(index < 0 ? 0 : index);
    }
    alignDisplayColumns();
}

void PreferencesView::on_btnOK_clicked()
{
    if (_ui->cbGamma->currentText() != _shown.gamma)
        _model->setGamma(keyOfText(_model->buildGammaMap(), _ui->cbGamma->currentText()));
    if (_ui->cbDisplayProfileVersion->currentText() != _shown.displayVersion)
        _model->setDisplayProfileVersion(keyOfText(
            _model->buildDisplayProfileVersionMap(), _ui->cbDisplayProfileVersion->currentText()));
    if (_ui->cbPrinterProfileVersion->currentText() != _shown.printerVersion)
        _model->setPrinterProfileVersion(keyOfText(
            _model->buildPrinterProfileVersionMap(), _ui->cbPrinterProfileVersion->currentText()));
    if (_ui->chkLuts->isChecked() != _shown.luts)
        _model->setTargetLuminosity(_ui->chkLuts->isChecked());
    if (_ui->chkCheckUpdatesAtStartup->isChecked() != _shown.checkUpdates)
        BroltSettings::getInstance()->setCheckUpdatesAtStartup(
            _ui->chkCheckUpdatesAtStartup->isChecked());

    QList<MonitorInfo *> monitors;
    _model->monitors(monitors);
    for (int n = 0; n < DISPLAY_ROWS && n < monitors.size(); ++n) {
        const DisplayRow &row = _rows[n];
        if (!row.widget->isVisible())
            continue;
        const int index = monitors.at(n)->monitorIndex;
        const QVariant data = row.technology->currentData();
        if (row.technologyChosen && data.canConvert<CalibrationMatrix>())
            _model->setDisplayTechnologyType(data.value<CalibrationMatrix>().internalKey, index);
        _model->setCheckForDDC(row.tavrel->isChecked(), index);
    }
    close();
}

void PreferencesView::on_btnCancel_clicked()
{
    close();
}

void PreferencesView::on_btnHelpPreferences_clicked()
{
    QTextBrowser *help = SharedHelpWindow::helpWidget();
    if (!help)
        return;
    help->setSource(QUrl(QStringLiteral("Preferences.htm")));
    help->show();
    help->raise();
}

void PreferencesView::on_QueryMatrices()
{
    _model->queryKeloD3Calibrations();
}

void PreferencesView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Enter)
        on_btnOK_clicked();
    else if (event->key() == Qt::Key_Escape)
        close();
}
