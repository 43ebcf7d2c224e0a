/*
 * Wraps an in-memory Cxf3Document in a C handle. Colours, display profile parameters and custom
 * attributes are added to the document, which is then written to CxF3 XML or replaced by parsing
 * it, and its colours are queried by group. The stream also owns the buffers it hands to callers
 * (text, group names, spaces); each call refills its own buffer, so pointers from an earlier call
 * of the same function no longer hold. Group names pass through xmlText both when colours are
 * added and when they are looked up, so the two always match.
 */
#include "VnxCxf3.h"

#include "Cxf3Document.h"
#include "StatusOut.h"
#include "VnxColor.h"
#include "VnxUniString.h"
#include "VnxUniStringObject.h"

#include <QDateTime>
#include <QVector>

#include <cstdlib>
#include <cstring>
#include <new>

// The object behind a VnxCxf3Stream handle.
struct _VnxCxf3Stream
{
    Cxf3Document document;
    // VnxCxf3WriteStream returns constData() of this buffer, so it must live as long as the caller
    // uses that pointer.
    QByteArray text; // the last VnxCxf3WriteStream result
    // Holds the strings, while groupNamePointers is the array handed out by
    // VnxCxf3GetVetrixColorGroupNames.
    QVector<_VnxUniString> groupNames;
    QVector<_VnxUniString *> groupNamePointers;
    // The array returned by VnxCxf3GetColorSpacesForGroupID.
    QVector<VnxColorSpace> spaces;
};

namespace {

// Checked after xmlText has removed characters XML cannot hold.
constexpr int kMaxGroupNameLength = 256;

// The caller releases the new string placed in `*errorText`.
void fail(VnxUniString **errorText, int *status, int code, const QString &why)
{
    if (errorText)
        *errorText = VnxUniStringObject::make(why);
    setStatus(status, code);
}

// The copied maps are cleared and the dictionary is refilled through setXmlEntries, so its entries
// are filtered like any added entry. The custom attributes are merged into the document's own
// attributes instead of staying in params.
void takeParams(Cxf3Document &doc, const _VnxProfileParams &params)
{
    doc.params = params;
    doc.params.customAttributes.entries.clear();
    doc.params.dictionary.entries.clear();
    Cxf3Document::setXmlEntries(params.dictionary, doc.params.dictionary);
    doc.hasParams = true;
    Cxf3Document::setXmlEntries(params.customAttributes, doc.attributes);
}

// Keeps order of first appearance; contains() scans the list, so the cost grows with the square of
// the number of groups.
QStringList groups(const Cxf3Document &doc)
{
    QStringList names;
    for (const auto &entry : doc.colors)
        if (!names.contains(entry.group))
            names.append(entry.group);
    return names;
}

} // namespace

VnxCxf3Stream *VnxCxf3OpenStream(int *status)
{
    auto *stream = new (std::nothrow) _VnxCxf3Stream;
    // The creation date is fixed when the stream opens, not when it is written.
    if (stream)
        stream->document.creationDate = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    setStatus(status, stream ? kVnxNoErr : kVnxErrMemory);
    return stream;
}

void VnxCxf3CloseStream(VnxCxf3Stream *stream, int *status)
{
    delete stream;
    setStatus(status, kVnxNoErr);
}

