/*
 * Picks a display's matrix key: a non-empty key stored in its profile record wins, else the
 * parser, by default the shared one, is asked by hardware identity.
 */
#include "DeviceMatrixSelector.h"

#include "MatrixXMLParser.h"

#include <DeviceProfileRecord.h>

DeviceMatrixSelector::DeviceMatrixSelector(QObject *parent, MatrixXMLParser *parser)
    : QObject(parent)
    , _parser(parser ? parser : MatrixXMLParser::getInstance())
{ }

QString DeviceMatrixSelector::getSelectMatrix(
    const DeviceProfileRecord &record, const QString &hardwareIdentity)
{
    if (!record.calibrationMatrix.isEmpty())
        return record.calibrationMatrix;
    return _parser->getMatrixCalForDisplayEdid(hardwareIdentity);
}
