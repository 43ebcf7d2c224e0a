#pragma once

#include <QScrollArea>

// Holds a part of the main window whose pages are laid out for the window's own height. On a
// screen too low for that window, the window is made lower and the page keeps the height it was
// laid out for: it scrolls instead of being squeezed, so that its texts stay whole. With room,
// the page fills the view as if nothing held it.
class PageScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit PageScrollArea(QWidget *parent = nullptr);

    void setPage(QWidget *page);
    // How many pixels lower the view is than the page is laid out for; 0 where the window has
    // its own height.
    void setShortfall(int pixels);
    int shortfall() const { return _shortfall; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOutPage();

    int _shortfall = 0;
};
