#pragma once

#include "CommonTypes.h"
#include "ui_homeWarning.h"

#include <QDialog>

class QKeyEvent;

// The question asked before the user leaves a wizard branch; it only asks and reports.
class HomeWarningView : public QDialog, public Ui_homeWarning
{
    Q_OBJECT
public:
    HomeWarningView(SolutionEnum solution, QWidget *parent = nullptr);

    // Returns at once; the answer comes by sgBVHomeClicked().
    void show();

signals:
    void sgBVHomeClicked();

public slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    SolutionEnum _solution;
};
