// Tabs, tab widgets and scroll bars of OstrelStyle, drawn from their own image sets.
#include "OstrelStyle.h"

#include <QPainter>
#include <QStyleOption>
#include <QTabBar>

namespace {

// Rounded shapes select the TabsSmall set, and triangular shapes select TabsLarge.
bool isRoundedShape(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedNorth || shape == QTabBar::RoundedSouth
        || shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast;
}

// True for horizontal tab bars; tabCaps needs it because such bars mirror their tab order in
// right-to-left layouts.
bool isNorthOrSouth(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedNorth || shape == QTabBar::RoundedSouth
        || shape == QTabBar::TriangularNorth || shape == QTabBar::TriangularSouth;
}

// West and East bars are vertical, and drawTabLabel rotates their labels: by -90 degrees for West
// and by 90 degrees for East.
bool isWest(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedWest || shape == QTabBar::TriangularWest;
}

bool isEast(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedEast || shape == QTabBar::TriangularEast;
}

// Tab sets have two state rows: row 0 for the selected tab and row 1 for every other tab.
int tabStateIndex(const QStyleOptionTab *tab)
{
    return (tab->state & QStyle::State_Selected) ? 0 : 1;
}

} // namespace

// A null option counts as not rounded, so it falls back to TabsLarge.
OstrelStyle::DrawnComponent OstrelStyle::tabSetFor(const QStyleOptionTab *tab) const
{
    return tab && isRoundedShape(tab->shape) ? TabsSmall : TabsLarge;
}

// Example: a stored 50 with an IT image 30 pixels tall gives 30, and a stored -5 gives 0.
int OstrelStyle::tabEncroachment(DrawnComponent set) const
{
    // Tabs cannot reach further into the pane than they are tall; an unbounded value from the
    // file would overflow the metrics below.
    return qBound(0, encroachment(set), imageAt(set, 0, IT).height());
}

// An option that is not a tab, or a tab option of version 0, is measured against TabsLarge. All
// sizes come from state row 0. Example for VSpace: an IT image 30 pixels tall with encroachment 4
// gives 30 - 2 - 4 = 24.
int OstrelStyle::tabMetric(PixelMetric metric, const QStyleOption *option) const
{
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    const DrawnComponent set = tab && tab->version > 0 ? tabSetFor(tab) : TabsLarge;
    switch (metric) {
    case PM_TabBarTabHSpace:
        return imageAt(set, 0, IR).width() + imageAt(set, 0, IL).width();
    case PM_TabBarTabVSpace:
        return imageAt(set, 0, IT).height() - 2 - tabEncroachment(set);
    case PM_TabBarBaseOverlap:
        return tabEncroachment(set);
    default:
        return 0;
    }
}

// Example: in left-to-right layout the Beginning tab gets IIL and IR, and the End tab gets IL and
// IIR. A right-to-left North bar swaps the two, so the End tab takes IIL and the Beginning tab
// takes IIR. A right-to-left West or East bar treats End as both first and last, so its End tab
// takes IIL and IIR together. OnlyOneTab always takes both outer caps.
void OstrelStyle::tabCaps(const QStyleOptionTab *tab, int *leftPiece, int *rightPiece) const
{
    const bool rightToLeft = tab->direction == Qt::RightToLeft;
    const bool only = tab->position == QStyleOptionTab::OnlyOneTab;
    const auto firstPosition = rightToLeft ? QStyleOptionTab::End : QStyleOptionTab::Beginning;
    const auto lastPosition = rightToLeft && isNorthOrSouth(tab->shape) ? QStyleOptionTab::Beginning
                                                                        : QStyleOptionTab::End;
    *leftPiece = (only || tab->position == firstPosition) ? IIL : IL;
    *rightPiece = (only || tab->position == lastPosition) ? IIR : IR;
}

// The incoming height is ignored; the tab is exactly as tall as its left cap. Example: caps 10 and
// 12 wide with an HSpace of 16 turn a 60-pixel label into a 98-pixel tab. HSpace adds IL and IR
// from row 0 whichever caps were chosen.
QSize OstrelStyle::tabSize(const QStyleOption *option, const QSize &size) const
{
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    if (!tab || tab->version < 1)
        return size;
    int leftPiece = IIL;
    int rightPiece = IIR;
    tabCaps(tab, &leftPiece, &rightPiece);
    const DrawnComponent set = tabSetFor(tab);
    const QImage &leftCap = imageAt(set, tabStateIndex(tab), leftPiece);
    const QImage &rightCap = imageAt(set, tabStateIndex(tab), rightPiece);
    return QSize(
        size.width() + leftCap.width() + rightCap.width() + tabMetric(PM_TabBarTabHSpace, option),
        leftCap.height());
}

