/*
 * Prepares the Qt application for the tray and builds the tray object. The application's names,
 * style sheet and working folder are set first; createTrayApp hands out a tray only after its init
 * succeeds.
 */
#include "TrayFactory.h"

#include "AppModel.h"
#include "BroltTrayApp.h"
#include "SystemPaths.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

TrayFactory *TrayFactory::getInstance()
{
    static TrayFactory *instance = new TrayFactory;
    return instance;
}

void TrayFactory::nameApplication()
{
    QCoreApplication::setOrganizationName(AppModel::companyName());
    QCoreApplication::setOrganizationDomain(QStringLiteral("varnex.example"));
    QCoreApplication::setApplicationName(AppModel::applicationInstanceName());
}

void TrayFactory::prepareApplication()
{
    nameApplication();
    AppModel::setStyleSheet();
    const QString resources = SystemPaths::resourceFolder();
    if (!resources.isEmpty())
        QDir::setCurrent(resources);
}

BroltTrayApp *TrayFactory::createTrayApp(BroltTrayAppHelper *helper, BroltTrayLogger *logger)
{
    auto tray = std::make_unique<BroltTrayApp>(helper, logger);
    // On a failed init the unique_ptr deletes the tray on return, and release hands ownership to
    // the caller only on success.
    if (!tray->init())
        return nullptr;
    return tray.release();
}
