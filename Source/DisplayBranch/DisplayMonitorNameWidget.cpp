#include "DisplayMonitorNameWidget.h"

#include "ui_DisplayMonitorName.h"

#include <QLayout>

DisplayMonitorNameWidget::DisplayMonitorNameWidget(QWidget *parent)
    : QAbstractButton(parent)
    , _ui(new Ui_DisplayMonitorName)
{
    _ui->setupUi(this);
    // No picture until one is set.
    _ui->lblDisplay->hide();
    registerListeners();
}

DisplayMonitorNameWidget::~DisplayMonitorNameWidget() = default;

void DisplayMonitorNameWidget::registerListeners()
{
    connect(_ui->rdMonitorName, &QRadioButton::clicked, this, &DisplayMonitorNameWidget::onClicked,
        Qt::UniqueConnection);
}

void DisplayMonitorNameWidget::onClicked(bool)
{
    click();
}

void DisplayMonitorNameWidget::setMonitorName(const QString &name)
{
    _monitorName = name;
    // The text is what the entry is sized by, so it is set before the next layout pass too.
    _ui->rdMonitorName->setText(name);
    updateGeometry();
    update();
}

void DisplayMonitorNameWidget::setMonitorPixmap(const QPixmap &pixmap)
{
    _monitorPixmap = pixmap.copy();
    _ui->lblDisplay->setVisible(!_monitorPixmap.isNull());
    update();
}

void DisplayMonitorNameWidget::setCheckedRadio(bool checked)
{
    _checked = checked;
    // The radio button's own click has already toggled it; the stored flag decides.
    _ui->rdMonitorName->setChecked(checked);
    update();
}

QSize DisplayMonitorNameWidget::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

QSize DisplayMonitorNameWidget::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QAbstractButton::minimumSizeHint();
}

void DisplayMonitorNameWidget::paintEvent(QPaintEvent *)
{
    if (_ui->rdMonitorName->text() != _monitorName)
        _ui->rdMonitorName->setText(_monitorName);
    if (_ui->rdMonitorName->isChecked() != _checked)
        _ui->rdMonitorName->setChecked(_checked);
    if (_monitorPixmap.isNull()) {
        _ui->lblDisplay->hide();
    } else {
        _ui->lblDisplay->setPixmap(_monitorPixmap);
        _ui->lblDisplay->show();
    }
}
