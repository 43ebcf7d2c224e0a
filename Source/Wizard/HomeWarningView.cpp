#include "HomeWarningView.h"

#include <QKeyEvent>
#include <QPushButton>

HomeWarningView::HomeWarningView(SolutionEnum solution, QWidget *parent)
    : QDialog(parent)
    , _solution(solution)
{
    setupUi(this);
    // After the form's own connections, so the dialog is accepted and hidden before the
    // confirmation goes out.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &HomeWarningView::on_btnOK_clicked);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &HomeWarningView::on_btnCancel_clicked);
    // The keyboard answers only through keyPressEvent: a focused or default OK button would
    // take Return or Space as leaving the wizard. The buttons are for the mouse.
    for (QAbstractButton *button : buttonBox->buttons()) {
        button->setFocusPolicy(Qt::NoFocus);
        if (auto *pushButton = qobject_cast<QPushButton *>(button))
            pushButton->setAutoDefault(false);
    }
}

void HomeWarningView::show()
{
    setWindowTitle(tr("Warning"));
    warningText->setText(
        tr("By leaving the wizard, you will lose any unsaved changes to your new profile."));
    warningText2->setText(tr("Are you sure you want to leave the profiling wizard now?"));
    adjustSize();
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::StrongFocus);
    setVisible(true);
    setFocus(Qt::ActiveWindowFocusReason);
}

void HomeWarningView::on_btnOK_clicked()
{
    emit sgBVHomeClicked();
}

void HomeWarningView::on_btnCancel_clicked()
{
    close();
}

void HomeWarningView::keyPressEvent(QKeyEvent *event)
{
    const bool keypadEnter
        = event->key() == Qt::Key_Enter && (event->modifiers() & Qt::KeypadModifier);
    if (keypadEnter) {
        // accept() hides the dialog, then the confirmation goes out as from OK.
        accept();
        on_btnOK_clicked();
    } else if (event->key() == Qt::Key_Escape) {
        close();
    }
    // Every other key, the main Return key too, is swallowed.
}
