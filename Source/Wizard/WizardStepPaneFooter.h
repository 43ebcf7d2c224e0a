/*
 * Declares the footer widget the wizard pages drive. Callers set the Back and Next enabled state,
 * the Next label and default flag, the Home button's visibility and the step text, and the footer
 * reports each button press through its own signal.
 */
#pragma once

#include <QScopedPointer>
#include <QWidget>

class QLabel;
class QResizeEvent;
class Ui_WizardStepPaneFooter;

// The footer of a standard page: Home, Help, Back and Next with the brand picture.
class WizardStepPaneFooter : public QWidget
{
    Q_OBJECT
public:
    explicit WizardStepPaneFooter(QWidget *parent = nullptr);
    // Declared here because QScopedPointer must delete a complete Ui_WizardStepPaneFooter, which
    // is only forward-declared in this header.
    ~WizardStepPaneFooter() override;

    void setIsNextButtonEnabled(bool enabled);
    void setIsPreviousButtonEnabled(bool enabled);
    void setNextButtonText(const QString &text);
    void setNextButtonDefault(bool isDefault);
    void setIsHomeButtonVisible(bool visible);
    void setStepNumberText(const QString &text);

signals:
    void sgPreviousPageClicked();
    void sgNextPageClicked();
    void sgHelpButtonClicked();
    void sgHomeButtonClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QScopedPointer<Ui_WizardStepPaneFooter> _ui;
    QLabel *_background;
};
