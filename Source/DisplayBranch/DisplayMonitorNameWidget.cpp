#include "DisplayMonitorNameWidget.h"

#include "ui_DisplayMonitorName.h"

#include <QFontMetrics>
#include <QLayout>

#include <algorithm>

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

void DisplayMonitorNameWidget::setMonitorName(const QString &name, const QString &kept)
{
    _monitorName = name;
    _keptText = kept;
    // Never narrower than the kept text behind an ellipsis.
    QRadioButton *radio = _ui->rdMonitorName;
    radio->setMinimumWidth(std::max(radio->minimumWidth(),
        markWidth() + radio->fontMetrics().horizontalAdvance(QChar(0x2026) + kept)));
    // The text is what the entry is sized by, so it is set before the next layout pass too.
    fitName();
    updateGeometry();
    update();
}

int DisplayMonitorNameWidget::markWidth() const
{
    const QRadioButton *radio = _ui->rdMonitorName;
    return radio->sizeHint().width()
        - radio->fontMetrics().size(Qt::TextShowMnemonic, radio->text()).width();
}

void DisplayMonitorNameWidget::fitName()
{
    QRadioButton *radio = _ui->rdMonitorName;
    const QFontMetrics metrics = radio->fontMetrics();
    const QString whole = _monitorName + _keptText;
    const int room = width() - markWidth();
    _shownText = whole;
    if (metrics.horizontalAdvance(whole) > room)
        _shownText = metrics.elidedText(
                         _monitorName, Qt::ElideMiddle, room - metrics.horizontalAdvance(_keptText))
            + _keptText;
    radio->setText(_shownText);
    // Markup in a display's name is its name, not formatting.
    setToolTip(_shownText == whole ? QString()
                                   : QStringLiteral("<p>%1</p>").arg(_monitorName.toHtmlEscaped()));
}

void DisplayMonitorNameWidget::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    fitName();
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
    // As wide as the whole name, though the entry may show it shortened now.
    QSize hint = layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
    hint.setWidth(std::max(hint.width(),
        markWidth()
            + _ui->rdMonitorName->fontMetrics().horizontalAdvance(_monitorName + _keptText)));
    return hint;
}

QSize DisplayMonitorNameWidget::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QAbstractButton::minimumSizeHint();
}

void DisplayMonitorNameWidget::paintEvent(QPaintEvent *)
{
    if (_ui->rdMonitorName->text() != _shownText)
        _ui->rdMonitorName->setText(_shownText);
    if (_ui->rdMonitorName->isChecked() != _checked)
        _ui->rdMonitorName->setChecked(_checked);
    if (_monitorPixmap.isNull()) {
        _ui->lblDisplay->hide();
    } else {
        _ui->lblDisplay->setPixmap(_monitorPixmap);
        _ui->lblDisplay->show();
    }
}
