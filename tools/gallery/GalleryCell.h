#pragma once

#include <QStyle>
#include <QWidget>

#include <functional>

// One sample of the gallery: paints a style element with a given state through the widget's
// style, so states that need a mouse (hover, pressed) can be shown without one.
class GalleryCell : public QWidget
{
    Q_OBJECT

public:
    using Painter = std::function<void(QPainter &painter, const QWidget *cell)>;

    GalleryCell(const QSize &size, Painter painter, QWidget *parent = nullptr);

    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_size;
    Painter m_painter;
};
