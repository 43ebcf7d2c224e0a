#include "FancyButtonWidget.h"

#include "Utilities.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace {
enum State { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };
} // namespace

FancyButtonWidget::FancyButtonWidget(QWidget *parent)
    : QPushButton(parent)
{
    setAttribute(Qt::WA_Hover);
    // The look's button pictures are light cards: the texts take the window's text colour,
    // not the white of the look's push buttons, which would vanish on them.
    setForegroundRole(QPalette::WindowText);
}

bool FancyButtonWidget::isHovered() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return option.state & QStyle::State_MouseOver;
}

const QPixmap &FancyButtonWidget::forState(const QPixmap (&pixmaps)[4]) const
{
    if (!isEnabled())
        return pixmaps[Disabled];
    if (isDown())
        return pixmaps[Pressed];
    if (isHovered())
        return pixmaps[Hover];
    return pixmaps[Normal];
}

QPoint FancyButtonWidget::stateOffset() const
{
    return isEnabled() && isDown() ? QPoint(_pressedRight, _pressedDown) : QPoint();
}

void FancyButtonWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPoint offset = stateOffset();
    painter.drawPixmap(0, 0, forState(_backgrounds));

    // The sizes are the look's points of 1/72 inch, which its pictures are drawn in: one pixel
    // each, whatever the screen's resolution.
    QFont font = painter.font();
    font.setPixelSize(qRound(40.0 / 3.0));
    painter.setFont(font);
    painter.drawText(_descriptionRect.translated(offset), Qt::TextWordWrap, _description);

    if (isEnabled() && !isDown() && isHovered())
        painter.setPen(palette().color(QPalette::Current, QPalette::BrightText));
    const bool japanese = Utilities::getInstance()->getLocale() == QLatin1String("ja_JP");
    font.setPixelSize(qRound(japanese ? 1152.0 / 72.0 : 1248.0 / 72.0));
    painter.setFont(font);
    painter.drawText(_titleRect.translated(offset),
        _centreTitle ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop), _title);

    const QPixmap &icon = forState(_icons);
    if (!icon.isNull()) {
        const QPoint centre = QPoint(_iconCentreX, _iconCentreY) + offset;
        painter.drawPixmap(centre.x() - qRound(icon.width() / 2.0),
            centre.y() - qRound(icon.height() / 2.0), icon);
    }
}
