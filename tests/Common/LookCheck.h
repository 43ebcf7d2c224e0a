#pragma once

// Reads a window as a user would: does each text fit the widget that shows it, and does it stand
// out from what is painted behind it? Failures name the widget. Windows are read at the
// resolution the desktop gives, as the programs scale them for it.

#include "DesktopScaling.h"
#include "TestDesktop.h"
#include "TestHome.h"
#include "WindowPlacement.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPair>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>
#include <QWindow>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace LookCheck {

// WCAG's ratio for normal text.
constexpr double kMinimumContrast = 4.5;
// Between a check box's or radio button's mark and its text.
constexpr int kMinimumGap = 4;

inline double relativeLuminance(const QColor &colour)
{
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF())
        + 0.0722 * channel(rgb.blueF());
}

inline double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The picture's pixels under an area in the window's coordinates: a window scaled for a desktop
// of more than 96 dpi is grabbed in the screen's pixels.
inline QRect inPicture(const QImage &picture, const QRect &area)
{
    const qreal ratio = picture.devicePixelRatio();
    const QRect pixels
        = QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio)
              .toAlignedRect();
    return pixels.intersected(picture.rect());
}

// The colour that covers most of the area in the picture: what the text stands on. Colours are
// counted in coarse steps, so that a gradient counts as the one surface it is.
inline QColor dominantColour(const QImage &picture, const QRect &area)
{
    const QRect inside = inPicture(picture, area);
    struct Bucket
    {
        int count = 0;
        qint64 red = 0, green = 0, blue = 0;
    };
    QHash<int, Bucket> buckets;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            Bucket &bucket = buckets[(qRed(pixel) >> 4) << 8 | (qGreen(pixel) >> 4) << 4
                | (qBlue(pixel) >> 4)];
            ++bucket.count;
            bucket.red += qRed(pixel);
            bucket.green += qGreen(pixel);
            bucket.blue += qBlue(pixel);
        }
    const Bucket *best = nullptr;
    for (auto it = buckets.cbegin(); it != buckets.cend(); ++it) {
        if (!best || it.value().count > best->count)
            best = &it.value();
    }
    if (!best)
        return QColor();
    return QColor(int(best->red / best->count), int(best->green / best->count),
        int(best->blue / best->count));
}

// The ink the text is painted in: of the area's pixels, the one that stands out most from the
// background. For widgets whose style picks the text colour itself.
inline QColor paintedInk(const QImage &picture, const QRect &area, const QColor &background)
{
    const QRect inside = inPicture(picture, area);
    QColor ink = background;
    double best = 1.0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel(picture.pixel(x, y));
            const double ratio = contrastRatio(pixel, background);
            if (ratio > best) {
                best = ratio;
                ink = pixel;
            }
        }
    return ink;
}

// Whether the widget and every ancestor up to its window are shown, and it has an area.
inline bool seen(const QWidget *widget)
{
    return widget->isVisible() && widget->width() > 0 && widget->height() > 0;
}

inline QString describe(const QWidget *widget, const QString &text)
{
    QString shown = text.simplified();
    if (shown.size() > 40)
        shown = shown.left(37) + QStringLiteral("...");
    return QStringLiteral("%1 \"%2\" (%3 in %4) \"%5\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
            widget->parentWidget() ? widget->parentWidget()->objectName() : QString(),
            widget->window()->objectName(), shown);
}

// The size a label's text needs when laid out at the width it has.
inline QSize labelTextSize(const QLabel *label, int width)
{
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(text);
        if (label->wordWrap()) {
            document.setTextWidth(width);
            return QSize(qCeil(document.idealWidth()), qCeil(document.size().height()));
        }
        return QSize(qCeil(document.idealWidth()), qCeil(document.size().height()));
    }
    const QFontMetrics metrics(label->font());
    if (label->wordWrap())
        return metrics
            .boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::AlignLeft, text)
            .size();
    return metrics.size(Qt::TextShowMnemonic, text);
}