// The frame's own shape picks the set. Height grows by the tab strip minus the part of it that
// overlaps the pane, plus the bottom edge. Example: IT 30, encroachment 4 and B 6 add 32 pixels.
QSize OstrelStyle::tabWidgetSize(const QStyleOption *option, const QSize &size) const
{
    const auto *frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame *>(option);
    if (!frame || frame->version < 1)
        return size;
    const DrawnComponent set = isRoundedShape(frame->shape) ? TabsSmall : TabsLarge;
    return QSize(size.width() + imageAt(set, 0, L).width() + imageAt(set, 0, R).width(),
        size.height() + imageAt(set, 0, IT).height() - tabEncroachment(set)
            + imageAt(set, 0, B).height());
}

// The caps are drawn unscaled at the tab's two ends, and the IT image is stretched across the gap
// between them to its own height.
void OstrelStyle::drawTabShape(const QStyleOption *option, QPainter *painter) const
{
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    if (!tab || tab->version < 1)
        return;
    int leftPiece = IIL;
    int rightPiece = IIR;
    tabCaps(tab, &leftPiece, &rightPiece);
    const DrawnComponent set = tabSetFor(tab);
    const int state = tabStateIndex(tab);
    const QImage &leftCap = imageAt(set, state, leftPiece);
    const QImage &rightCap = imageAt(set, state, rightPiece);
    const QImage &middle = imageAt(set, state, IT);
    const QRect r = tab->rect;

    painter->save();
    // The caps may reach beyond the tab's own rectangle.
    painter->setClipping(false);
    painter->drawImage(QPoint(r.left(), r.top()), leftCap);
    painter->drawImage(QPoint(r.right() + 1 - rightCap.width(), r.top()), rightCap);
    const int width = r.right() - r.left() + 1;
    // When the caps already cover the width, the middle is skipped, which avoids a rectangle of
    // zero or negative width.
    if (width > leftCap.width() + rightCap.width())
        painter->drawImage(QRect(r.left() + leftCap.width(), 0,
                               width - leftCap.width() - rightCap.width(), middle.height()),
            middle);
    painter->restore();
}

