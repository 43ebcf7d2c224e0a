#pragma once

#include "VnxTypes.h"

// Parameters for building display and printer profiles.
//
// One handle type serves both kinds; a display call on printer parameters (or the reverse)
// fails with kVnxErrParam. Maps handed in are copied. The custom attributes come out as a new
// copy the caller releases; the dictionary map comes out as the parameters' own, valid until
// the parameters change or are released (copy it with VnxNameValueMapCopy to keep it).
//
// Display parameters, with the values a new object holds (our choices):
//   profile version 4 (2 or 4); measurement type 0, geometry 0.0, device filter type 0;
//   luminance type 0 (0: aim at the target luminosity, 2: keep the native luminance);
//   target luminosity 120 cd/m2; hit target luminosity false;
//   white point type 0, CIE illuminant index 2 (D65). White point types: 0 a standard
//     illuminant (index kVnxIlluminantD50..D75), 1 native, 2 an XYZ white, 3 a Yxy white;
//     setting one form makes it the type;
//   tone curve gamma 2.2 (or the sRGB curve after VnxProfileDisplayParamsSetSRGBGamma);
//   CIECAM02 off; ambient -1.0 (negative: none measured); contrast ratio -1.0 (native);
//   display type 1 (0 a projector, 1 any other display); 'mmod' and WCS tags not written,
//   'mmod' values 0; empty dictionary map (the profile's 'meta' entries) and empty custom
//   attributes.
// Printer parameters: profile version 4, measurement type 0, geometry 0.0, device filter 0.
// Black generation belongs to printer profile building, which comes with the printer charts.
//
// The display profile object (its own family, VnxDisplayProfileObject...) reads these values
// when it builds a profile.

VnxProfileParams *VnxProfileDisplayParamsCreate(int *status);
void VnxProfileDisplayParamsRelease(VnxProfileParams *params);

void VnxProfileDisplayParamsSetProfileVersion(VnxProfileParams *params, int version, int *status);
int VnxProfileDisplayParamsGetProfileVersion(const VnxProfileParams *params, int *status);
void VnxProfileDisplayParamsSetMeasurementType(VnxProfileParams *params, int type, int *status);
int VnxProfileDisplayParamsGetMeasurementType(const VnxProfileParams *params, int *status);
void VnxProfileDisplayParamsSetGeometry(VnxProfileParams *params, double angle, int *status);
double VnxProfileDisplayParamsGetGeometry(const VnxProfileParams *params, int *status);
void VnxProfileDisplayParamsSetDeviceFilterType(VnxProfileParams *params, int type, int *status);
int VnxProfileDisplayParamsGetDeviceFilterType(const VnxProfileParams *params, int *status);

void VnxProfileDisplayParamsSetDictTagMap(
    VnxProfileParams *params, const VnxNameValueMap *map, int *status);
const VnxNameValueMap *VnxProfileDisplayParamsGetDictTagMap(
    const VnxProfileParams *params, int *status);
void VnxProfileDisplayParamsSetCustomAttributes(
    VnxProfileParams *params, const VnxNameValueMap *map, int *status);
VnxNameValueMap *VnxProfileDisplayParamsGetCustomAttributes(
    const VnxProfileParams *params, int *status);

void VnxProfileDisplayParamsSetWrite_mmod_Tag(VnxProfileParams *params, bool write, int *status);
bool VnxProfileDisplayParamsGetWrite_mmod_Tag(const VnxProfileParams *params, int *status);
// The four values of VnxGet_mmod_TagInfo, in its order.
void VnxProfileDisplayParamsSet_mmod_TagInfo(VnxProfileParams *params, unsigned int manufacturer,
    unsigned int model, unsigned int serialNumber, unsigned int date, int *status);
void VnxProfileDisplayParamsGet_mmod_TagInfo(const VnxProfileParams *params,
    unsigned int *manufacturer, unsigned int *model, unsigned int *serialNumber, unsigned int *date,
    int *status);
