/*
 * Runs the before-and-after page. The picture list holds the TIFF files of the comparison folder,
 * the remembered custom image if its file still exists, and a last entry that opens a file dialog.
 * Choosing an entry asks the model to make both pictures away from the GUI thread; the choice, its
 * box and _pending are kept until sgImageTransformed answers, while a busy label covers the
 * picture. _lastImageIndex names the entry whose picture was last made and chosen by the user, and
 * the list is put back to it when a request fails. The Before and After buttons have the model
 * install a profile, then redraw the whole window.
 */
#include "DisplayBeforeAndAfterPageView.h"

#include "DisplayBeforeAndAfterPageModel.h"
#include "LookResources.h"
#include "SettingsStore.h"
#include "Utilities.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QtMath>

// The item data of the load entry, which tells it apart from the entries whose data is a file
// path.
const QString DisplayBeforeAndAfterPageView::CUSTOM_IMAGE_LOAD
    = QStringLiteral("CUSTOM_IMAGE_LOAD");
// The settings key under which the last custom picture's path is remembered.
const QString DisplayBeforeAndAfterPageView::CUSTOM_IMAGE_KEY = QStringLiteral("CustomImage");

namespace {
// A short delay so the redraw comes after the profile change has reached the display.
const int WINDOW_REPAINT_DELAY_MS = 5;

// Qt's own file dialog sizes its detail columns from sample entries in its font, not from the
// column heads, which the desktop's fonts can make wider: each column is at least as wide as
// its head needs.
void fitColumnsToHeads(QFileDialog &dialog)
{
    // Polishing first applies the dialog's style and fonts, so the size hints measure the heads as
    // they will be drawn.
    dialog.ensurePolished();
    for (QHeaderView *header : dialog.findChildren<QHeaderView *>()) {
        for (int section = 0; section < header->count(); ++section) {
            const int needed = header->sectionSizeHint(section);
            if (header->sectionSize(section) < needed)
                header->resizeSection(section, needed);
        }
    }
}

// The default chooser held in _chooseFile; returns an empty string when cancelled, otherwise the
// first selected file.
QString chooseExistingFile(
    QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setObjectName(QStringLiteral("imageFileDialog"));
    // Qt's own dialog matches the patterns in any letter case; a desktop's (GTK's) only in the
    // case written, which would hide B.TIFF.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    fitColumnsToHeads(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

// An empty string when nothing is stored.
QString storedCustomImage()
{
    return SettingsStore::open()->value(DisplayBeforeAndAfterPageView::CUSTOM_IMAGE_KEY).toString();
}
} // namespace

// The chooser is held as a member, so the dialog can be replaced. The page stays hidden until
// showPage.
DisplayBeforeAndAfterPageView::DisplayBeforeAndAfterPageView(BaseWizardPageModel *baseModel,
    DisplayBeforeAndAfterPageModel *model, const BaseWizardPageComponentAreas &areas)
    : WizardViewWidget(areas)
    , _baseModel(baseModel)
    , _model(model)
    , _chooseFile(chooseExistingFile)
{
    setVisible(false);
    initPage();
    registerListeners();
}

void DisplayBeforeAndAfterPageView::initPage()
{
    // The busy label is a child of the image area, so its position is measured inside that area;
    // the event filter reacts to the area's resizes.
    _form.setupUi(this);
    // Over the picture while the next one is made.
    _busy = new QLabel(tr("Preparing the picture..."), _form.imageWidget);
    _busy->setObjectName(QStringLiteral("lblBusy"));
    _busy->setAlignment(Qt::AlignCenter);
    _busy->setMargin(12);
    _busy->setAutoFillBackground(true);
    _busy->hide();
    _form.imageWidget->installEventFilter(this);
    // A placeholder picture is shown until the first comparison picture is made.
    QPixmap placeholder;
    LookResources::loadImagePixmapFromFile(placeholder, QStringLiteral("bride"));
    setPixmap(placeholder);
    setPrevButtonEnabled(false);
    setBranchTitleTextForApplicationType(_utilities->getAppFlavor(), LCD);
    setPageTitleText(_form.lblPageTitle->text());
    _form.btnBefore->setCheckable(true);
    _form.btnAfter->setCheckable(true);
    // Projectors get their own help page.
    setHelpPageName(_model->monitorType() == PROJECTOR
            ? QStringLiteral("Projector_Before_After.htm")
            : QStringLiteral("Before_After.htm"));
}

void DisplayBeforeAndAfterPageView::registerListeners()
{
    connect(this, &BaseViewWidget::sgBVPreviousPageClicked, this,
        &DisplayBeforeAndAfterPageView::onPreviousPageClicked);
    connect(this, &BaseViewWidget::sgBVNextPageClicked, this,
        &DisplayBeforeAndAfterPageView::onNextPageClicked);
    connect(this, &WizardViewWidget::sgBVCloseMainWindow, this,
        &DisplayBeforeAndAfterPageView::onCloseMainWindow);
    connect(_form.cmbSelectImage, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &DisplayBeforeAndAfterPageView::onImageSelected);
    connect(_form.btnAfter, &QPushButton::clicked, this,
        &DisplayBeforeAndAfterPageView::onAfterClicked);
    connect(_form.btnBefore, &QPushButton::clicked, this,
        &DisplayBeforeAndAfterPageView::onBeforeClicked);
    connect(_model, &DisplayBeforeAndAfterPageModel::sgXFormedImage, this,
        &DisplayBeforeAndAfterPageView::onXFormedImage);
    connect(_model, &DisplayBeforeAndAfterPageModel::sgImageTransformed, this,
        &DisplayBeforeAndAfterPageView::onImageTransformed);
}

void DisplayBeforeAndAfterPageView::pageShowSetup() { }

// Runs on every hide. A minimised window still counts as visible, so the work and the busy state
// are kept then.
void DisplayBeforeAndAfterPageView::pageHideTeardown()
{
    // Left (not only minimised): a picture made now would come to a page no one sees.
    if (isVisible())
        return;
    _model->cancelTransform();
    _pending = false;
    showBusy(false);
}

// _populating is set while the list is refilled. The refill's own selection then starts a picture
// that is never remembered as the user's choice.
void DisplayBeforeAndAfterPageView::showPage(PageAction pageAction)
{
    _pageActive = true;
    _populating = true;
    setVisible(true);
    _model->onPageShown(pageAction);
    findImages(QString());
    _populating = false;
    // The list may have lost entries since (a custom picture gone): the remembered entry must
    // still be a picture, or the load entry would open the file dialog by itself.
    QComboBox *list = _form.cmbSelectImage;
    // A stale index lands on a separator (empty data) or on the load entry; both reset it to the
    // first picture.
    const QString remembered = list->itemData(_lastImageIndex).toString();
    if (remembered.isEmpty() || remembered == CUSTOM_IMAGE_LOAD)
        _lastImageIndex = 0;
    // The list shows the picture that is made.
    if (list->currentIndex() != _lastImageIndex && _lastImageIndex < list->count())
        list->setCurrentIndex(_lastImageIndex);
    else
        onImageSelected(_lastImageIndex);
    // Every showing starts in After mode, with the new profile installed.
    _form.btnAfter->setChecked(true);
    _form.btnBefore->setChecked(false);
    _model->onAfterClicked();
    repaintWindowSoon();
}

// The timer is parented to the window, so it is dropped if the window is deleted first.
void DisplayBeforeAndAfterPageView::repaintWindowSoon()
{
    // The display's profile has just changed: the whole window is drawn again.
    QWidget *top = window();
    QTimer::singleShot(WINDOW_REPAINT_DELAY_MS, top, [top] { top->update(); });
}

// Rebuilds the list and selects the entry whose path equals selectPath, or the first entry. For
// three TIFFs and a custom image the indices are 0-2 for the TIFFs, 3 for a separator, 4 for the
// custom image, 5 for a separator and 6 for the load entry.
void DisplayBeforeAndAfterPageView::findImages(const QString &selectPath)
{
    QComboBox *list = _form.cmbSelectImage;
    list->clear();
    int selected = 0;
    const QDir folder(DisplayBeforeAndAfterPageModel::comparisonImagesFolder());
    // TIF and TIFF in any letter case count.
    const QFileInfoList matching = folder.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &picture : qAsConst(matching)) {
        const QString suffix = picture.suffix().toLower();
        if (suffix != QLatin1String("tif") && suffix != QLatin1String("tiff"))
            continue;
        // The index is taken before addItem, so it is the index the entry is about to get.
        if (picture.absoluteFilePath() == selectPath)
            selected = list->count();
        list->addItem(picture.fileName(), picture.absoluteFilePath());
    }

