#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QMessageBox;
class QWidget;
class QWindow;

// Watches the message boxes the program shows as the user meets them on the X server: each must
// come up shown and mapped, stay so until it is answered, stand on the main window's X screen
// and be painted (a grab of its own window is not one colour). It is answered, with its first
// button, only after `holdMs`, once it is painted.
class BoxOnScreenWatch : public QObject
{
public:
    struct Box
    {
        QString title;
        QString text;
        // The object name of the box's parent window; empty without parent.
        QString parent;
        // Empty when the box was seen as the user must see it; else what was wrong.
        QString problem;
    };

    // `mainWindow`: the window whose screen the boxes must be on.
    explicit BoxOnScreenWatch(QWidget *mainWindow, int holdMs = 2000);
    ~BoxOnScreenWatch() override;

    QList<Box> boxes;

    // Whether the X server shows the window now (mapped and all its ancestors mapped).
    static bool isViewable(QWidget *window);
    // The root window of the X screen the window was created on; 0 when there is none.
    static unsigned long rootOf(QWidget *window);
    // Empty when the grab of the window's own X window is painted; else what it showed.
    static QString paintedProblem(QWidget *window);
    // Empty when the box shows its text as plain text, whole (each line as the label lays it out
    // within the label), and, on X, lies with its buttons inside its X screen as the server
    // places it; else what is wrong.
    static QString wholeTextProblem(QMessageBox *box);
    // Whether the X server stacks `upper` above `lower` (both top-level, on one screen).
    static bool isAbove(QWidget *upper, QWidget *lower);
    // Asks the window to close as a window manager does (WM_DELETE_WINDOW), through the server.
    static void askToClose(QWidget *window);
    // The program's window that has the keyboard focus on the X server, once the server has
    // taken in all the program asked of it so far; null when none of its windows has it.
    static QWindow *focusWindow();

private:
    void poll();
    void finish(const QString &problem);

    QPointer<QWidget> _mainWindow;
    int _holdMs;
    QTimer _timer;
    QPointer<QMessageBox> _box;
    QElapsedTimer _shown;
    bool _mapped = false;
    Box _current;
};