// The label is drawn from a copy of the option, which is a value that later calls can take by
// address.
void OstrelStyle::drawTabLabel(
    const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *source = qstyleoption_cast<const QStyleOptionTab *>(option);
    if (!source || source->version < 1)
        return;
    QStyleOptionTab tab = *source;
    QRect textRect = tab.rect;
    const bool rotated = isWest(tab.shape) || isEast(tab.shape);
    // The translate and rotate pair moves the origin to the corner the text starts from, and
    // textRect swaps width and height to match the rotated axes.
    if (rotated) {
        painter->save();
        if (isEast(tab.shape)) {
            painter->translate(tab.rect.width(), tab.rect.top());
            painter->rotate(90);
        } else {
            painter->translate(0, tab.rect.top() + tab.rect.height());
            painter->rotate(-90);
        }
        textRect = QRect(0, 0, tab.rect.height(), tab.rect.width());
    }
    // The shift metrics move the selected or pressed label; they are applied after the rotation,
    // in the rotated coordinates.
    textRect.translate(pixelMetric(PM_TabBarTabShiftHorizontal, &tab, widget),
        pixelMetric(PM_TabBarTabShiftVertical, &tab, widget));

    int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (!styleHint(SH_UnderlineShortcut, &tab, widget))
        flags |= Qt::TextHideMnemonic;

    const bool enabled = tab.state & State_Enabled;
    // The icon sits 6 pixels in from the left, centred vertically, and the text then starts 4
    // pixels after it.
    if (!tab.icon.isNull()) {
        QSize iconSize = tab.iconSize;
        // An invalid icon size falls back to a square of PM_SmallIconSize.
        if (!iconSize.isValid()) {
            const int extent = pixelMetric(PM_SmallIconSize, &tab, widget);
            iconSize = QSize(extent, extent);
        }
        const QPixmap pixmap
            = tab.icon.pixmap(iconSize, enabled ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
        painter->drawPixmap(textRect.left() + 6,
            (textRect.top() + textRect.bottom()) / 2 - iconSize.height() / 2, iconSize.width(),
            iconSize.height(), pixmap);
        textRect.setLeft(textRect.left() + iconSize.width() + 4);
    }

    if (tab.state & State_Selected) {
        drawItemTextShadow(
            painter, textRect, flags, tab.palette, enabled, tab.text, QPalette::Dark);
        drawItemText(
            painter, textRect, flags, tab.palette, enabled, tab.text, QPalette::HighlightedText);
    } else {
        drawItemText(
            painter, textRect, flags, tab.palette, enabled, tab.text, QPalette::WindowText);
    }
    // The restore happens before the focus frame, so the frame uses the tab's unrotated rectangle.
    if (rotated)
        painter->restore();

    if (tab.state & State_HasFocus) {
        const int frame = pixelMetric(PM_DefaultFrameWidth, &tab, widget);
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(tab);
        // The focus frame is inset by the frame width plus 2 pixels at the sides and plus 1 pixel
        // at the top and bottom.
        focus.rect = tab.rect.adjusted(frame + 2, frame + 1, -(frame + 2), -(frame + 1));
        drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }
}

// Positions along the bar are computed as inclusive from..to spans, then turned into a
// full-thickness rectangle and mirrored by visualRect for right-to-left layouts. Example: len 200
// with track caps a = b = 4 gives maxlen 200 - 32 - 8 = 160.
QRect OstrelStyle::scrollBarRect(
    const QStyleOptionSlider *option, SubControl subControl, const QWidget *widget) const
{
    const bool vertical = option->orientation == Qt::Vertical;
    const int set = vertical ? 1 : 0;
    const int a = vertical ? imageAt(ScrollBar, set, TrackCap1).height()
                           : imageAt(ScrollBar, set, TrackCap1).width();
    const int b = vertical ? imageAt(ScrollBar, set, TrackCap2).height()
                           : imageAt(ScrollBar, set, TrackCap2).width();
    const int extent = pixelMetric(PM_ScrollBarExtent, option, widget);
    const int sliderMin = pixelMetric(PM_ScrollBarSliderMin, option, widget);
    const int len = vertical ? option->rect.height() : option->rect.width();
    const int maxlen = len - 32 - a - b;

    int sliderLen = maxlen;
    // Example: a range of 0 to 99 with pageStep 10 gives 10 × 160 / 109 = 14; with a slider
    // minimum of 20 the length becomes 20. When maximum equals minimum, the slider fills maxlen.
    if (option->maximum != option->minimum) {
        // Unsigned 32-bit arithmetic; an empty denominator falls back to the minimum length.
        const quint32 range = quint32(option->maximum) - quint32(option->minimum);
        const quint32 denominator = range + quint32(option->pageStep);
        const quint32 product = quint32(option->pageStep) * quint32(maxlen);
        sliderLen = denominator == 0 ? sliderMin : int(product / denominator);
        if (sliderLen < sliderMin || range > 0x3FFFFFFFu)
            sliderLen = sliderMin;
        sliderLen = qMin(sliderLen, maxlen);
    }
    // The slider travels over maxlen - sliderLen pixels, and its first pixel is offset by the
    // first track cap plus 17.
    const int pos = sliderPositionFromValue(option->minimum, option->maximum,
        option->sliderPosition, maxlen - sliderLen, option->upsideDown);
    const int start = pos + a + 17;

    int from = 0;
    int to = -1;
    switch (subControl) {
    case SC_ScrollBarSubLine:
        from = 0;
        to = extent - 1;
        break;
    case SC_ScrollBarAddLine:
        from = len - 16;
        to = len - 17 + extent;
        break;
    case SC_ScrollBarSubPage:
        from = extent;
        to = start - 1;
        break;
    case SC_ScrollBarAddPage:
        from = start + sliderLen;
        to = extent + maxlen - 1;
        break;
    case SC_ScrollBarSlider:
        from = start;
        to = start + sliderLen - 1;
        break;
    case SC_ScrollBarGroove:
        from = extent;
        to = len - 1 + extent;
        break;
    // Sub-controls that are not handled above get an empty rectangle.
    default:
        return QRect();
    }
    const QRect bar = option->rect;
    const QRect rect = vertical ? QRect(bar.left(), bar.top() + from, bar.width(), to - from + 1)
                                : QRect(bar.left() + from, bar.top(), to - from + 1, bar.height());
    return visualRect(option->direction, bar, rect);
}

// The button image is stretched over the option's rectangle and the icon is centred in it.
// Example: a rectangle from 0 to 15 with an 8-pixel icon puts the icon at 7 - 3 = 4, covering 4 to
// 11. The track cap and end are then drawn outside the rectangle.
void OstrelStyle::drawScrollBarLine(
    ControlElement element, const QStyleOption *option, QPainter *painter) const
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!slider)
        return;
    const bool vertical = slider->orientation == Qt::Vertical;
    const int set = vertical ? 1 : 0;
    const bool addLine = element == CE_ScrollBarAddLine;
    const QImage &button = imageAt(ScrollBar, set, addLine ? Button1 : Button2);
    const QImage &icon = imageAt(ScrollBar, set, addLine ? ButtonIcon2 : ButtonIcon1);
    const QImage &cap = imageAt(ScrollBar, set, addLine ? TrackCap2 : TrackCap1);
    const QImage &end = imageAt(ScrollBar, set, addLine ? TrackEnd2 : TrackEnd1);
    const QRect r = slider->rect;
    const int l = r.left();
    const int t = r.top();
    const int rt = r.right();
    const int bt = r.bottom();

    painter->save();
    painter->drawImage(r, button);
    painter->drawImage(
        QPoint((l + rt) / 2 - (icon.width() - 1) / 2, (t + bt) / 2 - (icon.height() - 1) / 2),
        icon);
    // For the add line, the cap and end stack before the rectangle. Example: a vertical add line
    // with its top at 184, a cap of 4 and an end of 3 puts the cap at 180 to 183 and the end at
    // 177 to 179. For the sub line they follow the rectangle's far edge instead.
    if (addLine) {
        if (vertical) {
            painter->drawImage(QRect(l, t - cap.height(), r.width(), cap.height()), cap);
            painter->drawImage(
                QRect(l, t - cap.height() - end.height(), r.width(), end.height()), end);
        } else {
            painter->drawImage(QRect(l - cap.width(), t, cap.width(), r.height()), cap);
            painter->drawImage(
                QRect(l - cap.width() - end.width(), t, end.width(), r.height()), end);
        }
    } else {
        if (vertical) {
            painter->drawImage(QRect(l, bt + 1, r.width(), cap.height()), cap);
            painter->drawImage(QRect(l, bt + 1 + cap.height(), r.width(), end.height()), end);
        } else {
            painter->drawImage(QRect(rt + 1, t, cap.width(), r.height()), cap);
            painter->drawImage(QRect(rt + 1 + cap.width(), t, end.width(), r.height()), end);
        }
    }
    painter->restore();
}

