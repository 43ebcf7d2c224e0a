/*
 * Gives a word-wrapping label a size hint as wide as its text on one line, while keeping the
 * height that the wrapped text needs at the width the label was actually given. Each resize
 * measures that height into m_lastWrappedHeight, which heightForWidth, sizeHint and
 * minimumSizeHint all read. resizeEvent keeps asking the layout for another pass while the height
 * is still changing, for a bounded number of rounds.
 */
#include "WideWrapLabel.h"

#include <QDebug>

namespace {
constexpr int kMaxLayoutRounds = 9;
}

WideWrapLabel::WideWrapLabel(QWidget *parent)
    : QLabel(parent)
    , m_measure(new QLabel)
{
    setWordWrap(true);
}

WideWrapLabel::~WideWrapLabel() = default;

int WideWrapLabel::heightForWidth(int width) const
{
    const int height = QLabel::heightForWidth(width);
    // Zero means no resize has measured yet. Otherwise the larger value wins: a stored 60 beats 40
    // asked for a wider width until the next resize measures again.
    if (m_lastWrappedHeight > 0 && m_lastWrappedHeight > height)
        return m_lastWrappedHeight;
    return height;
}

QSize WideWrapLabel::unwrappedHint(bool minimum) const
{
    m_measure->ensurePolished();
    m_measure->setWordWrap(false);
    m_measure->setFont(font());
    m_measure->setTextFormat(textFormat());
    m_measure->setMargin(margin());
    m_measure->setIndent(indent());
    m_measure->setContentsMargins(contentsMargins());
    m_measure->setFrameStyle(frameStyle());
    m_measure->setLineWidth(lineWidth());
    m_measure->setMidLineWidth(midLineWidth());
    m_measure->setText(text());
    QSize hint = minimum ? m_measure->minimumSizeHint() : m_measure->sizeHint();
    // The unwrapped hint alone would ask for one line's height, which is too short once the text
    // wraps at the width it gets.
    if (m_lastWrappedHeight > 0) {
        hint.setHeight(qMax(hint.height(), m_lastWrappedHeight));
        if (hint.width() < 0)
            hint.setWidth(0);
    }
    return hint;
}

QSize WideWrapLabel::sizeHint() const
{
    return unwrappedHint(false);
}

QSize WideWrapLabel::minimumSizeHint() const
{
    return unwrappedHint(true);
}

void WideWrapLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    const int previousWrappedHeight = m_lastWrappedHeight;
    m_lastWrappedHeight = QLabel::heightForWidth(width());
    // Counts consecutive rounds; before runs 0 to 9, so the layout gets at most ten extra passes.
    const int before = m_resizeCount++;
    // Wider now, the text needs fewer lines: the layout is told too, or it keeps the height of
    // an early narrow pass and takes it from the widgets below.
    if (before <= kMaxLayoutRounds
        && (height() < m_lastWrappedHeight || m_lastWrappedHeight < previousWrappedHeight)) {
        updateGeometry();
        return;
    }
    if (m_resizeCount > kMaxLayoutRounds)
        qDebug().nospace() << "WideWrapLabel layout recursion warning: this(" << this << ")";
    // The count restarts once the height has settled or the limit is passed, so the next real
    // change gets its full rounds again.
    m_resizeCount = 0;
}