inline QRect labelTextArea(const QLabel *label)
{
    const int margin = label->margin();
    QRect area = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        if (label->alignment() & Qt::AlignLeft)
            area.setLeft(area.left() + indent);
        if (label->alignment() & Qt::AlignRight)
            area.setRight(area.right() - indent);
        if (label->alignment() & Qt::AlignTop)
            area.setTop(area.top() + indent);
        if (label->alignment() & Qt::AlignBottom)
            area.setBottom(area.bottom() - indent);
    }
    return area;
}

// What of the widget its window can show: its rectangle (in its own coordinates) as far as every
// parent up to the window leaves it room. `cutBy`, when given, is the parent that cuts it last.
inline QRect shownArea(const QWidget *widget, const QWidget **cutBy = nullptr)
{
    QRect shown = widget->rect();
    if (cutBy)
        *cutBy = nullptr;
    if (widget->isWindow())
        return shown;
    // The widget's origin in the coordinates of the parent looked at.
    QPoint offset;
    const QWidget *child = widget;
    for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        offset += child->pos();
        const QRect left = shown.intersected(QRect(-offset, parent->size()));
        if (cutBy && left != shown)
            *cutBy = parent;
        shown = left;
        if (parent->isWindow())
            break;
        child = parent;
    }
    return shown;
}

// Where a text of the size needed stands in the area it is given, aligned as the widget aligns it.
inline QRect placedText(
    const QWidget *widget, const QSize &needed, const QRect &area, Qt::Alignment alignment)
{
    return QStyle::alignedRect(
        widget->layoutDirection(), alignment, needed.boundedTo(area.size()), area);
}

// One window's faults; a window's picture is taken once, the way it is on screen.
class Reader
{
public:
    QStringList faults;

    // Reads the window, or only `part` of it and what that holds.
    void read(QWidget *window, QWidget *part = nullptr)
    {
        _picture = window->grab().toImage();
        _window = window;
        if (auto *menu = qobject_cast<QMenu *>(window)) {
            readMenu(menu);
            return;
        }
        QWidget *root = part ? part : window;
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        widgets.prepend(root);
        QList<QPair<QWidget *, QRect>> faces;
        for (QWidget *widget : widgets) {
            if (!seen(widget) || !coversItsPlace(widget))
                continue;
            const QRect face = faceOf(widget);
            if (!face.isEmpty())
                faces.append({widget, face});
            if (auto *frame = qobject_cast<QFrame *>(widget))
                readFrame(frame);
            if (auto *label = qobject_cast<QLabel *>(widget))
                readLabel(label);
            else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                readButton(button);
            else if (auto *combo = qobject_cast<QComboBox *>(widget))
                readCombo(combo);
            else if (auto *group = qobject_cast<QGroupBox *>(widget))
                readGroup(group);
            else if (auto *header = qobject_cast<QHeaderView *>(widget))
                readHeader(header);
            else if (auto *list = qobject_cast<QAbstractItemView *>(widget))
                readList(list);
        }
        checkOverlaps(faces);
    }

private:
    // A widget outside the window's picture (scrolled away, behind a stack page) is not read.
    bool coversItsPlace(QWidget *widget) const
    {
        const QRect place(widget->mapTo(_window, QPoint(0, 0)), widget->size());
        return _window->rect().intersects(place);
    }

    QRect inWindow(QWidget *widget, const QRect &rect) const
    {
        return QRect(widget->mapTo(_window, rect.topLeft()), rect.size());
    }

    void fault(const QWidget *widget, const QString &text, const QString &what)
    {
        faults << describe(widget, text) + QStringLiteral(": ") + what;
    }