    const QString custom = storedCustomImage();
    // A remembered custom file that no longer exists is forgotten, so the list and the setting
    // agree.
    if (!custom.isEmpty() && QFileInfo(custom).isFile()) {
        list->insertSeparator(list->count());
        if (custom == selectPath)
            selected = list->count();
        list->addItem(QFileInfo(custom).fileName(), custom);
    } else {
        SettingsStore::open()->remove(CUSTOM_IMAGE_KEY);
    }
    list->insertSeparator(list->count());
    list->addItem(tr("Custom image..."), CUSTOM_IMAGE_LOAD);
    // This is not blocked here; callers that must not start a picture block the list's signals
    // themselves.
    list->setCurrentIndex(selected);
}

// The dialog opens in the folder of the remembered custom image, or the home folder when there is
// none.
void DisplayBeforeAndAfterPageView::loadCustomImage()
{
    const QString stored = storedCustomImage();
    const QString folder = !stored.isEmpty() && QFileInfo(stored).isFile()
        ? QFileInfo(stored).path()
        : QDir::homePath();
    const QString name
        = _chooseFile(this, tr("Select image to load"), folder, tr("TIFF images (*.tif *.tiff)"));
    // On cancel the list still shows the load entry, so it is put back without signals to the
    // entry in view.
    if (name.isEmpty()) {
        showEntry(entryToShow());
        return;
    }
    // A file already listed is chosen through its entry; the change signal then starts its
    // picture.
    const int listed = _form.cmbSelectImage->findData(name);
    if (listed >= 0) {
        _form.cmbSelectImage->setCurrentIndex(listed);
        return;
    }
    // Index -1 marks a new custom file. It is only added to the list and remembered once its
    // picture has been made.
    if (!startPicture({name, -1, _populating, false})) {
        showRefusal(_model->imageFault());
        showEntry(entryToShow());
        return;
    }
    // Until it is made, the list shows what the page shows.
    showEntry(entryToShow());
}

