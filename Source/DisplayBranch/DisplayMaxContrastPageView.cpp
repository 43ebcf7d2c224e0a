/*
 * Builds the maximum-contrast page as a separate indicator window that holds instructions and a
 * no-contrast-control check box. showPage positions and shows that window, then tells the model.
 * The check box state is pushed to the model on every change and again on Next, while Previous
 * closes the window without rewriting it. Every model call is guarded, so a null model still
 * leaves a page that shows and closes.
 */
#include "DisplayMaxContrastPageView.h"

#include "DisplayMaxContrastPageModel.h"
#include "MonitorCalibrationIndicatorWindow.h"
#include "QualityIndicatorV.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Creates a word-wrapped label with its text colour forced to white. The label is owned by the
// given parent.
QLabel *whiteText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}
} // namespace

DisplayMaxContrastPageView::DisplayMaxContrastPageView(BaseWizardPageModel *parentModel,
    DisplayMaxContrastPageModel *model, const BaseWizardPageComponentAreas &areas)
    : BasePreCalPageView(areas)
    , parentModel(parentModel)
    , model(model)
{
    setObjectName(QStringLiteral("DisplayMaxContrastPageView"));
    setVisible(false);
    // The window is created once here and reused by every showPage.
    monitorWindow = new MonitorCalibrationIndicatorWindow(nullptr, this);
    monitorWindow->setTitle(tr("Profile My Display"));
    monitorWindow->qualityIndicator()->setIndicatorImages(
        QStringLiteral("Contrast1.png"), QStringLiteral("Contrast2.png"));
    monitorWindow->showQuality1D(false);
    monitorWindow->setTask(setCurrentTask(tr("Contrast")));
    monitorWindow->addWidget(whiteText(
        tr("Set the contrast of your display to its maximum using your display's control panel."),
        monitorWindow));
    monitorWindow->addWidget(whiteText(tr("If your display does not have a contrast control, "
                                          "please check the box below, then press \"Next\"."),
        monitorWindow));
    // The check box sits in a column inside a holder, with 5-pixel spacing on each side. The
    // 30-pixel indent row below it holds nothing.
    auto *holder = new QWidget(monitorWindow);
    auto *outer = new QHBoxLayout(holder);
    outer->addSpacing(5);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    noContrastCheckBox
        = new QCheckBox(tr("My display does not have \na contrast control"), monitorWindow);
    noContrastCheckBox->setObjectName(QStringLiteral("chkDontHaveContrast"));
    QPalette boxPalette = noContrastCheckBox->palette();
    boxPalette.setColor(QPalette::WindowText, Qt::white);
    noContrastCheckBox->setPalette(boxPalette);
    column->addWidget(noContrastCheckBox);
    auto *indent = new QHBoxLayout;
    indent->addSpacing(30);
    column->addLayout(indent);
    outer->addLayout(column);
    outer->addSpacing(5);
    monitorWindow->addWidget(holder);

    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    connect(monitorWindow, &MonitorCalibrationIndicatorWindow::sgPreviousPageClicked, this,
        &DisplayMaxContrastPageView::onPreviousPageClicked);
    connect(monitorWindow, &MonitorCalibrationIndicatorWindow::sgNextPageClicked, this,
        &DisplayMaxContrastPageView::onNextPageClicked);
    connect(noContrastCheckBox, &QCheckBox::stateChanged, this,
        &DisplayMaxContrastPageView::onChkDontHaveContrastStateChanged);
}

void DisplayMaxContrastPageView::showPage(PageAction pageAction)
{
    BasePreCalPageView::showPage(pageAction);
    // With no model the index is -1, and the image below falls back to the LCD one.
    monitorIndex = model ? model->getMonitorIndex() : -1;
    setWindowPosition(monitorIndex, true);
    monitorWindow->setImage(getMonitorImage(model ? model->getMonitorType() : LCD, false));
    setVisible(true);
    monitorWindow->show();
    activateWindow();
    // The indicator window is activated last so that it ends up holding the focus.
    monitorWindow->activateWindow();
    if (model)
        model->onPageShown(pageAction);
}

void DisplayMaxContrastPageView::onChkDontHaveContrastStateChanged(int state)
{
    if (model)
        model->setContrastAvailable(state != Qt::Checked);
}

void DisplayMaxContrastPageView::onNextPageClicked()
{
    if (model)
        model->setContrastAvailable(!noContrastCheckBox->isChecked());
    setVisible(false);
    monitorWindow->close();
    if (model)
        model->onNextPageClicked();
}

// Previous leaves contrastAvailable as the last state change set it.
void DisplayMaxContrastPageView::onPreviousPageClicked()
{
    setVisible(false);
    monitorWindow->close();
    if (model)
        model->onPreviousPageClicked();
}