    // What a control shows of itself, in the window, as far as its parents let it be seen: a
    // label's text, a check box's or radio button's mark and text, the whole of other controls.
    // Empty for what shows no text and takes no input.
    QRect faceOf(QWidget *widget) const
    {
        QRect face;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->text().trimmed().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull())
                return QRect();
            const QRect area = labelTextArea(label);
            face = placedText(label, labelTextSize(label, area.width()), area, label->alignment());
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            // A button made of a label and a mark of its own shows itself through them.
            if (button->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
                return QRect();
            const bool check = qobject_cast<QCheckBox *>(button);
            if (check || qobject_cast<QRadioButton *>(button)) {
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = button->text();
                option.icon = button->icon();
                option.iconSize = button->iconSize();
                face = button->style()->subElementRect(
                    check ? QStyle::SE_CheckBoxClickRect : QStyle::SE_RadioButtonClickRect, &option,
                    button);
            } else {
                face = button->rect();
            }
        } else if (qobject_cast<QComboBox *>(widget) || qobject_cast<QLineEdit *>(widget)
            || qobject_cast<QAbstractSpinBox *>(widget)) {
            face = widget->rect();
        } else {
            return QRect();
        }
        return inWindow(widget, face.intersected(shownArea(widget)));
    }

    // No control shows over another: a box over a check box's mark, a label over a combo box's
    // arrow. A control over one inside it (a spin box's editor) is one control.
    void checkOverlaps(const QList<QPair<QWidget *, QRect>> &faces)
    {
        for (int i = 0; i < faces.size(); ++i)
            for (int j = i + 1; j < faces.size(); ++j) {
                QWidget *first = faces.at(i).first;
                QWidget *second = faces.at(j).first;
                if (first->isAncestorOf(second) || second->isAncestorOf(first))
                    continue;
                const QRect common = faces.at(i).second.intersected(faces.at(j).second);
                if (common.isEmpty())
                    continue;
                fault(first, shownText(first),
                    QStringLiteral("overlaps %1 by %2x%3")
                        .arg(describe(second, shownText(second)))
                        .arg(common.width())
                        .arg(common.height()));
            }
    }

    static QString shownText(const QWidget *widget)
    {
        if (auto *label = qobject_cast<const QLabel *>(widget))
            return label->text();
        if (auto *button = qobject_cast<const QAbstractButton *>(widget))
            return button->text();
        if (auto *combo = qobject_cast<const QComboBox *>(widget))
            return combo->currentText();
        if (auto *edit = qobject_cast<const QLineEdit *>(widget))
            return edit->text();
        return QString();
    }

    // A framed widget's children keep inside its frame: one that reaches over it cuts the frame.
    void readFrame(QFrame *frame)
    {
        if (frame->frameWidth() <= 0 || qobject_cast<QLabel *>(frame))
            return;
        const QRect inside = frame->contentsRect();
        for (QWidget *child :
            frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isWindow() || !child->isVisible() || inside.contains(child->geometry()))
                continue;
            fault(frame, QString(),
                QStringLiteral("frame cut by %1 at %2,%3 %4x%5")
                    .arg(describe(child, shownText(child)))
                    .arg(child->geometry().x())
                    .arg(child->geometry().y())
                    .arg(child->geometry().width())
                    .arg(child->geometry().height()));
        }
    }

    // The area is in the coordinates of where (the widget itself unless given).
    // An invalid ink means: as painted.
    void checkContrast(QWidget *widget, const QString &text, QColor ink, const QRect &area,
        QWidget *where = nullptr)
    {
        // Disabled controls are exempt from the contrast rule, as in WCAG.
        if (!widget->isEnabled())
            return;
        const QRect place = inWindow(where ? where : widget, area);
        const QColor background = dominantColour(_picture, place);
        if (!background.isValid())
            return;
        if (text.trimmed().isEmpty())
            return;
        if (!ink.isValid())
            ink = paintedInk(_picture, place, background);
        const double ratio = contrastRatio(ink, background);
        if (ratio < kMinimumContrast)
            fault(widget, text,
                QStringLiteral("contrast %1:1, %2 on %3")
                    .arg(ratio, 0, 'f', 2)
                    .arg(ink.name(), background.name()));
    }

    // The text must fit the area the widget gives it, and where it stands in that area, the
    // widget's parents must leave it to be seen.
    void checkFits(QWidget *widget, const QString &text, const QSize &needed, const QRect &area,
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
    {
        // One pixel of rounding between the metrics and the layout is not a clipped text.
        if (needed.width() > area.width() + 1 || needed.height() > area.height() + 1) {
            fault(widget, text,
                QStringLiteral("needs %1x%2, has %3x%4")
                    .arg(needed.width())
                    .arg(needed.height())
                    .arg(area.width())
                    .arg(area.height()));
            return;
        }
        const QWidget *cutBy = nullptr;
        const QRect shown = shownArea(widget, &cutBy);
        const QRect placed = placedText(widget, needed, area, alignment);
        if (!shown.adjusted(-1, -1, 1, 1).contains(placed))
            fault(widget, text,
                QStringLiteral("cut by \"%1\": %2x%3 of its %4x%5 are seen")
                    .arg(cutBy ? cutBy->objectName() : QString())
                    .arg(placed.intersected(shown).width())
                    .arg(placed.intersected(shown).height())
                    .arg(placed.width())
                    .arg(placed.height()));
    }

    void readLabel(QLabel *label)
    {
        const QString text = label->text();
        if (text.trimmed().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull())
            return;
        const QRect area = labelTextArea(label);
        checkFits(label, text, labelTextSize(label, area.width()), area, label->alignment());
        checkContrast(label, text, label->palette().color(label->foregroundRole()), area);
    }

    void readButton(QAbstractButton *button)
    {
        const QString text = button->text();
        if (text.isEmpty())
            return;
        // A button that shows its text in a label of its own: the label is read as a label;
        // here only that the text keeps clear of the indicator.
        if (auto *label = button->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
            auto *indicator
                = button->findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
            if (label->isVisible() && indicator && indicator->isVisible()) {
                QStyleOptionButton option;
                option.initFrom(indicator);
                const bool check = qobject_cast<QCheckBox *>(indicator);
                const QRect mark = indicator->style()->subElementRect(
                    check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option,
                    indicator);
                const int markRight = indicator->mapTo(button, mark.topRight()).x();
                const int gap = label->geometry().left() + labelTextArea(label).left() - markRight;
                if (gap < kMinimumGap)
                    fault(button, text, QStringLiteral("text %1 px from its indicator").arg(gap));
            }
            return;
        }
        QStyle *style = button->style();
        const QFontMetrics metrics(button->font());
        QSize needed = metrics.size(Qt::TextShowMnemonic, text);
        QRect area;
        if (auto *push = qobject_cast<QPushButton *>(button)) {
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = text;
            option.icon = push->icon();
            option.iconSize = push->iconSize();
            if (push->isFlat())
                option.features |= QStyleOptionButton::Flat;
            area = style->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            if (!push->icon().isNull())
                needed.rwidth() += push->iconSize().width() + 4;
        } else if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button)) {
            const bool check = qobject_cast<QCheckBox *>(button);
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            option.icon = button->icon();
            option.iconSize = button->iconSize();
            area = style->subElementRect(
                check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option,
                button);
            if (!button->icon().isNull())
                needed.rwidth() += button->iconSize().width() + 4;
        } else {
            area = button->contentsRect();
        }
        checkFits(button, text, needed, area,
            qobject_cast<QPushButton *>(button) ? Qt::AlignCenter
                                                : Qt::AlignLeft | Qt::AlignVCenter);
        checkContrast(button, text, QColor(), area);
    }

    // A menu's entries are actions, not widgets: their ink is read from the picture, since the
    // style picks the role it paints them with.
    void readMenu(QMenu *menu)
    {
        const QFontMetrics metrics(menu->font());
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible() || action->text().isEmpty())
                continue;
            const QRect rect = menu->actionGeometry(action);
            const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
            const int needed = metrics.horizontalAdvance(QString(text).remove(QLatin1Char('&')));
            if (needed > rect.width())
                fault(menu, text,
                    QStringLiteral("entry needs %1 wide, has %2").arg(needed).arg(rect.width()));
            if (!action->isEnabled() || menu->activeAction() == action)
                continue;
            const QColor background = dominantColour(_picture, rect);
            const QColor ink = paintedInk(_picture, rect, background);
            const double ratio = contrastRatio(ink, background);
            if (ratio < kMinimumContrast)
                fault(menu, text,
                    QStringLiteral("contrast %1:1, %2 on %3")
                        .arg(ratio, 0, 'f', 2)
                        .arg(ink.name(), background.name()));
        }
    }

    // Each entry, once chosen, must read whole in the box.
    void readCombo(QComboBox *combo)
    {
        if (combo->isEditable() || combo->count() == 0)
            return;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.currentText = combo->currentText();
        option.iconSize = combo->iconSize();
        const QRect field = combo->style()->subControlRect(
            QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const QFontMetrics metrics(combo->font());
        for (int index = 0; index < combo->count(); ++index) {
            const QString text = combo->itemText(index);
            QSize needed = metrics.size(Qt::TextSingleLine, text);
            if (!combo->itemIcon(index).isNull())
                needed.rwidth() += combo->iconSize().width() + 4;
            checkFits(combo, text, needed, field);
        }
        checkContrast(combo, combo->currentText(), QColor(), field);
    }

    void readGroup(QGroupBox *group)
    {
        const QString title = group->title();
        if (title.isEmpty())
            return;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = title;
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        if (group->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        option.textAlignment = group->alignment();
        option.lineWidth = 1;
        const QRect label = group->style()->subControlRect(
            QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        const QSize needed = QFontMetrics(group->font()).size(Qt::TextShowMnemonic, title);
        checkFits(group, title, needed, label.intersected(group->rect()),
            group->alignment() | Qt::AlignVCenter);
        checkContrast(group, title, group->palette().color(QPalette::WindowText), label);
    }

    void readHeader(QHeaderView *header)
    {
        QAbstractItemModel *model = header->model();
        if (!model)
            return;
        const QFontMetrics metrics(header->font());
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString text
                = model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            const int position = header->sectionViewportPosition(section);
            const QRect rect = header->orientation() == Qt::Horizontal
                ? QRect(position, 0, header->sectionSize(section), header->height())
                : QRect(0, position, header->width(), header->sectionSize(section));
            const QRect visible = rect.intersected(header->viewport()->rect());
            if (visible.isEmpty())
                continue;
            const int margin
                = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            const QSize needed(metrics.horizontalAdvance(text) + 2 * margin, metrics.height());
            if (needed.width() > rect.width() + 1 || needed.height() > rect.height() + 1)
                fault(header, text,
                    QStringLiteral("section needs %1x%2, has %3x%4")
                        .arg(needed.width())
                        .arg(needed.height())
                        .arg(rect.width())
                        .arg(rect.height()));
            const QVariant ink
                = model->headerData(section, header->orientation(), Qt::ForegroundRole);
            const QColor colour
                = ink.canConvert<QBrush>() && ink.value<QBrush>().style() != Qt::NoBrush
                ? ink.value<QBrush>().color()
                : header->palette().color(QPalette::ButtonText);
            checkContrast(header, text, colour, visible, header->viewport());
        }
    }

    void readList(QAbstractItemView *list)
    {
        QAbstractItemModel *model = list->model();
        if (!model)
            return;
        QWidget *viewport = list->viewport();
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.font = list->font();
        option.fontMetrics = QFontMetrics(list->font());
        option.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(16, 16);
        option.showDecorationSelected = true;
        option.features = list->property("wordWrap").toBool() ? QStyleOptionViewItem::WrapText
                                                              : QStyleOptionViewItem::None;
        const QModelIndex root = list->rootIndex();
        const int rows = model->rowCount(root);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = model->index(row, 0, root);
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect rect = list->visualRect(index);
            if (text.isEmpty() || !rect.intersects(viewport->rect()))
                continue;
            QSize needed = list->itemDelegate(index)->sizeHint(option, index);
            // A combo box's popup sizes its entries as menu entries, with room for icons and
            // shortcuts it does not have: what must fit is the text, in the box's font.
            if (list->inherits("QComboBoxListView") && list->parentWidget()) {
                const auto *combo = qobject_cast<QComboBox *>(list->parentWidget()->parentWidget());
                const QFontMetrics metrics(combo ? combo->font() : list->font());
                needed = QSize(metrics.horizontalAdvance(text), metrics.height());
            }
            // What the viewport shows of the item is what the user reads.
            QRect shown = rect.intersected(viewport->rect());
            if (list->horizontalScrollBar()->isVisible())
                shown.setWidth(rect.width());
            if (list->verticalScrollBar()->isVisible())
                shown.setHeight(rect.height());
            if (needed.width() > shown.width() + 1 || needed.height() > shown.height() + 1)
                fault(list, text,
                    QStringLiteral("item needs %1x%2, shows %3x%4")
                        .arg(needed.width())
                        .arg(needed.height())
                        .arg(shown.width())
                        .arg(shown.height()));
            const QVariant ink = index.data(Qt::ForegroundRole);
            const bool selected
                = list->selectionModel() && list->selectionModel()->isSelected(index);
            QColor colour = selected ? list->palette().color(QPalette::HighlightedText)
                                     : list->palette().color(QPalette::Text);
            if (!selected && ink.canConvert<QBrush>() && ink.value<QBrush>().style() != Qt::NoBrush)
                colour = ink.value<QBrush>().color();
            checkContrast(list, text, colour, shown, viewport);
        }
    }

    QImage _picture;
    QWidget *_window = nullptr;
};

