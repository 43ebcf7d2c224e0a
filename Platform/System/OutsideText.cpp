/*
 * Rewrites outside text before it goes into the program's own sentences. blanked turns each
 * control, format, line-separator or paragraph-separator code point into one space. blankedLines
 * does the same line by line, so its newlines survive; blanked alone would turn each '\n' into a
 * space. breakable inserts zero-width spaces into long unbroken runs, for display only.
 */
#include "OutsideText.h"

#include <QStringList>

namespace {
constexpr uint kZeroWidthSpace = 0x200B;
// A word longer than this gets a place to break: a box wraps only where it may.
constexpr int kLongestUnbrokenRun = 20;

bool blankedCategory(QChar::Category category)
{
    return category == QChar::Other_Control || category == QChar::Other_Format
        || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}
} // namespace

QString OutsideText::blanked(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        uint code = c.unicode();
        int units = 1;
        // A surrogate pair is judged as one code point, so a format character outside the BMP
        // becomes a single blank. A lone surrogate is judged as its own unit and copied.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
            units = 2;
        }
        if (code != kZeroWidthSpace && blankedCategory(QChar::category(code)))
            shown += QLatin1Char(' ');
        else
            shown += text.midRef(i, units);
        // Skips the low surrogate already taken with its pair. For a single unit this adds
        // nothing.
        i += units - 1;
    }
    return shown;
}

QString OutsideText::blankedLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = blanked(line);
    return lines.join(QLatin1Char('\n'));
}

QString OutsideText::breakable(const QString &text)
{
    QString broken;
    // Leaves room for about one inserted character per kLongestUnbrokenRun characters.
    broken.reserve(text.size() + text.size() / kLongestUnbrokenRun);
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace() || c.unicode() == kZeroWidthSpace) {
            run = 0;
        } else if (run >= kLongestUnbrokenRun && !c.isLowSurrogate() && !c.isMark()) {
            broken += QChar(kZeroWidthSpace);
            run = 0;
        }
        broken += c;
        if (!c.isSpace() && c.unicode() != kZeroWidthSpace)
            ++run;
    }
    return broken;
}