// Builds the warning shown for the model's fault. Only the not-TIFF case replaces the lead
// sentence; ImageFine and ImageUnusable get the generic text with no reason added.
void DisplayBeforeAndAfterPageView::showRefusal(IDisplayUtility::ImageFault fault)
{
    // Only a file that is no TIFF is asked for one.
    QString text = tr("The selected image file cannot be shown.");
    QString reason;
    switch (fault) {
    case IDisplayUtility::ImageNotTiff:
        text = tr("The selected image file may have an embedded profile that cannot be read. "
                  "Please select a TIFF file.");
        reason = tr("The file is not a TIFF image.");
        break;
    case IDisplayUtility::ImageSixteenBit:
        reason = tr("The image has 16 bits per color channel; only images of 8 bits per channel "
                    "can be shown.");
        break;
    case IDisplayUtility::ImageWithoutProfile:
        reason = tr("The image has no embedded color profile.");
        break;
    case IDisplayUtility::ImageUnreadable:
        reason = tr("The file cannot be opened or read.");
        break;
    case IDisplayUtility::ImageGrayscale:
        reason = tr("The image is grayscale; this page shows only 8-bit RGB TIFF images with an "
                    "embedded color profile.");
        break;
    case IDisplayUtility::ImageCmyk:
        reason = tr("The image is CMYK; this page shows only 8-bit RGB TIFF images with an "
                    "embedded color profile.");
        break;
    case IDisplayUtility::ImageOtherColor:
        reason = tr("The image is not an RGB image; this page shows only 8-bit RGB TIFF images "
                    "with an embedded color profile.");
        break;
    case IDisplayUtility::ImageFine:
    case IDisplayUtility::ImageUnusable:
        text = tr("The selected image file may have an embedded profile that cannot be read.");
        break;
    }
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    QMessageBox box(QMessageBox::Warning, tr("Warning"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("imageRefusedBox"));
    box.exec();
}

// Separators carry empty data, so transformImage refuses them. The list then goes back to the last
// made entry, and since this is not blocked, that entry's picture is asked for again.
void DisplayBeforeAndAfterPageView::onImageSelected(int index)
{
    const QString data = _form.cmbSelectImage->itemData(index).toString();
    if (data == CUSTOM_IMAGE_LOAD) {
        loadCustomImage();
        return;
    }
    if (startPicture({data, index, _populating, false}))
        return;
    if (_form.cmbSelectImage->currentIndex() != _lastImageIndex)
        _form.cmbSelectImage->setCurrentIndex(_lastImageIndex);
}

// The choice and box are kept only when the model accepted the request; a new start replaces any
// choice still pending, as the model drops the earlier work.
bool DisplayBeforeAndAfterPageView::startPicture(const PictureChoice &choice)
{
    const QSize box = pictureBox();
    if (!_model->transformImage(choice.path, box))
        return false;
    _pending = true;
    _choice = choice;
    _choiceBox = box;
    showBusy(true);
    return true;
}

// A result with nothing pending is ignored, for example after pageHideTeardown.
void DisplayBeforeAndAfterPageView::onImageTransformed(bool made)
{
    if (!_pending)
        return;
    const PictureChoice choice = _choice;
    _pending = false;
    showBusy(false);
    // A failed refit keeps the shown picture quietly. Only a new custom file gets the warning, and
    // the list returns to the last made entry.
    if (!made) {
        if (choice.refit)
            return;
        if (choice.index < 0)
            showRefusal(_model->imageFault());
        showEntry(entryToShow());
        return;
    }
    // Records the box this picture was fitted into, for refitPictureToArea.
    _shownBox = _choiceBox;
    // The display already has the profile of the mode shown, from its button or the page's
    // showing: installing it again would hold the window for as long as the install tool runs.
    onXFormedImage(_form.btnAfter->isChecked() ? _model->afterPicture() : _model->beforePicture());
    if (choice.refit)
        return;
    // A listed entry becomes the remembered one unless it was picked by a refill.
    if (choice.index >= 0) {
        if (!choice.populating)
            _lastImageIndex = choice.index;
        return;
    }
    // A new custom file is remembered only once its picture exists. The list is rebuilt with it
    // selected and signals blocked, so no second request starts.
    SettingsStore::open()->setValue(CUSTOM_IMAGE_KEY, choice.path);
    {
        // Its picture is made: the new entry need not make it again.
        const QSignalBlocker quiet(_form.cmbSelectImage);
        findImages(choice.path);
    }
    if (!choice.populating)
        _lastImageIndex = _form.cmbSelectImage->currentIndex();
}

// While a listed pick is pending the list shows that entry; otherwise it shows the last made one.
// Refits and new custom files fall back to the last made one.
int DisplayBeforeAndAfterPageView::entryToShow() const
{
    return _pending && !_choice.refit && _choice.index >= 0 ? _choice.index : _lastImageIndex;
}

void DisplayBeforeAndAfterPageView::showEntry(int index)
{
    const QSignalBlocker quiet(_form.cmbSelectImage);
    _form.cmbSelectImage->setCurrentIndex(index);
}

// The busy label is centred in the image area and kept above the picture.
void DisplayBeforeAndAfterPageView::showBusy(bool busy)
{
    if (!busy) {
        _busy->hide();
        unsetCursor();
        return;
    }
    const QWidget *area = _form.imageWidget;
    _busy->adjustSize();
    _busy->move(area->width() / 2 - _busy->width() / 2, area->height() / 2 - _busy->height() / 2);
    _busy->show();
    _busy->raise();
    setCursor(Qt::BusyCursor);
}

// The box is in device pixels and rounded up. For example, a 401 by 300 area at ratio 1.25 gives
// 501.25 by 375, which becomes 502 by 375.
QSize DisplayBeforeAndAfterPageView::pictureBox() const
{
    const QWidget *area = _form.imageWidget;
    const qreal ratio = area->devicePixelRatioF();
    // Not laid out yet: no area is larger than its screen, and a grown one makes it again.
    const QSize size = !area->size().isEmpty() || !area->screen() ? area->size()
                                                                  : area->screen()->availableSize();
    return QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio));
}

