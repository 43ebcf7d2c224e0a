#pragma once

class QTextBrowser;

// The program-wide help window that every page opens; the main window owns it and registers it
// here, so that the page views need not know the main window.
class SharedHelpWindow
{
public:
    // Null, with an error in the display log, until the main window has registered one.
    static QTextBrowser *helpWidget();
    static void setHelpWidget(QTextBrowser *helpWindow);
};
