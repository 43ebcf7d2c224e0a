#include "PageScrollArea.h"

#include <QScrollBar>

PageScrollArea::PageScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Painted as the page was before it was held: by what lies behind.
    viewport()->setAutoFillBackground(false);
}

void PageScrollArea::setPage(QWidget *page)
{
    const bool filled = page->autoFillBackground();
    setSizePolicy(page->sizePolicy());
    setWidget(page);
    page->setAutoFillBackground(filled);
    layOutPage();
}

void PageScrollArea::setShortfall(int pixels)
{
    _shortfall = qMax(0, pixels);
    layOutPage();
}

void PageScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    layOutPage();
}

void PageScrollArea::layOutPage()
{
    QWidget *page = widget();
    if (!page)
        return;
    // The width the view has beside its scroll bar, the height the page is laid out for.
    const int barWidth = _shortfall > 0 ? verticalScrollBar()->sizeHint().width() : 0;
    page->resize(qMax(0, width() - barWidth), height() + _shortfall);
}