// Asks again for a larger picture when the area has grown; an empty box, with no area yet, asks
// for nothing.
void DisplayBeforeAndAfterPageView::refitPictureToArea()
{
    const QSize box = pictureBox();
    if (box.isEmpty())
        return;
    // A pending request is restarted only when the new box is larger in at least one dimension; a
    // smaller area just scales the coming picture down.
    if (_pending) {
        // Made for a smaller area: asked again at this one's size.
        if (_choiceBox.width() < box.width() || _choiceBox.height() < box.height())
            startPicture(_choice);
        return;
    }
    // Only a picture that filled its box has more to give.
    const QSize shown = _model->afterPicture().size();
    // A fitted picture touches its box in at least one dimension. For example, 800 by 533 in an
    // 800 by 600 box is filled, and growing the area to 1000 by 700 asks again; a picture of 640
    // by 480 in that box is already at its own size, so nothing is asked.
    const bool filled = shown.width() == _shownBox.width() || shown.height() == _shownBox.height();
    const bool larger = box.width() > _shownBox.width() || box.height() > _shownBox.height();
    const QString path = _form.cmbSelectImage->itemData(_lastImageIndex).toString();
    if (!_shownBox.isEmpty() && filled && larger && !path.isEmpty() && path != CUSTOM_IMAGE_LOAD)
        startPicture({path, _lastImageIndex, false, true});
}

