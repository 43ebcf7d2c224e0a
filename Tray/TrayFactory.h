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

    // A built tray object the caller owns; null when it could not be set up.
    BroltTrayApp *createTrayApp(BroltTrayAppHelper *helper, BroltTrayLogger *logger);

private:
    TrayFactory() = default;
};
