#pragma once

#include <QObject>
#include <QString>

class DeviceProfileRecord;
class MatrixXMLParser;

// Chooses a display's calibration matrix: the one its record names, else the one the matrix
// table gives its hardware identity.
class DeviceMatrixSelector : public QObject
{
    Q_OBJECT
public:
    // Without a parser, the program's one table.
    explicit DeviceMatrixSelector(QObject *parent = nullptr, MatrixXMLParser *parser = nullptr);

    QString getSelectMatrix(const DeviceProfileRecord &record, const QString &hardwareIdentity);

private:
    MatrixXMLParser *_parser;
};