// A thumb image narrower than the bar is centred across it with a further 1-pixel offset; the caps
// go at the two ends and the thumb is stretched between them along the bar.
void OstrelStyle::drawScrollBarSlider(const QStyleOption *option, QPainter *painter) const
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!slider)
        return;
    const bool vertical = slider->orientation == Qt::Vertical;
    const int set = vertical ? 1 : 0;
    const QImage &cap1 = imageAt(ScrollBar, set, ThumbCap1);
    const QImage &cap2 = imageAt(ScrollBar, set, ThumbCap2);
    const QImage &thumb = imageAt(ScrollBar, set, Thumb);
    int left = slider->rect.left();
    int top = slider->rect.top();
    int right = slider->rect.right();
    int bottom = slider->rect.bottom();

    painter->save();
    if (!vertical) {
        const int height = bottom - top + 1;
        // Example: a 16-pixel bar with a 10-pixel thumb moves top down by 3 + 1 = 4.
        if (height > thumb.height()) {
            top = top + (height - thumb.height()) / 2 + 1;
            bottom = top + thumb.height() - 1;
        }
        painter->drawImage(QPoint(left, top), cap1);
        painter->drawImage(QPoint(right - 1 - cap2.width(), top), cap2);
        painter->drawImage(QRect(left + cap1.width(), top,
                               (right - left + 1) - cap1.width() - cap2.width(), bottom - top + 1),
            thumb);
    } else {
        const int width = right - left + 1;
        if (width > thumb.width()) {
            left = left + (width - thumb.width()) / 2 + 1;
            right = left + thumb.width() - 1;
        }
        painter->drawImage(QPoint(left, top), cap1);
        painter->drawImage(QPoint(left, bottom - 1 - cap2.height()), cap2);
        painter->drawImage(QRect(left, top + cap1.height(), right - left + 1,
                               (bottom - top) - cap1.height() - cap2.height()),
            thumb);
    }
    painter->restore();
}