void VnxCxf3AddColors(VnxCxf3Stream *stream, const VnxUniString *groupName, VnxColor *const *colors,
    int count, const VnxProfileParams *params, VnxUniString **errorText, int *status)
{
    if (errorText)
        *errorText = nullptr;
    if (!stream)
        return fail(errorText, status, kVnxErrParam, QStringLiteral("No CxF3 stream."));
    // A name made only of characters XML cannot hold becomes empty here and is refused below.
    const QString group = Cxf3Document::xmlText(VnxUniStringObject::text(groupName));
    if (group.isEmpty() || group.size() > kMaxGroupNameLength)
        return fail(errorText, status, kVnxErrParam,
            QStringLiteral("The group name must have 1 to %1 characters a CxF3 record can hold.")
                .arg(kMaxGroupNameLength));
    if (!colors || count < 1)
        return fail(errorText, status, kVnxErrParam, QStringLiteral("No colours to add."));
    if (params && params->kind != _VnxProfileParams::Kind::Display)
        return fail(errorText, status, kVnxErrParam,
            QStringLiteral("Only display profile parameters can be recorded."));
    // Colours are gathered in `added` first, so a failure at any colour leaves the document
    // unchanged: either all are added or none.
    QVector<Cxf3Document::Entry> added;
    for (int i = 0; i < count; ++i) {
        const _VnxColor *color = colors[i];
        if (!color)
            return fail(errorText, status, kVnxErrParam,
                QStringLiteral("Colour %1 of %2 is missing.").arg(i + 1).arg(count));
        if (color->space == kVnxColorSpaceGray)
            return fail(errorText, status, kVnxErrColorSpace,
                QStringLiteral("Colour %1 is in a space CxF3 records do not hold.").arg(i + 1));
        // The colour is copied, so the caller keeps ownership of its handles.
        added.append({group, *color});
    }
    stream->document.colors += added;
    // The parameters are taken only after every colour has been accepted.
    if (params)
        takeParams(stream->document, *params);
    setStatus(status, kVnxNoErr);
}

void VnxCxf3AddProfileParams(VnxCxf3Stream *stream, const VnxProfileParams *params, int *status)
{
    if (!stream || !params || params->kind != _VnxProfileParams::Kind::Display) {
        setStatus(status, kVnxErrParam);
        return;
    }
    takeParams(stream->document, *params);
    setStatus(status, kVnxNoErr);
}

void VnxCxf3AddCustomAttributes(VnxCxf3Stream *stream, const VnxNameValueMap *map, int *status)
{
    if (!stream || !map) {
        setStatus(status, kVnxErrParam);
        return;
    }
    Cxf3Document::setXmlEntries(*map, stream->document.attributes);
    setStatus(status, kVnxNoErr);
}

void VnxCxf3WriteStream(VnxCxf3Stream *stream, const char **text, int *length, int *status)
{
    // Static, so the pointer given on failure stays valid.
    static const char kNoStream[] = "No CxF3 stream.";
    if (!stream || !text) {
        if (text)
            *text = kNoStream;
        if (length)
            *length = 0;
        setStatus(status, kVnxErrParam);
        return;
    }
    // Each write rebuilds the text, which invalidates the pointer from the previous write.
    stream->text = stream->document.toXml();
    *text = stream->text.constData();
    if (length)
        *length = stream->text.size();
    setStatus(status, kVnxNoErr);
}

void VnxCxf3ReadStream(VnxCxf3Stream *stream, const char *text, int *status)
{
    if (!stream || !text) {
        setStatus(status, kVnxErrParam);
        return;
    }
    // Measure without running past the size limit on an unterminated or huge text.
    constexpr size_t kLimit = 16 * 1024 * 1024 + 1;
    // A result of kLimit means at least 16 MiB + 1 bytes without a terminator; a text of exactly
    // 16 MiB is accepted.
    const size_t size = strnlen(text, kLimit);
    if (size >= kLimit) {
        setStatus(status, kVnxErrLimit);
        return;
    }
    // The text is parsed into a separate document, so a failed read leaves the stream as it was.
    Cxf3Document parsed;
    // The int cast is safe here because size is at most 16 MiB.
    const int result = Cxf3Document::fromXml(QByteArray(text, int(size)), parsed);
    if (result == kVnxNoErr)
        stream->document = parsed;
    setStatus(status, result);
}

void VnxCxf3GetDisplayProfileParams(
    const VnxCxf3Stream *stream, VnxProfileParams *params, int *status)
{
    // `params` must already be a display parameters object, which is then filled in.
    if (!stream || !params || params->kind != _VnxProfileParams::Kind::Display) {
        setStatus(status, kVnxErrParam);
        return;
    }
    if (!stream->document.hasParams) {
        setStatus(status, kVnxErrNotFound);
        return;
    }
    *params = stream->document.params;
    // takeParams cleared the stored copy's attributes, so the document's attributes are put back
    // in here.
    params->customAttributes = stream->document.attributes;
    setStatus(status, kVnxNoErr);
}

