#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>

class QLabel;
class QWidget;

// Keeps every title of the side panel's page list whole in the room the panel has. The window is
// of a fixed size in pixels, while the size and metrics of the titles' font come from the desktop
// (its fonts and the resolution it reports): when the titles, wrapped at the list's width, need
// more height than the panel gives, they are set smaller until they fit, and back up to their
// own size when there is room again.
class PageListFitter : public QObject
{
    Q_OBJECT
public:
    // `list` holds the titles; `room` is the panel whose layout gives the list its place.
    PageListFitter(QWidget *list, QWidget *room, QObject *parent = nullptr);

    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The height the list's shown parts take, stacked at the list's width, with the titles'
    // fonts scaled by `factor`.
    int neededHeight(double factor) const;
    QRect roomRect() const;
    int roomHeight() const;
    void scaleTitles(double factor);
    static QFont ownFont(QLabel *title);
    static QFont scaled(QFont font, double factor);

    QPointer<QWidget> _list;
    QPointer<QWidget> _room;
    bool _fitting = false;
};
