#pragma once

// Types shared by every family of the colour library: handles, colour-space codes, status codes.
//
// Conventions of the whole library:
// - Handles are opaque. A call whose name holds Create or Copy gives the caller a handle (or a
//   string) that the caller releases with the matching release call; every release call
//   accepts null. Where a Get call hands out something the caller owns, its header says so.
// - Calls that can fail take an `int *status` as their last argument. The library sets it to
//   kVnxNoErr (0) on success and to one of the codes below otherwise; a null status pointer
//   is allowed and simply not written.
// - The library is thread-compatible: distinct handles may be used from distinct threads, one
//   handle from one thread at a time.

struct _VnxColor;
struct _VnxUniString;
struct _VnxNameValueMap;
struct _VnxProfileParams;
struct _VnxCxf3Stream;
struct _VnxProfile;
struct _VnxTransform;
struct _VnxDisplayInfo;

typedef struct _VnxColor VnxColor;
typedef struct _VnxUniString VnxUniString;
typedef struct _VnxNameValueMap VnxNameValueMap;
typedef struct _VnxProfileParams VnxProfileParams;
typedef struct _VnxCxf3Stream VnxCxf3Stream;
typedef struct _VnxProfile VnxProfile;
typedef struct _VnxTransform VnxTransform;
typedef struct _VnxDisplayInfo VnxDisplayInfo;

// Colour spaces. Coordinates run X, Y, Z; L, a, b; Y, x, y; R, G, B; C, M, Y, K.
typedef int VnxColorSpace;
enum {
    kVnxColorSpaceXYZ = 0, // CIE XYZ; see VnxColor.h for the scale
    kVnxColorSpaceLab = 1, // CIE L*a*b*
    kVnxColorSpaceGray = 3, // one channel; only profiles report it
    kVnxColorSpaceYxy = 4, // luminance Y, chromaticity x, y
    kVnxColorSpaceRGB = 5, // device values 0..255
    kVnxColorSpaceCMYK = 9, // ink percentages 0..100
    kVnxColorSpaceSpectral = 12, // emission values, 36 bands 380..730 nm or 81 bands 380..780 nm
    kVnxColorSpaceDevice5 = 13, // device spaces of five to eight channels, values 0..100
    kVnxColorSpaceDevice6 = 14,
    kVnxColorSpaceDevice7 = 15,
    kVnxColorSpaceDevice8 = 16,
};

// Status codes. The numbers 46, 100, 105 and 110 are fixed by what callers test for.
enum {
    kVnxNoErr = 0,
    kVnxErrParam = 1, // a null handle or an argument out of its range
    kVnxErrMemory = 2, // an allocation failed
    kVnxErrColorSpace = 3, // the colour is not in a space the call can work with
    kVnxErrConversion = 4, // the conversion has no result (e.g. chromaticity of black)
    kVnxErrFile = 5, // a file is missing or cannot be read
    kVnxErrWrite = 6, // a file cannot be written
    kVnxErrProfile = 7, // not a usable ICC profile, or a tag with an unusable layout
    kVnxErrNotFound = 8, // a key, group, tag or display that does not exist
    kVnxErrParse = 9, // a CxF3 text that is not a well-formed CxF3 document
    kVnxErrLimit = 10, // input beyond the library's size limits
    kVnxErrSystem = 11, // an operating-system service failed
    kVnxErrLutSize = 12, // a video-card table that does not have 3 x 256 entries
    kVnxErrSingular = 13, // a matrix without inverse
    kVnxErrCancelled = 14, // the caller asked the call to stop before it was done
    kVnxErr16BitImage = 46, // image transform: the picture has 16 bits per sample
    kVnxErrNoEmbeddedProfile = 100, // image transform: the picture carries no ICC profile
    kVnxErrMirroredDisplays = 105, // display list: some displays show the same picture
    kVnxErrGenericProfile = 110, // display profile path: the display has no profile of its
                                 // own; the path given is the generic one it is shown with
};

// Standard illuminant index of the white-point settings.
enum {
    kVnxIlluminantD50 = 0,
    kVnxIlluminantD55 = 1,
    kVnxIlluminantD65 = 2,
    kVnxIlluminantD75 = 3,
};
