/*
 * Implements the reference counting shared by the handles, the string, array and dictionary
 * helpers, and the decoding of response data from JSON into an array of dictionaries of strings.
 * Dictionaries are small vectors searched in order, with keys compared through VnxEqual.
 */
#include "VnxObjects.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void VnxObject::retain() const
{
    if (!m_immortal)
        m_references.fetch_add(1, std::memory_order_relaxed);
}

void VnxObject::release() const
{
    // fetch_sub returns the old count, so the object is deleted when the count goes from 1 to 0;
    // immortal objects are never counted or deleted.
    if (!m_immortal && m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

const VnxOpaqueString *VnxOpaqueString::create(const QString &text)
{
    return new VnxOpaqueString(text.toUtf8());
}

const VnxOpaqueArray *VnxOpaqueArray::fromStrings(const QStringList &strings)
{
    auto array = new VnxOpaqueArray;
    for (const QString &s : strings)
        array->values.append(VnxAnyHolder::adopt(VnxOpaqueString::create(s)));
    return array;
}

const VnxObject *VnxOpaqueDictionary::find(VnxTypeRef key) const
{
    for (const auto &entry : entries) {
        if (VnxEqual(entry.first.get(), key))
            return entry.second.get();
    }
    return nullptr;
}

void VnxOpaqueDictionary::set(const VnxOpaqueString *key, const VnxObject *value)
{
    for (auto &entry : entries) {
        if (VnxEqual(entry.first.get(), key)) {
            // The new value is retained before the old holder is released, so setting an entry to
            // the value it already has does not free it.
            entry.second = VnxAnyHolder::retain(value);
            return;
        }
    }
    entries.append({VnxHolder<VnxOpaqueString>::retain(key), VnxAnyHolder::retain(value)});
}

const VnxOpaqueArray *decodeArrayOfDictionaries(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isArray())
        return nullptr;
    auto array = new VnxOpaqueArray;
    const QJsonArray entries = document.array();
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject())
            continue;
        auto dictionary = new VnxOpaqueDictionary;
        const QJsonObject object = entry.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // Numbers become text through QString::number, so 2.5 gives "2.5"; booleans and nulls
            // give an empty string. Entries of the array that are not objects are skipped above.
            const QString value = it.value().isDouble() ? QString::number(it.value().toDouble())
                                                        : it.value().toString();
            auto key = VnxHolder<VnxOpaqueString>::adopt(VnxOpaqueString::create(it.key()));
            auto text = VnxHolder<VnxOpaqueString>::adopt(VnxOpaqueString::create(value));
            // set takes its own references, and key and text release theirs at the end of the
            // loop, leaving the dictionary as the only owner.
            dictionary->set(key.get(), text.get());
        }
        array->values.append(VnxAnyHolder::adopt(dictionary));
    }
    return array;
}
