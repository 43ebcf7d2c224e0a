#pragma once

#include "VnxTypes.h"

// Measured-patch files: the text in which charts and their readings are kept (the demo data,
// chart files, readings saved by a measuring tool). A CGATS-like layout, UTF-8:
//
//   CGATS.17                          any keyword lines before the format are skipped
//   # a comment                       lines starting with # are skipped everywhere
//   NUMBER_OF_FIELDS 4                optional; must match the format when given
//   BEGIN_DATA_FORMAT
//   SAMPLE_ID RGB_R RGB_G RGB_B       field names, separated by blanks, over one or more lines
//   END_DATA_FORMAT
//   NUMBER_OF_SETS 2                  optional; must match the data when given
//   BEGIN_DATA
//   1 255 0 0                         one patch a line, a value per field
//   2 0 255 0
//   END_DATA
//
// Fields read: RGB_R RGB_G RGB_B (0..255), CMYK_C CMYK_M CMYK_Y CMYK_K (0..100), XYZ_X XYZ_Y
// XYZ_Z and LAB_L LAB_A LAB_B; any other field (SAMPLE_ID, SAMPLE_NAME, ...) is skipped but
// must hold a value. Text values may be double-quoted to hold blanks. Numbers use a dot.
//
// Errors (no colours are returned with any of them):
//   kVnxErrParam     a null path or count, or a space other than XYZ, Lab, RGB and CMYK;
//   kVnxErrFile      the file cannot be read;
//   kVnxErrLimit     a file over 16 MiB or more than 100000 patches;
//   kVnxErrNotFound  the format lacks the fields of the space asked for;
//   kVnxErrParse     anything malformed: no or an unfinished format or data block, a field
//                    named twice, a line with too few or too many values, a value that is not
//                    a finite number, a device value out of its range, a count that does not
//                    match, a file without patches.

// The colours of the file in `space` (0 XYZ, 1 Lab, 5 RGB, 9 CMYK), read from that space's
// fields, in file order, as a new chart array of `*count` colours (VnxReleaseChart).
VnxColor **VnxColorMeasuredPatchesCreateFromFile(
    const VnxUniString *path, VnxColorSpace space, int *count, int *status);
