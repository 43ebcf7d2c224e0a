#pragma once

#include <QSize>
#include <QString>

class QFontMetrics;
class QMessageBox;

// A message box sizes itself to its text, and fixes that size: a text of many lines makes it
// taller than any screen, a word wider than the box runs past its edge. Fitted to the room its
// window has on its screen, its text scrolls where the box would be taller or wider than that
// room, and a word wider than the box wraps. A box that fits keeps its text and size as they are.
class MessageBoxFit
{
public:
    // The object name of the area the text scrolls in.
    static const QString TEXT_AREA;

    static void fit(QMessageBox *box, const QSize &room);

    // The text with a zero-width space between the characters of each word wider than `widest`
    // pixels: such a word breaks where the line ends, as the other words do.
    static QString breakWordsWiderThan(
        const QString &text, const QFontMetrics &metrics, int widest);
};
