#pragma once

#include "IDisplayUtility.h"
#include "IWizardPageViewBase.h"
#include "WizardViewWidget.h"
#include "ui_DisplayBeforeAndAfterPage.h"

#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>

class BaseWizardPageModel;
class DisplayBeforeAndAfterPageModel;

// The before-and-after page: a list of pictures, Before and After, and the chosen picture as
// the display shows it through the original or the new profile.
class DisplayBeforeAndAfterPageView : public WizardViewWidget, public IWizardPageViewBase
{
    Q_OBJECT
public:
    // Asks the user for a picture file; empty when cancelled.
    using FileChooser = std::function<QString(
        QWidget *parent, const QString &caption, const QString &folder, const QString &filter)>;
    static const QString CUSTOM_IMAGE_LOAD;
    static const QString CUSTOM_IMAGE_KEY;

    DisplayBeforeAndAfterPageView(BaseWizardPageModel *baseModel,
        DisplayBeforeAndAfterPageModel *model, const BaseWizardPageComponentAreas &areas);

    void showPage(PageAction pageAction) override;
    void pageShowSetup() override;
    void pageHideTeardown() override;

    // The file dialog by default.
    void setFileChooser(FileChooser chooser) { _chooseFile = std::move(chooser); }
    int lastImageIndex() const { return _lastImageIndex; }

public slots:
    void onPreviousPageClicked();
    void onNextPageClicked();
    void onAfterClicked();
    void onBeforeClicked();
    void onCloseMainWindow();
    void onImageSelected(int index);
    void onXFormedImage(const QPixmap &picture);
    void onImageTransformed(bool made);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A picture asked of the model and not made yet.
    struct PictureChoice
    {
        QString path;
        int index = -1; // its list entry; -1 for a file of the user's new to the list
        bool populating = false;
        // The picture shown, made again for an image area grown larger.
        bool refit = false;
    };

    void findImages(const QString &selectPath);
    void setPixmap(const QPixmap &picture);
    void initPage();
    void registerListeners();
    void repaintWindowSoon();
    void loadCustomImage();
    void showRefusal(IDisplayUtility::ImageFault fault);
    bool startPicture(const PictureChoice &choice);
    void showBusy(bool busy);
    // The size the image area shows a picture at, in the screen's pixels.
    QSize pictureBox() const;
    void refitPictureToArea();
    // The entry the list goes back to: the one whose picture is being made, else the one shown.
    int entryToShow() const;
    void showEntry(int index);

    Ui_DisplayBeforeAndAfterPage _form;
    BaseWizardPageModel *_baseModel;
    DisplayBeforeAndAfterPageModel *_model;
    int _lastImageIndex = 0;
    bool _populating = true;
    bool _pageActive = false;
    FileChooser _chooseFile;
    QLabel *_busy = nullptr;
    bool _pending = false;
    PictureChoice _choice;
    QSize _choiceBox;
    // The size the shown picture was made to fill.
    QSize _shownBox;
};
