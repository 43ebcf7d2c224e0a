#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QString>

// A push button that draws itself from pictures: a background and an icon per state, a title
// and a description.
class FancyButtonWidget : public QPushButton
{
    Q_OBJECT
public:
    explicit FancyButtonWidget(QWidget *parent = nullptr);

    QString title() const { return _title; }
    QString description() const { return _description; }
    // Where the texts and the icon land for the current state, after the pressed offset.
    QPoint stateOffset() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Background or icon of the current state: disabled, pressed, hovered, else normal.
    const QPixmap &forState(const QPixmap (&pixmaps)[4]) const;

    QPixmap _backgrounds[4];
    QPixmap _icons[4];
    QString _title;
    QString _description;
    int _iconCentreY = 0;
    int _iconCentreX = 0;
    QRect _titleRect;
    bool _centreTitle = false;
    QRect _descriptionRect;
    int _pressedDown = 0;
    int _pressedRight = 0;

private:
    bool isHovered() const;
};
