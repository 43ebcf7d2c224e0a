#pragma once

// The colour library, one header per family:
//   VnxTypes.h           handles, colour-space codes, status codes, illuminant index
//   VnxColor.h           colours, conversions, CIEDE2000, spectral values, chart arrays
//   DvoColor.h           dvo:: colour values and CIE functions, illuminant constants,
//                        InvertMatrix3D
//   VnxTransform.h       transforms through ICC profiles
//   VnxUniString.h       Unicode strings
//   VnxNameValueMap.h    name-value maps
//   VnxProfileParams.h   display and printer profile parameters
//   VnxCxf3.h            CxF3 documents
//   VnxProfile.h         profile files: meta data, header, white, embedded CxF3, 'vcgt'
//   VnxDisplayProfile.h  the profile of each display; installing a profile for a display
//   VnxDisplayProfileObject.h  the display profile object: each round's patches, the fit of
//                        the display, the calibration curves and the display profile, with the
//                        CxF3 record in the 'VCxF' tag described in VnxProfile.h
//   VnxDisplayVideoLuts.h  video-card curves and target luminance straight from a chart of
//                        display readings
//   VnxVideoLut.h        video-card tables, the Dvo gamma-table calls
//   VnxDisplayList.h     the display list, E-EDID 'mmod' values
//   TMultiScreenHandler.h, TICCProfileManager.h
//   VnxImageTransform.h  pictures rendered through a display profile
//   VnxPrinterChart.h    ink limits, printer test charts, Lab colours that check a fit
//   VnxMeasuredPatchFile.h  the CGATS-like files of charts and readings
//   VnxBlackGeneration.h black generation and total ink of CMYK profiles
//   VnxPrinterProfile.h  printer profiles from one chart or two
//   VnxOptimizedTarget.h the second chart, where the first one fits worst
//   VnxSpotColors.h      clusters of printer colours around spot colours
//   VnxImageColors.h     the main colours of a picture
// The build also makes the bundled profiles in share/Profiles (generator/MakeBundledProfiles):
//   "Lab-Profile.icm"          LittleCMS's CIE Lab identity profile (D50, v4)
//   "sRGB-Profile.icc"         LittleCMS's built-in sRGB profile
//   "CMYK-Profile.icc"         an output profile of ideal subtractive inks over sRGB, with full
//                              grey component replacement, as 16-bit AToB0/BToA0 tables
//   "Varnex_LinearProfile.icc" the sRGB profile as a display profile with an identity 'vcgt';
//                              no 'meta' dictionary, LittleCMS's own creator

#include "DvoColor.h"
#include "TICCProfileManager.h"
#include "TMultiScreenHandler.h"
#include "VnxBlackGeneration.h"
#include "VnxColor.h"
#include "VnxCxf3.h"
#include "VnxDisplayList.h"
#include "VnxDisplayProfile.h"
#include "VnxDisplayProfileObject.h"
#include "VnxDisplayVideoLuts.h"
#include "VnxImageColors.h"
#include "VnxImageTransform.h"
#include "VnxMeasuredPatchFile.h"
#include "VnxNameValueMap.h"
#include "VnxOptimizedTarget.h"
#include "VnxPrinterChart.h"
#include "VnxPrinterProfile.h"
#include "VnxProfile.h"
#include "VnxProfileParams.h"
#include "VnxSpotColors.h"
#include "VnxTransform.h"
#include "VnxTypes.h"
#include "VnxUniString.h"
#include "VnxVideoLut.h"
