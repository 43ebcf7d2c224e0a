#pragma once

#include "VnxTypes.h"

// CxF3 colour-exchange documents.
//
// A stream holds one document in memory: colour groups, one set of display profile parameters
// (with their dictionary map), custom attributes and three version texts. The text form is
// CxF3 XML in the namespace "http://colorexchangeformat.com/CxF3-core" (prefix cc), UTF-8:
//
//   cc:CxF
//     cc:FileInformation: cc:Creator "Vetrix", cc:CreationDate (when the stream was opened,
//       ISO 8601 UTC, e.g. "2026-05-01T09:30:00Z"; a document read keeps the date it carries,
//       and one without a valid date is written without it), cc:Description, and three cc:Tag
//       elements (Name/Value) "FormatVersion" "3.0", "WriterVersion" "1.0", "RecordVersion" "1":
//       the three version texts of VnxCxf3GetFileVersionOnly, in that order
//     cc:Resources/cc:ObjectCollection: one cc:Object per colour, in the order added, with the
//       attributes ObjectType (the group name), Name ("<group> <n>", n counting from 1 within
//       the group) and Id; inside, cc:ColorValues with exactly one of
//         cc:ColorCIEXYZ (cc:X, cc:Y, cc:Z), cc:ColorCIELab (cc:L, cc:A, cc:B),
//         cc:ColorCIExyY (cc:x, cc:y, cc:Y), cc:ColorRGB (cc:R, cc:G, cc:B; 0..255),
//         cc:ColorCMYK (cc:Cyan, cc:Magenta, cc:Yellow, cc:Black; 0..100),
//         cc:EmissiveSpectrum (StartWL "380", Increment "5" for 81 values, else "10"; the
//           values as text; a spectrum read with another increment for its count is refused),
//         cc:ColorDeviceN (the 5 to 8 channel values as text)
//     cc:CustomResources: cc:DisplayProfileParameters with cc:Parameter (Name/Value) elements
//       and a cc:Dictionary of cc:Entry (Name/Value); cc:CustomAttributes of cc:Attribute
//       (Name/Value).
//
// A group is every object of one ObjectType. Adding colours under a group name that the
// document already holds appends them after the group's earlier colours, so two rounds of
// targets and of readings stay pair for pair. Numbers are written with 17 significant digits,
// so values read back exactly.
//
// Every document written reads back. Characters XML 1.0 cannot hold (control characters other
// than tab, line feed and carriage return, unpaired surrogates, U+FFFE and U+FFFF) are left out
// of group names, dictionary entries and custom attributes as they are added, so the stream
// holds what its text will give a reader; a display name with a stray control byte still makes
// a record. A group name with nothing else is refused (kVnxErrParam); a map entry whose name has
// nothing else is left out. Colours are looked up under the group name without such characters.
//
// Reading is defensive: a text over 16 MiB, a DOCTYPE (and with it every entity), a root that
// is not cc:CxF in the CxF3 namespace, nesting deeper than 16, more than 20000 colours or
// 200000 elements, a spectrum of more than 401 values, a number that is not finite, or any
// element in the wrong place is refused with kVnxErrParse or kVnxErrLimit, and the stream
// keeps what it held. A successful read replaces the stream's content.

VnxCxf3Stream *VnxCxf3OpenStream(int *status);
// Closes and frees the stream; null is allowed.
void VnxCxf3CloseStream(VnxCxf3Stream *stream, int *status);

// Appends `count` (>= 1) colours to the group `groupName`. When `params` is given, it also
// becomes the document's parameter set, as VnxCxf3AddProfileParams does. On failure
// `*errorText` receives a new string saying why (the caller releases it), else null.
void VnxCxf3AddColors(VnxCxf3Stream *stream, const VnxUniString *groupName, VnxColor *const *colors,
    int count, const VnxProfileParams *params, VnxUniString **errorText, int *status);
// The document's display profile parameters become a copy of `params` (with its dictionary
// map and custom attributes, which are merged into the document's attributes).
void VnxCxf3AddProfileParams(VnxCxf3Stream *stream, const VnxProfileParams *params, int *status);
// Adds the entries to the document's custom attributes, replacing values of names present.
void VnxCxf3AddCustomAttributes(VnxCxf3Stream *stream, const VnxNameValueMap *map, int *status);

// The document as zero-terminated UTF-8 text; the stream owns it until the next write or the
// close. `length` (may be null) receives its size in bytes. On failure `text` points to an
// error message instead.
void VnxCxf3WriteStream(VnxCxf3Stream *stream, const char **text, int *length, int *status);
// Parses `text` (UTF-8) into the stream, replacing its content.
void VnxCxf3ReadStream(VnxCxf3Stream *stream, const char *text, int *status);

// Fills an existing display parameters object from the document, its custom attributes
// included; kVnxErrNotFound when the document has no parameters.
void VnxCxf3GetDisplayProfileParams(
    const VnxCxf3Stream *stream, VnxProfileParams *params, int *status);
// Adds the document's custom attributes to `map` (none is success).
void VnxCxf3GetCustomAttributes(const VnxCxf3Stream *stream, VnxNameValueMap *map, int *status);

// `*colors` receives new copies of the group's colours in order (release them with
// VnxReleaseChart (*colors, count)); kVnxErrNotFound, null and 0 when there is no such group.
void VnxCxf3GetColors(const VnxCxf3Stream *stream, const VnxUniString *groupName,
    VnxColor ***colors, unsigned long *count, int *status);
// The group names in order of first appearance. The stream owns the array and the strings
// until the next call of this function or the close.
VnxUniString **VnxCxf3GetVetrixColorGroupNames(VnxCxf3Stream *stream, int *count, int *status);
// The distinct colour spaces of a group in order of first appearance; the stream owns the
// array until the next call of this function or the close.
VnxColorSpace *VnxCxf3GetColorSpacesForGroupID(
    VnxCxf3Stream *stream, const VnxUniString *groupName, unsigned long *count, int *status);

// The three version texts of a CxF3 text, without keeping the document; new strings the
// caller releases.
void VnxCxf3GetFileVersionOnly(const char *text, VnxUniString **formatVersion,
    VnxUniString **writerVersion, VnxUniString **recordVersion, int *status);