// All faults of the windows given, one line each.
inline QStringList read(const QList<QWidget *> &windows)
{
    Reader reader;
    for (QWidget *window : windows) {
        if (window && seen(window))
            reader.read(window);
    }
    return reader.faults;
}

// The faults of one part of a window: what the part and the widgets in it show.
inline QStringList readWithin(QWidget *window, QWidget *part)
{
    Reader reader;
    if (window && part && seen(window))
        reader.read(window, part);
    return reader.faults;
}

// Every fault on a line of its own (a long list would be cut short in a failure message); true
// when there is none.
inline bool report(const QStringList &faults)
{
    for (const QString &fault : faults)
        qWarning("%s", qPrintable(fault));
    return faults.isEmpty();
}

// Saves what was read, to look at, when TINTORO_PAGE_GRABS names a folder.
inline void keepPicture(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("TINTORO_PAGE_GRABS");
    if (folder.isEmpty() || !window)
        return;
    QDir().mkpath(folder);
    // On X, what the server shows of the window itself; offscreen, what the window paints.
    QPixmap picture;
    QWindow *handle = window->windowHandle();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && handle && handle->isExposed())
        picture = handle->screen()->grabWindow(window->winId());
    if (picture.isNull())
        picture = window->grab();
    picture.save(QDir(folder).filePath(QStringLiteral("look-") + name + QStringLiteral(".png")));
}

