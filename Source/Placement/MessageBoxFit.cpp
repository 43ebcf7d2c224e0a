#include "MessageBoxFit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QVariant>

const QString MessageBoxFit::TEXT_AREA = QStringLiteral("boxTextArea");

namespace {

const QChar ZERO_WIDTH_SPACE(0x200B);
// Kept on the text area from the box as it laid itself out: the width its text had then, and
// the size of the rest of the box.
const char NATURAL_TEXT_WIDTH[] = "tintoroNaturalTextWidth";
const char BESIDE_TEXT[] = "tintoroBesideText";

bool isPlain(const QLabel *label)
{
    const Qt::TextFormat format = label->textFormat();
    return format == Qt::PlainText
        || (format == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}

// Rich text keeps its markup whole: only words of a plain text are broken.
void breakWideWords(QMessageBox *box, const QSize &room)
{
    const int overflow = qMax(0, box->width() - room.width());
    for (const char *name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        auto *label = box->findChild<QLabel *>(QLatin1String(name));
        if (!label || !isPlain(label))
            continue;
        const int widest = qMax(1, label->contentsRect().width() - overflow);
        const QString text = label->text();
        const QString broken
            = MessageBoxFit::breakWordsWiderThan(text, label->fontMetrics(), widest);
        if (broken == text)
            continue;
        // Through the box, which sizes itself anew for the text.
        if (label->objectName() == QLatin1String("qt_msgbox_label"))
            box->setText(broken);
        else
            box->setInformativeText(broken);
    }
}

} // namespace

void MessageBoxFit::fit(QMessageBox *box, const QSize &room)
{
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label || !box->layout() || room.isEmpty())
        return;
    auto *area = box->findChild<QScrollArea *>(TEXT_AREA, Qt::FindDirectChildrenOnly);
    // The box laid itself out anew since (an icon or a text set), its text back in its place.
    if (area && label->parentWidget() != area->viewport()) {
        delete area;
        area = nullptr;
    }
    box->layout()->activate();
    breakWideWords(box, room);
    if (!area) {
        if (box->width() <= room.width() && box->height() <= room.height())
            return;
        box->layout()->activate();
        area = new QScrollArea(box);
        area->setObjectName(TEXT_AREA);
        area->setProperty(NATURAL_TEXT_WIDTH, label->width());
        area->setProperty(BESIDE_TEXT, box->size() - label->size());
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        delete box->layout()->replaceWidget(label, area);
        area->setWidget(label);
        // The box's own background behind the text, as before.
        area->viewport()->setAutoFillBackground(false);
        label->setAutoFillBackground(false);
        area->show();
    }
    // Whatever the box decided for its text: it wraps in the area's width.
    label->setWordWrap(true);
    const QSize beside = area->property(BESIDE_TEXT).toSize();
    const int bar = area->verticalScrollBar()->sizeHint().width();
    const int width = qMax(
        1, qMin(area->property(NATURAL_TEXT_WIDTH).toInt(), room.width() - beside.width() - bar));
    const int textHeight = label->heightForWidth(width);
    // On a screen with room for hardly anything, a few lines still show.
    const int fewLines = 3 * label->fontMetrics().lineSpacing();
    const int height = qMin(textHeight, qMax(room.height() - beside.height(), fewLines));
    area->setFixedSize(width + bar, height);
    box->setFixedSize(QSize(beside.width() + width + bar, beside.height() + height)
                          .expandedTo(box->layout()->totalMinimumSize()));
}

QString MessageBoxFit::breakWordsWiderThan(
    const QString &text, const QFontMetrics &metrics, int widest)
{
    QString broken;
    broken.reserve(text.size());
    int start = 0;
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text.at(i).isSpace() && text.at(i) != ZERO_WIDTH_SPACE)
            continue;
        const QString word = text.mid(start, i - start);
        if (metrics.horizontalAdvance(word) <= widest) {
            broken += word;
        } else {
            QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
            int from = 0;
            for (int to = characters.toNextBoundary(); to > 0; to = characters.toNextBoundary()) {
                if (from > 0)
                    broken += ZERO_WIDTH_SPACE;
                broken += word.midRef(from, to - from);
                from = to;
            }
        }
        if (i < text.size())
            broken += text.at(i);
        start = i + 1;
    }
    return broken;
}
