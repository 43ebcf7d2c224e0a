#pragma once

#include "VnxTypes.h"

// ICC profile files and what the system reads from them.
//
// A profile is read whole into memory when opened (files over 64 MiB are refused with
// kVnxErrLimit); the handle does not keep the file open.
//
// The embedded CxF3 record lives in the private tag 'VCxF' (0x56437846), written as raw
// bytes laid out as:
//   bytes 0-3   'VCxF' (the tag type, same four characters)
//   bytes 4-7   0 (reserved)
//   bytes 8-11  N, the length of the text in bytes, big-endian
//   bytes 12..  the CxF3 document as UTF-8, N bytes, no terminating zero
// Whoever builds a display profile writes it in this form; a tag whose N does not fit the tag
// or exceeds 16 MiB is treated as absent.
//
// The video-card table is the profile's 'vcgt': a table of 3 channels x 256 entries (8- or
// 16-bit) or a formula (gamma, minimum, maximum per channel) gives 768 values of 0..65535;
// a table of another size is refused with kVnxErrLutSize and its size in the count.

constexpr unsigned int kVnxCxfTagSignature = 0x56437846; // 'VCxF'

// Opens the profile at `path`; kVnxErrFile when it cannot be read, kVnxErrProfile when it is
// not an ICC profile.
VnxProfile *VnxProfileFromPathCreate(const VnxUniString *path, int *status);
void VnxProfileRelease(VnxProfile *profile);

// The profile's 'meta' dictionary as a new map (the caller releases it); kVnxErrNotFound
// when the profile has none.
VnxNameValueMap *VnxProfileGetMetaDataMap(const VnxProfile *profile, int *status);
// The header's creator signature as four characters (empty when 0); a new string.
VnxUniString *VnxProfileGetCreator(const VnxProfile *profile, int *status);
// The header's creation date and time (UTC as written).
void VnxProfileGetCreationTime(const VnxProfile *profile, int *year, int *month, int *day,
    int *hour, int *minute, int *second, int *status);
// The colour space of the device side: kVnxColorSpaceXYZ, Lab, Gray, RGB, CMYK or the device
// spaces of 5 to 8 channels; kVnxErrColorSpace (and -1) for any other.
VnxColorSpace VnxProfileGetColorSpace(const VnxProfile *profile, int *status);
// The device class signature as text ("mntr", "prtr", "scnr", "link", "spac", "abst",
// "nmcl"); a new string.
VnxUniString *VnxProfileGetDeviceClass(const VnxProfile *profile, int *status);
// The 'desc' text (a version 2 tag's Unicode part when present, else English where the
// profile has it, else its first text); a new string.
VnxUniString *VnxProfileGetDescription(const VnxProfile *profile, int *status);
// The path the profile was opened from; a new string.
VnxUniString *VnxProfileGetLocation(const VnxProfile *profile, int *status);

// The CxF3 text embedded in the profile at `path`; a new string. kVnxErrNotFound without one.
VnxUniString *VnxProfileGetCxfDataBuffer(const VnxUniString *path, int *status);

// The profile's white as absolute XYZ: the media white ('wtpt') taken back through the
// inverse of 'chad' when there is one, scaled so that Y is the 'lumi' luminance in cd/m2.
// A new array of three doubles, freed with free(). kVnxErrNotFound without 'wtpt' or 'lumi'.
double *VnxProfileGetWhiteXYZ(const VnxUniString *path, int *status);

// The measured pairs of the embedded CxF3 record: `*measured` the "Measurements" colours
// (XYZ), `*device` the "Targets" colours (RGB), `count` of each. Release both arrays with
// VnxReleaseChart. kVnxErrNotFound without a record or without both groups, kVnxErrParse when
// the two groups differ in length, kVnxErrColorSpace when a measurement is not a reading (XYZ,
// Lab, Yxy, spectral) or a target not a device value (RGB, CMYK, five to eight channels).
void VnxProfileExtractMeasuredData(
    const VnxUniString *path, VnxColor ***measured, VnxColor ***device, int *count, int *status);

// The 'vcgt' as 768 values into `table` (room for 768); `count` receives 768, or the table's
// size when it is refused. kVnxErrNotFound without 'vcgt'.
void VnxProfileExtractLutData(
    const VnxUniString *path, unsigned short *table, int *count, int *status);
// The same table in two steps: with a null `table` only `count` is given; with a table of
// that size the values are copied.
void VnxProfileExtractDisplayLutData(
    const VnxUniString *path, unsigned short *table, int *count, int *status);
