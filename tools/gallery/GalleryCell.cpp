/*
 * Holds a fixed size and a paint callback; each paint event opens a QPainter on the cell and
 * passes it, with the cell, to the callback.
 */
#include "GalleryCell.h"

#include <QPainter>

GalleryCell::GalleryCell(const QSize &size, Painter painter, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_painter(std::move(painter))
{
    setFixedSize(size);
}

void GalleryCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_painter(painter, this);
}
