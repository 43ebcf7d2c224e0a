/*
 * Abstract wrapper over the colour library's chart, printer-profile, profile-file and video-LUT
 * calls. The library's handles come back in QList form or as raw pointers, and each kind has its
 * own release call: releaseColorRefList for colour lists, releaseTestChart for a raw chart array,
 * releaseDeviceProfile for created profiles, and releaseProfile for opened ones. Sizes that the
 * library decides come back through int pointer out arguments.
 */
#pragma once

#include "CommonTypes.h"
#include "VnxTypes.h"

#include <QList>
#include <QString>

// A forward declaration only, so the library's profile type stays opaque here and is handled
// through pointers alone.
struct _VnxDeviceProfile;

// The colour library's printer, profile-file and video-LUT calls in Qt types. Colour lists returned
// hold the library's own handles; the caller releases them with releaseColorRefList.
class IProfileSDKWrapper
{
public:
    virtual ~IProfileSDKWrapper() = default;

    // The number of patches generated is written through count.
    virtual QList<_VnxColor *> generateCmykShortTestChart(int *count) = 0;
    virtual QList<_VnxColor *> generateRgbShortTestChart(int *count) = 0;
    virtual QList<_VnxColor *> generateOptimizedCmykTarget(const QList<_VnxColor *> &labCorrections,
        const QList<_VnxColor *> &targets, const QList<_VnxColor *> &measured)
        = 0;
    virtual QList<_VnxColor *> generateOptimizedRgbTarget(const QList<_VnxColor *> &labCorrections,
        const QList<_VnxColor *> &targets, const QList<_VnxColor *> &measured)
        = 0;
    // The raw array carries no length, so its count has to be passed back in.
    virtual void releaseTestChart(_VnxColor **chart, int count) = 0;
    virtual void releaseColorRefList(const QList<_VnxColor *> &colors) = 0;
    // The output path is a C string. The counts give the list lengths, and for the optimized form
    // there is one count per chart.
    virtual _VnxDeviceProfile *createPrinterProfile(const QList<_VnxColor *> &targets,
        const QList<_VnxColor *> &measured, const char *path, int count, bool version2)
        = 0;
    virtual _VnxDeviceProfile *createOptimizedPrinterProfile(const QList<_VnxColor *> &targets1,
        const QList<_VnxColor *> &measured1, const QList<_VnxColor *> &targets2,
        const QList<_VnxColor *> &measured2, const char *path, int count1, int count2,
        bool version2)
        = 0;
    virtual void releaseDeviceProfile(_VnxDeviceProfile *profile) = 0;
    virtual void releaseProfile(_VnxProfile *profile) = 0;
    // The spot list length goes in as spotCount, and the length of the returned correction list
    // comes back through count.
    virtual QList<_VnxColor *> generateSpotColorCorrection(const char *printerProfilePath,
        const char *labProfilePath, const QList<_VnxColor *> &spots, int spotCount, int *count)
        = 0;
    virtual bool extractColorsFromImage(const char *imagePath, int maxColors, double *lab) = 0;
    virtual bool extractMeasuredData(const char *profilePath, QList<_VnxColor *> &measured,
        QList<_VnxColor *> &device, int *count)
        = 0;
    virtual QList<_VnxColor *> getLabCorrectionValues(int *count) = 0;
    virtual QList<_VnxColor *> getMeasuredPatchesFromFile(const QString &path, int *count, bool xyz)
        = 0;
    virtual QList<_VnxColor *> getInkPatchesFromFile(const QString &path, int *count, bool cmyk)
        = 0;
    // The three channel tables come back through pointer-to-pointer out arguments, and their
    // length through size.
    virtual bool getVideoLuts(const QList<_VnxColor *> &measured, int count, WhitePoint whitePoint,
        eGamma gamma, bool hitTargetLuminance, double targetLuminance, unsigned short **red,
        unsigned short **green, unsigned short **blue, int *size)
        = 0;
    virtual bool getVideoLutsForProjector(const QList<_VnxColor *> &measured, int count,
        WhitePoint whitePoint, eGamma gamma, double luminance, unsigned short **red,
        unsigned short **green, unsigned short **blue, int *size)
        = 0;
    // The white point is given here as a Yxy triple instead of a WhitePoint value.
    virtual bool getVideoLutsWithCustomWP(const QList<_VnxColor *> &measured, int count,
        double *whiteYxy, eGamma gamma, double targetLuminance, unsigned short **red,
        unsigned short **green, unsigned short **blue, int *size)
        = 0;
    virtual QString getDisplayProfileGetPathWithMonitorIndex(int monitorIndex) = 0;
    virtual double *getColorCords(_VnxColor *color) = 0;
    // coordCount gives how many values of coords to read, and space says how they are to be
    // interpreted.
    virtual _VnxColor *createColorRef(double *coords, int coordCount, VnxColorSpace space) = 0;
    virtual double getTargetLuminance(const QList<_VnxColor *> &measured, WhitePoint whitePoint,
        double luminance, eGamma gamma, bool version2)
        = 0;
    // Returns a _VnxProfile handle of the kind the query methods below take. releaseProfile
    // accepts the same type.
    virtual _VnxProfile *openProfile(const char *path) = 0;
    virtual QString getProfileDesc(_VnxProfile *profile) = 0;
    // This overload takes a file path instead of a handle.
    virtual QString getProfileDesc(const QString &path) = 0;
    virtual QString getProfileDeviceClass(_VnxProfile *profile) = 0;
    virtual QString getProfileLocation(_VnxProfile *profile) = 0;
    virtual bool isTintoroProfile(_VnxProfile *profile) = 0;
    virtual int getProfileColorSpace(_VnxProfile *profile) = 0;
};
