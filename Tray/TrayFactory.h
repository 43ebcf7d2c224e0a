#pragma once

#include <QObject>

class BroltTrayApp;
class BroltTrayAppHelper;
class BroltTrayLogger;

// Makes the tray object of the running edition.
class TrayFactory : public QObject
{
    Q_OBJECT
public:
    static TrayFactory *getInstance();

    // The names the settings and logs are found by; before anything logs.
    static void nameApplication();
    // The application's names, look and working folder (where the pictures are found), before
    // any tray object is made.
    static void prepareApplication();

    // A built tray object the caller owns; null when it could not be set up.
    BroltTrayApp *createTrayApp(BroltTrayAppHelper *helper, BroltTrayLogger *logger);

private:
    TrayFactory() = default;
};
