#pragma once

#include <QScopedPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>

class IUtilities;
class Ui_WelcomeScreen;
class WelcomeScreenModel;

// The welcome dialog: the program's name, what to profile next and four help links.
class WelcomeScreenView : public QWidget
{
    Q_OBJECT
public:
    WelcomeScreenView(QWidget *parent, WelcomeScreenModel *model, IUtilities *utilities);
    ~WelcomeScreenView() override;

    void initPage();
    void setMessageForExpiredProfiles(QStringList names);

public slots:
    void showPage();
    void on_lblGettingStarted_clicked();
    void on_lblSharing_clicked();
    void on_lblVelmora_clicked();
    void on_Basics_clicked();
    void on_chkShowOnStartup_stateChanged(int state);

private:
    // The form's size at the usual desktop fonts.
    static constexpr QSize FORM_SIZE {650, 420};

    void openHelpPage(const QString &pageKey);

    QScopedPointer<Ui_WelcomeScreen> _ui;
    WelcomeScreenModel *_model;
    IUtilities *_utilities;
    QString _firstTimeText;
    QString _displayProfiledText;
    QString _oneDisplayText;
    QString _twoDisplaysText;
    QString _allDisplaysText;
    QString _printersOnlyText;
};