void VnxProfileDisplayParamsSetWriteWCSTag(VnxProfileParams *params, bool write, int *status);
bool VnxProfileDisplayParamsGetWriteWCSTag(const VnxProfileParams *params, int *status);

void VnxProfileDisplayParamsSetHitTargetLuminosity(VnxProfileParams *params, bool hit, int *status);
bool VnxProfileDisplayParamsGetHitTargetLuminosity(const VnxProfileParams *params, int *status);
void VnxProfileDisplayParamsSetLuminanceType(VnxProfileParams *params, int type, int *status);
int VnxProfileDisplayParamsGetLuminanceType(const VnxProfileParams *params, int *status);
// cd/m2, > 0.
void VnxProfileDisplayParamsSetTargetLuminosity(
    VnxProfileParams *params, double luminosity, int *status);
double VnxProfileDisplayParamsGetTargetLuminosity(const VnxProfileParams *params, int *status);
// > 1, or -1.0 for the native contrast.
void VnxProfileDisplayParamsSetContrastRatio(VnxProfileParams *params, double ratio, int *status);
double VnxProfileDisplayParamsGetContrastRatio(const VnxProfileParams *params, int *status);

void VnxProfileDisplayParamsSetUseCIECAM02(VnxProfileParams *params, bool use, int *status);
int VnxProfileDisplayParamsGetUseCIECAM02(const VnxProfileParams *params, int *status);
// Lux; any negative value means none.
void VnxProfileDisplayParamsSetAmbient(VnxProfileParams *params, double lux, int *status);
double VnxProfileDisplayParamsGetAmbient(const VnxProfileParams *params, int *status);

// Gamma 1.0..3.0; the sRGB curve is a tone curve of its own.
void VnxProfileDisplayParamsSetGamma(VnxProfileParams *params, double gamma, int *status);
void VnxProfileDisplayParamsSetSRGBGamma(VnxProfileParams *params, int *status);
double VnxProfileDisplayParamsGetGamma(const VnxProfileParams *params, int *status);
bool VnxProfileDisplayParamsGetUseSRGBGamma(const VnxProfileParams *params, int *status);

void VnxProfileDisplayParamsSetNativeWhitePoint(VnxProfileParams *params, int *status);
void VnxProfileDisplayParamsSetWhitePointCIEIlluminant(
    VnxProfileParams *params, int illuminant, int *status);
int VnxProfileDisplayParamsGetWhitePointCIEIlluminant(const VnxProfileParams *params, int *status);
void VnxProfileDisplayParamsSetWhiteXYZ(
    VnxProfileParams *params, double X, double Y, double Z, int *status);
// `xyz` receives three values.
void VnxProfileDisplayParamsGetWhiteXYZ(const VnxProfileParams *params, double *xyz, int *status);
// `Yxy` holds `count` values, which must be 3: Y, x, y.
void VnxProfileDisplayParamsSetWhiteYxy(
    VnxProfileParams *params, const double *Yxy, int count, int *status);
void VnxProfileDisplayParamsGetWhiteYxy(const VnxProfileParams *params, double *Yxy, int *status);
int VnxProfileDisplayParamsGetWhitePointType(const VnxProfileParams *params, int *status);

void VnxProfileDisplayParamsSetDisplayType(VnxProfileParams *params, int type, int *status);
int VnxProfileDisplayParamsGetDisplayType(const VnxProfileParams *params, int *status);

VnxProfileParams *VnxProfilePrinterParamsCreate(int *status);
void VnxProfilePrinterParamsRelease(VnxProfileParams *params);
void VnxProfilePrinterParamsSetProfileVersion(VnxProfileParams *params, int version, int *status);
void VnxProfilePrinterParamsSetGeometry(VnxProfileParams *params, double angle, int *status);
void VnxProfilePrinterParamsSetMeasurementType(VnxProfileParams *params, int type, int *status);
void VnxProfilePrinterParamsSetDeviceFilterType(VnxProfileParams *params, int type, int *status);