void VnxCxf3GetCustomAttributes(const VnxCxf3Stream *stream, VnxNameValueMap *map, int *status)
{
    if (!stream || !map) {
        setStatus(status, kVnxErrParam);
        return;
    }
    // set() replaces the value of a name that is already in the map.
    for (const auto &entry : stream->document.attributes.entries)
        map->set(entry.first, entry.second);
    setStatus(status, kVnxNoErr);
}

void VnxCxf3GetColors(const VnxCxf3Stream *stream, const VnxUniString *groupName,
    VnxColor ***colors, unsigned long *count, int *status)
{
    if (colors)
        *colors = nullptr;
    if (count)
        *count = 0;
    if (!stream || !groupName || !colors || !count) {
        setStatus(status, kVnxErrParam);
        return;
    }
    QVector<const _VnxColor *> found;
    const QString group = Cxf3Document::xmlText(groupName->text);
    for (const auto &entry : stream->document.colors)
        if (entry.group == group)
            found.append(&entry.color);
    if (found.isEmpty()) {
        setStatus(status, kVnxErrNotFound);
        return;
    }
    // calloc is used so that VnxReleaseChart can free the array with free().
    auto **array = static_cast<VnxColor **>(std::calloc(size_t(found.size()), sizeof(void *)));
    for (int i = 0; array && i < found.size(); ++i) {
        array[i] = new (std::nothrow) _VnxColor(*found.at(i));
        // On failure the i copies already made and the array are released, and the null array ends
        // the loop.
        if (!array[i]) {
            VnxReleaseChart(array, i);
            array = nullptr;
        }
    }
    if (!array) {
        setStatus(status, kVnxErrMemory);
        return;
    }
    *colors = array;
    *count = static_cast<unsigned long>(found.size());
    setStatus(status, kVnxNoErr);
}

VnxUniString **VnxCxf3GetVetrixColorGroupNames(VnxCxf3Stream *stream, int *count, int *status)
{
    if (count)
        *count = 0;
    if (!stream || !count) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    stream->groupNames.clear();
    stream->groupNamePointers.clear();
    for (const QString &name : groups(stream->document))
        stream->groupNames.append(_VnxUniString {name, {}});
    // The pointers are taken only after all appends, because an append can reallocate groupNames
    // and move earlier strings.
    for (auto &name : stream->groupNames)
        stream->groupNamePointers.append(&name);
    *count = stream->groupNames.size();
    setStatus(status, kVnxNoErr);
    // A document without colours gives null with count 0 and a success status.
    return stream->groupNamePointers.isEmpty() ? nullptr : stream->groupNamePointers.data();
}

VnxColorSpace *VnxCxf3GetColorSpacesForGroupID(
    VnxCxf3Stream *stream, const VnxUniString *groupName, unsigned long *count, int *status)
{
    if (count)
        *count = 0;
    if (!stream || !groupName || !count) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    // Rebuilt on each call, which invalidates the array handed out before.
    stream->spaces.clear();
    const QString group = Cxf3Document::xmlText(groupName->text);
    for (const auto &entry : stream->document.colors)
        if (entry.group == group && !stream->spaces.contains(entry.color.space))
            stream->spaces.append(entry.color.space);
    if (stream->spaces.isEmpty()) {
        setStatus(status, kVnxErrNotFound);
        return nullptr;
    }
    *count = static_cast<unsigned long>(stream->spaces.size());
    setStatus(status, kVnxNoErr);
    return stream->spaces.data();
}

void VnxCxf3GetFileVersionOnly(const char *text, VnxUniString **formatVersion,
    VnxUniString **writerVersion, VnxUniString **recordVersion, int *status)
{
    // All three outputs are required before anything is parsed.
    VnxUniString **outs[3] = {formatVersion, writerVersion, recordVersion};
    for (VnxUniString **out : outs) {
        if (!out) {
            setStatus(status, kVnxErrParam);
            return;
        }
    }
    // A scratch stream on the stack, so its document is released on return; reading through
    // VnxCxf3ReadStream applies the same limits.
    VnxCxf3Stream scratch;
    int result = kVnxErrParam;
    VnxCxf3ReadStream(&scratch, text, &result);
    if (result != kVnxNoErr) {
        setStatus(status, result);
        return;
    }
    for (int i = 0; i < 3; ++i)
        *outs[i] = VnxUniStringObject::make(scratch.document.versions.at(i));
    setStatus(status, kVnxNoErr);
}
