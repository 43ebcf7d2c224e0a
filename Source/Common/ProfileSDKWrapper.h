#pragma once

#include "DeviceProfileTypes.h"
#include "IProfileSDKWrapper.h"

#include <QObject>

class IMeasurementLogger;
class IUtilities;

// The colour library's printer, profile-file and video-LUT calls in Qt types, with the system's
// fixed measurement settings. Failures of the library come back as empty lists, false, null or the
// value given, and are logged.
//
// Every chart array, parameter set, ink limit and black generation made for a call is released
// within it: the library keeps none of them.
class ProfileSDKWrapper : public QObject, public IProfileSDKWrapper
{
    Q_OBJECT
public:
    // The measurement geometry given to every parameter set.
    static constexpr double PAVKO_OBSERVER_ANGLE = 45.0;

    ProfileSDKWrapper(IMeasurementLogger *measurementLogger, IUtilities *utilities);
    ~ProfileSDKWrapper() override;

    QList<_VnxColor *> generateCmykShortTestChart(int *count) override;
    QList<_VnxColor *> generateRgbShortTestChart(int *count) override;
    QList<_VnxColor *> generateOptimizedCmykTarget(const QList<_VnxColor *> &labCorrections,
        const QList<_VnxColor *> &targets, const QList<_VnxColor *> &measured) override;
    QList<_VnxColor *> generateOptimizedRgbTarget(const QList<_VnxColor *> &labCorrections,
        const QList<_VnxColor *> &targets, const QList<_VnxColor *> &measured) override;
    void releaseTestChart(_VnxColor **chart, int count) override;
    void releaseColorRefList(const QList<_VnxColor *> &colors) override;
    _VnxDeviceProfile *createPrinterProfile(const QList<_VnxColor *> &targets,
        const QList<_VnxColor *> &measured, const char *path, int count, bool version2) override;
    _VnxDeviceProfile *createOptimizedPrinterProfile(const QList<_VnxColor *> &targets1,
        const QList<_VnxColor *> &measured1, const QList<_VnxColor *> &targets2,
        const QList<_VnxColor *> &measured2, const char *path, int count1, int count2,
        bool version2) override;
    void releaseDeviceProfile(_VnxDeviceProfile *profile) override;
    void releaseProfile(_VnxProfile *profile) override;
    QList<_VnxColor *> generateSpotColorCorrection(const char *printerProfilePath,
        const char *labProfilePath, const QList<_VnxColor *> &spots, int spotCount,
        int *count) override;
    bool extractColorsFromImage(const char *imagePath, int maxColors, double *lab) override;
    bool extractMeasuredData(const char *profilePath, QList<_VnxColor *> &measured,
        QList<_VnxColor *> &device, int *count) override;
    QList<_VnxColor *> getLabCorrectionValues(int *count) override;
    QList<_VnxColor *> getMeasuredPatchesFromFile(
        const QString &path, int *count, bool xyz) override;
    QList<_VnxColor *> getInkPatchesFromFile(const QString &path, int *count, bool cmyk) override;
    bool getVideoLuts(const QList<_VnxColor *> &measured, int count, WhitePoint whitePoint,
        eGamma gamma, bool hitTargetLuminance, double targetLuminance, unsigned short **red,
        unsigned short **green, unsigned short **blue, int *size) override;
    bool getVideoLutsForProjector(const QList<_VnxColor *> &measured, int count,
        WhitePoint whitePoint, eGamma gamma, double luminance, unsigned short **red,
        unsigned short **green, unsigned short **blue, int *size) override;
    bool getVideoLutsWithCustomWP(const QList<_VnxColor *> &measured, int count, double *whiteYxy,
        eGamma gamma, double targetLuminance, unsigned short **red, unsigned short **green,
        unsigned short **blue, int *size) override;
    QString getDisplayProfileGetPathWithMonitorIndex(int monitorIndex) override;
    double *getColorCords(_VnxColor *color) override;
    _VnxColor *createColorRef(double *coords, int coordCount, VnxColorSpace space) override;
    double getTargetLuminance(const QList<_VnxColor *> &measured, WhitePoint whitePoint,
        double luminance, eGamma gamma, bool version2) override;
    _VnxProfile *openProfile(const char *path) override;
    QString getProfileDesc(_VnxProfile *profile) override;
    QString getProfileDesc(const QString &path) override;
    QString getProfileDeviceClass(_VnxProfile *profile) override;
    QString getProfileLocation(_VnxProfile *profile) override;
    bool isTintoroProfile(_VnxProfile *profile) override;
    int getProfileColorSpace(_VnxProfile *profile) override;

    // Parameter sets with the system's measurement settings: display (and projector) or printer;
    // null for any other device type. The caller releases them.
    _VnxProfileParams *createProfileParams(bool version2, DeviceType deviceType, int *status);
    void setupDisplayParams(_VnxProfileParams *params, bool hitTargetLuminance,
        WhitePoint whitePoint, eGamma gamma, double targetLuminance, bool writeWcsTag, int *status);
    void setupProjectorParams(
        _VnxProfileParams *params, WhitePoint whitePoint, eGamma gamma, int *status);
    void setupGammaParams(_VnxProfileParams *params, eGamma gamma, int *status);
    static double convertGammaToDouble(eGamma gamma);
    static int getICCVersion(bool version2);
    // A new chart array of copies of the list's handles (VnxReleaseChart frees it).
    static _VnxColor **convertListToArray(const QList<_VnxColor *> &colors);
    bool isProfileHandleValid(_VnxProfile *profile);
    static QString convertVnxUniToQString(_VnxUniString *string);

private:
    QList<_VnxColor *> optimizedTarget(int kind, const QList<_VnxColor *> &labCorrections,
        const QList<_VnxColor *> &targets, const QList<_VnxColor *> &measured);
    bool videoLuts(const QList<_VnxColor *> &measured, int count, _VnxProfileParams *params,
        unsigned short **red, unsigned short **green, unsigned short **blue, int *size);
    // A header text through `getter`; empty (and `failure` logged with the status) on failure.
    QString headerText(_VnxProfile *profile, _VnxUniString *(*getter)(const _VnxProfile *, int *),
        const QString &failure);
    void logDisplayError(const QString &source, const QString &text);

    IMeasurementLogger *_measurementLogger;
    IUtilities *_utilities;
};
