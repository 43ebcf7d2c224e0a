#include "PageListFitter.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QVariant>
#include <QWidget>

namespace {
// The font a title had before it was first fitted.
const char *const OWN_FONT_PROPERTY = "pageListOwnFont";
// Smaller than this a title is no longer read comfortably; below it the list is left as it is.
const double SMALLEST_FACTOR = 0.6;
const double FACTOR_STEP = 0.05;
} // namespace

PageListFitter::PageListFitter(QWidget *list, QWidget *room, QObject *parent)
    : QObject(parent)
    , _list(list)
    , _room(room)
{
    if (_list)
        _list->installEventFilter(this);
    if (_room)
        _room->installEventFilter(this);
}

bool PageListFitter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::Resize:
    case QEvent::Show:
        if (!_fitting)
            fit();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void PageListFitter::fit()
{
    if (!_list || !_room || !_room->layout())
        return;
    _fitting = true;
    const int room = roomHeight();
    double factor = 1.0;
    while (neededHeight(factor) > room && factor - FACTOR_STEP >= SMALLEST_FACTOR - 1e-9)
        factor -= FACTOR_STEP;
    // Measured without touching the titles: a font set anew asks for another layout pass, which
    // would fit the list again.
    scaleTitles(factor);
    _fitting = false;
}

QRect PageListFitter::roomRect() const
{
    // From the panel itself, not from its layout's last geometry: a layout forgets that whenever
    // it is invalidated (as a title set in another font does), and a list fitted into no room
    // at all would be fitted back and forth for as long as the page shows.
    return _room->contentsRect().marginsRemoved(_room->layout()->contentsMargins());
}

int PageListFitter::roomHeight() const
{
    const QRect inside = roomRect();
    return inside.isValid() ? inside.height() : 0;
}

QFont PageListFitter::ownFont(QLabel *title)
{
    title->ensurePolished();
    QVariant own = title->property(OWN_FONT_PROPERTY);
    if (!own.isValid()) {
        own = title->font();
        title->setProperty(OWN_FONT_PROPERTY, own);
    }
    return own.value<QFont>();
}

QFont PageListFitter::scaled(QFont font, double factor)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    return font;
}

int PageListFitter::neededHeight(double factor) const
{
    const int width = roomRect().width();
    int needed = 0;
    // The list is nested containers of stacked titles and markers, without spacing: its leaves
    // stand one under the other.
    for (QWidget *part : _list->findChildren<QWidget *>()) {
        if (part->layout() || !part->isVisibleTo(_list))
            continue;
        auto *title = qobject_cast<QLabel *>(part);
        if (!title) {
            needed += part->minimumSizeHint().expandedTo(part->minimumSize()).height();
            continue;
        }
        // As the label lays out plain text: wrapped at its width less its margins and indent.
        const QMargins margins = title->contentsMargins();
        const int inner = width - margins.left() - margins.right() - 2 * title->margin()
            - qMax(0, title->indent());
        const QFontMetrics metrics(scaled(ownFont(title), factor));
        const int flags = Qt::TextWordWrap | int(title->alignment());
        needed += metrics.boundingRect(0, 0, qMax(1, inner), 100000, flags, title->text()).height()
            + margins.top() + margins.bottom() + 2 * title->margin();
    }
    return needed;
}

void PageListFitter::scaleTitles(double factor)
{
    for (QLabel *title : _list->findChildren<QLabel *>()) {
        const QFont font = scaled(ownFont(title), factor);
        if (font != title->font())
            title->setFont(font);
    }
}
