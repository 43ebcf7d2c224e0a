/*
 * A Profile that, built without a logger, logs to AppModel::getLoggerName()'s logger.
 */
#include "PrinterProfile.h"

#include "AppModel.h"
#include "Logger.h"

PrinterProfile::PrinterProfile()
    : PrinterProfile(Logger::getInstance(AppModel::getLoggerName()))
{ }

PrinterProfile::PrinterProfile(Logger *logger)
    : Profile(logger)
{ }

PrinterProfile::~PrinterProfile() = default;
