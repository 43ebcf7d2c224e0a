#pragma once

#include "IDisplayUtility.h"

#include <QObject>

class IProfileDataExtraction;
class IWindowPositionModel;

// The display branch's service for a display's colour state, over the colour library and
// DisplayProfileUtil.
class DisplayUtility : public IDisplayUtility, public QObject
{
public:
    static const QString WHITE_POINT_D50;
    static const QString WHITE_POINT_D55;
    static const QString WHITE_POINT_D65;
    static const QString WHITE_POINT_D75;

    // Neither is used by the operations here; both are kept for the object's lifetime.
    DisplayUtility(IProfileDataExtraction &dataExtraction, IWindowPositionModel *windowPosition);

    dvo::rgbColor calcRGBfromXYZ(dvo::XYZColor color, QList<PatchInfo> primaries) override;
    dvo::XYZColor calcXYZfromRGB(dvo::rgbColor color, QList<PatchInfo> primaries) override;
    void convertWhitePointToChar(const WhitePoint &whitePoint, std::string &name) override;
    bool resetLUT(int displayIndex, QString *errorText = nullptr) override;
    QVector<unsigned short> getLutForScreenID(int displayIndex) override;
    QVector<unsigned short> getCurrentLUTs(int displayIndex) override;
    void setLutForScreenID(const QVector<unsigned short> &table, int displayIndex) override;
    bool installProfileAndSetDisplayLuts(
        QString profilePath, int displayIndex, bool setLuts, QString &errorText) override;
    QString getCurrentProfilePath(int displayIndex) override;
    QVector<unsigned short> extractAndSetLUT(const QString &profilePath, int displayIndex) override;
    QPixmap transformImage(
        QString image, QString output, QString profile, ImageFault *fault = nullptr) override;
    QVector<QImage> transformImageToFit(const QString &image, const QStringList &profiles,
        const QSize &fit, QVector<ImageFault> *faults = nullptr,
        const std::atomic<bool> *stop = nullptr) override;
    int getCMDisplayIDType(unsigned int *displayId, int displayIndex) override;

    ~DisplayUtility() override;

    // Any value without a name of its own gives "D65".
    static QString convertWhitePointToQString(WhitePoint whitePoint);
    static bool resetLUTS(int displayIndex, QString *errorText = nullptr);
    // 0 when a display contains the top-left point of the screen's available area.
    static int getCMDisplayIDTypeS(unsigned int *displayId, int displayIndex);
    static bool extractVideoLuts(const QString &profilePath, QVector<unsigned short> &table);
    // The profile's LUT, logged as unusable when a channel's curve falls somewhere; the
    // display's LUT is not changed.
    static QVector<unsigned short> extractAndSetLUTS(const QString &profilePath, int displayIndex);

private:
    IProfileDataExtraction &_dataExtraction;
    IWindowPositionModel *_windowPositionModel;
};
