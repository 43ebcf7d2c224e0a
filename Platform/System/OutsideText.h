#pragma once

#include <QString>

// Words that come from outside the program (a display's name, a file's path, what a tool wrote)
// as they may stand inside the program's own sentences.
class OutsideText
{
public:
    // Each control and format character (direction overrides and isolates, tag characters and
    // the like, judged by code point) and each line or paragraph separator becomes one blank, so
    // nothing in the words can reorder, hide or split the sentence around them. A zero-width
    // space stays: it only lets a long word break where the box would otherwise clip it.
    static QString blanked(const QString &text);

    // The same for a message of several lines: its line breaks stay.
    static QString blankedLines(const QString &text);

    // For the screen only: a zero-width space after every so many characters of a word, so that a
    // word longer than a box is wide wraps there instead of running past its edge. A log, or
    // anything a user may copy a name from, keeps the words as they are.
    static QString breakable(const QString &text);
};