// Null pictures are ignored, so the shown one stays.
void DisplayBeforeAndAfterPageView::onXFormedImage(const QPixmap &picture)
{
    if (!picture.isNull())
        setPixmap(picture);
}

// Sizes the label to the largest size that fits the area with the picture's proportions, then
// centres it; pictures can be scaled up as well as down. For example, a 1000 by 500 picture in an
// 800 by 600 area gets scale min(0.8, 1.2) = 0.8, so the label is 800 by 400 at (0, 100).
void DisplayBeforeAndAfterPageView::setPixmap(const QPixmap &picture)
{
    QLabel *label = _form.lblBeforeAndAfterPicture;
    label->setPixmap(picture);
    if (picture.isNull())
        return;
    const QWidget *area = _form.imageWidget;
    const double scale
        = qMin(double(area->width()) / picture.width(), double(area->height()) / picture.height());
    label->resize(int(picture.width() * scale), int(picture.height() * scale));
    label->move(area->width() / 2 - label->width() / 2, area->height() / 2 - label->height() / 2);
}

// On each resize of the image area the shown picture is refitted, the busy label re-centred and a
// larger picture possibly requested; the event always goes on to the base filter.
bool DisplayBeforeAndAfterPageView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _form.imageWidget && event->type() == QEvent::Resize) {
        setPixmap(_form.lblBeforeAndAfterPicture->pixmap(Qt::ReturnByValue));
        if (_busy->isVisible())
            showBusy(true);
        refitPictureToArea();
    }
    return WizardViewWidget::eventFilter(watched, event);
}

// The button states are set here, so exactly one of the two is checked whichever was clicked.
void DisplayBeforeAndAfterPageView::onBeforeClicked()
{
    _form.btnAfter->setChecked(false);
    _form.btnBefore->setChecked(true);
    _model->onBeforeClicked();
    repaintWindowSoon();
}

void DisplayBeforeAndAfterPageView::onAfterClicked()
{
    _form.btnAfter->setChecked(true);
    _form.btnBefore->setChecked(false);
    _model->onAfterClicked();
    repaintWindowSoon();
}

// The page is hidden before the model's handler, which puts the new profile back and reports the
// page as completed.
void DisplayBeforeAndAfterPageView::onNextPageClicked()
{
    setVisible(false);
    _model->onNextPageClicked();
    _pageActive = false;
}

void DisplayBeforeAndAfterPageView::onPreviousPageClicked()
{
    setVisible(false);
    _model->onPreviousPageClicked();
    _pageActive = false;
}

// _pageActive is true only between showPage and leaving by Next or Previous, so closing from
// another page installs nothing.
void DisplayBeforeAndAfterPageView::onCloseMainWindow()
{
    // The program may close from this page: the new profile is the one left installed.
    if (_pageActive)
        _model->onAfterClicked();
}