// The resolution this process lays its texts out for, as the desktop gave it; without a setting
// of the desktop's, the fonts' own times the factor the windows are scaled by. On a screen too
// small for it, the windows are scaled less.
inline int desktopDpi()
{
    const int asked = DesktopScaling::desktopResolution();
    if (asked > 0)
        return asked;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio());
}

// Fonts and scaling take the desktop's resolution once, when a program starts: a row read at
// another resolution than this process's runs in a test process of its own, started at that
// resolution on the same display. Whether that process read the row without a fault.
inline bool readInOwnProcess(int dpi)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_FONT_DPI"), QString::number(dpi));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        {QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char(':')
            + QString::fromLatin1(QTest::currentDataTag())});
    return child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit
        && child.exitCode() == 0;
}

} // namespace LookCheck

// The row is read here when this process lays its texts out at the row's resolution, else in a
// process of its own.
#define READ_AT_DPI(dpi)                                                                           \
    if ((dpi) != LookCheck::desktopDpi()) {                                                        \
        QVERIFY2(LookCheck::readInOwnProcess(dpi),                                                 \
            qPrintable(QStringLiteral("at %1 dpi, the faults above").arg(dpi)));                   \
        return;                                                                                    \
    }

// A widget test whose windows are scaled for the desktop's resolution, as the programs' are;
// largestWindow: that of the program whose windows it reads.
#define TINTORO_LOOK_TEST_MAIN(TestObject, largestWindow)                                          \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        TestHome home;                                                                             \
        TestDesktop::setDisplayResolutionAsAsked();                                                \
        DesktopScaling::followDesktop(largestWindow);                                              \
        QApplication app(argc, argv);                                                              \
        DesktopScaling::applicationMade();                                                         \
        WindowPlacement::install();                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
