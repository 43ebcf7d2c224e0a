#include "TrayFactory.h"

#include "BroltTrayApp.h"

#include <memory>

TrayFactory *TrayFactory::getInstance()
{
    static TrayFactory *instance = new TrayFactory;
    return instance;
}

BroltTrayApp *TrayFactory::createTrayApp(BroltTrayAppHelper *helper, BroltTrayLogger *logger)
{
    auto tray = std::make_unique<BroltTrayApp>(helper, logger);
    if (!tray->init())
        return nullptr;
    return tray.release();
}
