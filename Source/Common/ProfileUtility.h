#pragma once

#include "CommonTypes.h"
#include "IProfileCreation.h"
#include "IProfileDataExtraction.h"
#include "IProfileTargetGeneration.h"
#include "VnxTypes.h"

#include <QObject>

#include <functional>

// The creation interface is shared with the profile-create thread; casts to it go through the
// utility's meta-object.
Q_DECLARE_INTERFACE(IProfileCreation, "IProfileCreation")

struct _VnxDeviceProfile;
class IBroltSettings;
class IMeasurementLogger;
class IProfileSDKWrapper;
class IUtilities;

// Printer profiling and data extraction over the profile SDK wrapper: turns patches and readings
// into the colour library's handles and back. Every handle made inside an operation is released
// inside it.
class ProfileUtility : public QObject,
                       public IProfileCreation,
                       public IProfileTargetGeneration,
                       public IProfileDataExtraction
{
    Q_OBJECT
    Q_INTERFACES(IProfileCreation IProfileTargetGeneration IProfileDataExtraction)
public:
    ProfileUtility(IProfileSDKWrapper *wrapper, IMeasurementLogger *measurementLogger,
        IBroltSettings *settings, IUtilities *utilities);
    ~ProfileUtility() override;

    bool createCMYKProfile(QList<PatchInfo> patches, const QString &path) override;
    bool createRGBProfile(QList<PatchInfo> patches, const QString &path) override;
    bool createOptimizedCMYKProfile(
        QList<PatchInfo> first, QList<PatchInfo> second, const QString &path) override;
    bool createOptimizedRGBProfile(
        QList<PatchInfo> first, QList<PatchInfo> second, const QString &path) override;

    QList<PatchInfo> getReferenceValues(int *count, bool cmyk) override;
    QList<PatchInfo> getOptimizedReferenceValues(QList<PatchInfo> measured, bool cmyk) override;
    QList<PatchInfo> generateSpotColorCorrecionPatches(const QString &printerProfilePath,
        const QString &labProfilePath, const QList<PatchMeasurementData> &spots, bool rgb,
        int *count) override;
    QList<PatchMeasurementData> extractColorsFromImage(
        const QString &imagePath, int count) override;

    QList<PatchMeasurementData> getMeasuredPatchesFromFile(const QString &path, bool xyz) override;
    QList<PatchInfo> getInkPatchesFromFile(const QString &path, bool rgb) override;
    QList<PatchInfo> extractMeasuredData(const QString &profilePath, bool rgb) override;
    bool extractVideoLuts(const QString &profilePath, QVector<unsigned short> &lut) override;

    // Plausibility of a 33-patch XYZ reading of the display chart: red, green and blue patches led
    // by their own coordinate, and the first patches far enough from their repeats.
    bool checkMeasurements(const QList<_VnxColor *> &measured);
    double checkDeltaE(const double *first, const double *second);
    double getTargetLuminance(const QList<PatchMeasurementData> &first,
        const QList<PatchMeasurementData> &second, const PatchMeasurementData &one,
        WhitePoint whitePoint, double luminance, eGamma gamma, bool version2);
    void logDeltaE(double value);
    void logErrorMsg(const QString &text);
    bool isVersion2PrinterProfile();
    // Handles of the records' XYZ (when they have it) or Lab; records with neither are left out.
    QList<_VnxColor *> extractLabXYZMeasurement(const QList<PatchMeasurementData> &records);
    QList<_VnxColor *> extractLabXYZMeasurement(const QList<PatchInfo> &patches);

    QList<PatchInfo> convertCMYKToPatchInfo(const QList<_VnxColor *> &colors);
    QList<PatchInfo> convertRGBToPatchInfo(const QList<_VnxColor *> &colors);
    _VnxColor *getVnxCmykValues(const QColor &color);
    _VnxColor *getVnxRgbValues(const QColor &color);
    void getCMYKTargetAndMeasuredPatches(
        const QList<PatchInfo> &patches, QList<_VnxColor *> &targets, QList<_VnxColor *> &measured);
    void getRGBTargetAndMeasuredPatches(
        const QList<PatchInfo> &patches, QList<_VnxColor *> &targets, QList<_VnxColor *> &measured);

private:
    // Runs a build; a thrown failure is shown to the user and answers false.
    bool buildProfile(const std::function<_VnxDeviceProfile *()> &build);
    bool createProfile(const QList<PatchInfo> &patches, const QString &path, bool cmyk);
    bool createOptimizedProfile(const QList<PatchInfo> &first, const QList<PatchInfo> &second,
        const QString &path, bool cmyk);
    void getTargetAndMeasuredPatches(const QList<PatchInfo> &patches, bool cmyk,
        QList<_VnxColor *> &targets, QList<_VnxColor *> &measured);
    _VnxColor *labHandle(const PatchMeasurementData &record);
    void showCreationFailure(const QString &text);

    IProfileSDKWrapper *_wrapper;
    IMeasurementLogger *_measurementLogger;
    IBroltSettings *_settings;
    IUtilities *_utilities;
};
