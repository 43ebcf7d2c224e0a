#pragma once

#include "BaseViewWidget.h"

#include <QPointer>

class HomeWarningView;
#include <QLabel>
class QPushButton;

// The standard page: step pane header and footer, a title block in the page list, a help page
// and the leave-wizard question.
class WizardViewWidget : public BaseViewWidget
{
    Q_OBJECT
public:
    static QString SETUP_PAGE_NAME();
    static QString CALIBRATION_RESULT_PAGE_NAME();

    explicit WizardViewWidget(const BaseWizardPageComponentAreas &areas);
    ~WizardViewWidget() override;

    virtual void setPageName(const QString &name);
    virtual void setPageTitleVisible(bool visible);
    virtual void createPageTitle(QWidget *widget);
    virtual QWidget *beforeContainer();
    virtual QWidget *afterContainer();
    virtual void setPageTitleText(const QString &text);
    virtual void setPageTitleHighlighted(bool highlighted);
    virtual void setHelpPageName(const QString &name);
    virtual void setDefaultButton(QPushButton *button);

    QLabel *pageTitleLabel() const { return _titleLabel; }
    QWidget *pageTitleMarker() const { return _marker; }
    QString helpPageName() const { return _helpPageName; }
    HomeWarningView *homeWarningView() const { return _homeWarningView; }

signals:
    void sgBVHomeClicked();

public slots:
    void setVisible(bool visible) override;
    void onHelpButtonClicked();
    void onHomeButtonClicked();
    void onPreviousButtonClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    QPointer<QPushButton> _defaultButton;
    // The title block sits in the page list, outside this widget; it goes with the view.
    QPointer<QWidget> _beforeContainer;
    QPointer<QLabel> _titleLabel;
    QPointer<QWidget> _marker;
    QPointer<QWidget> _afterContainer;
    QString _helpPageName;
    HomeWarningView *_homeWarningView;

private:
    void setStepPaneShown(bool shown);
    bool _homeWarningConnected = false;
};
