#pragma once

#include "VarnexDevice.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include <atomic>
#include <utility>

// The objects behind the framework's handles. Each handle type is one of these structs, all
// derived from VnxObject, whose reference count VnxRetain and VnxRelease move.
struct VnxObject
{
    enum class Kind {
        String,
        Array,
        Dictionary,
        Data,
        Receipt,
        DeviceCenter,
        Device,
        Command,
        Response,
        MeasurementSet,
        Measurement
    };

    explicit VnxObject(Kind k, bool immortal = false)
        : kind(k)
        , m_immortal(immortal)
    { }
    virtual ~VnxObject() = default;
    VnxObject(const VnxObject &) = delete;
    VnxObject &operator=(const VnxObject &) = delete;

    void retain() const;
    void release() const;

    const Kind kind;

private:
    const bool m_immortal;
    mutable std::atomic<int> m_references {1};
};

// The object of a handle, or nullptr when the handle is null or of another kind.
template<typename T> const T *vnxCast(VnxTypeRef handle)
{
    auto object = static_cast<const VnxObject *>(handle);
    return object && object->kind == T::kKind ? static_cast<const T *>(object) : nullptr;
}

// Holds one reference to an object for as long as it lives.
template<typename T> class VnxHolder
{
public:
    VnxHolder() = default;
    // Takes over a reference the caller owns.
    static VnxHolder adopt(const T *object)
    {
        VnxHolder h;
        h.m_object = object;
        return h;
    }
    // Adds a reference of its own.
    static VnxHolder retain(const T *object)
    {
        if (object)
            object->retain();
        return adopt(object);
    }
    VnxHolder(const VnxHolder &other)
        : m_object(other.m_object)
    {
        if (m_object)
            m_object->retain();
    }
    VnxHolder(VnxHolder &&other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    { }
    VnxHolder &operator=(VnxHolder other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~VnxHolder()
    {
        if (m_object)
            m_object->release();
    }
    const T *get() const { return m_object; }
    const T *operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // Hands the reference to the caller.
    const T *take() { return std::exchange(m_object, nullptr); }

private:
    const T *m_object = nullptr;
};

using VnxAnyHolder = VnxHolder<VnxObject>;

struct VnxOpaqueString : VnxObject
{
    static constexpr Kind kKind = Kind::String;
    explicit VnxOpaqueString(const QByteArray &text, bool immortal = false)
        : VnxObject(kKind, immortal)
        , utf8(text)
    { }
    static const VnxOpaqueString *create(const QString &text);
    QString toString() const { return QString::fromUtf8(utf8); }

    const QByteArray utf8;
};

struct VnxOpaqueArray : VnxObject
{
    static constexpr Kind kKind = Kind::Array;
    VnxOpaqueArray()
        : VnxObject(kKind)
    { }
    static const VnxOpaqueArray *fromStrings(const QStringList &strings);

    QVector<VnxAnyHolder> values;
};

struct VnxOpaqueDictionary : VnxObject
{
    static constexpr Kind kKind = Kind::Dictionary;
    VnxOpaqueDictionary()
        : VnxObject(kKind)
    { }
    // The value under a key equal to `key`, or nullptr.
    const VnxObject *find(VnxTypeRef key) const;
    void set(const VnxOpaqueString *key, const VnxObject *value);

    QVector<std::pair<VnxHolder<VnxOpaqueString>, VnxAnyHolder>> entries;
};

struct VnxOpaqueData : VnxObject
{
    static constexpr Kind kKind = Kind::Data;
    explicit VnxOpaqueData(const QByteArray &b)
        : VnxObject(kKind)
        , bytes(b)
    { }
    const QByteArray bytes;
};

// Identifies one send of a command.
struct VnxOpaqueReceipt : VnxObject
{
    static constexpr Kind kKind = Kind::Receipt;
    explicit VnxOpaqueReceipt(quint64 id)
        : VnxObject(kKind)
        , sendId(id)
    { }
    const quint64 sendId;
};

struct VnxOpaqueDeviceCommand : VnxObject
{
    static constexpr Kind kKind = Kind::Command;
    explicit VnxOpaqueDeviceCommand(const QString &commandName)
        : VnxObject(kKind)
        , name(VnxHolder<VnxOpaqueString>::adopt(VnxOpaqueString::create(commandName)))
    { }
    const VnxHolder<VnxOpaqueString> name;
    VnxOpaqueDictionary arguments;
    VnxHolder<VnxOpaqueReceipt> receipt;
};

struct VnxOpaqueMeasurement : VnxObject
{
    static constexpr Kind kKind = Kind::Measurement;
    VnxOpaqueMeasurement()
        : VnxObject(kKind)
    { }
    // Values per colour-space name, as decimal text.
    QVector<std::pair<QString, QStringList>> values;
};

struct VnxOpaqueMeasurementSet : VnxObject
{
    static constexpr Kind kKind = Kind::MeasurementSet;
    VnxOpaqueMeasurementSet()
        : VnxObject(kKind)
    { }
    QVector<VnxHolder<VnxOpaqueMeasurement>> measurements;
};

struct VnxOpaqueDeviceCommandResponse : VnxObject
{
    static constexpr Kind kKind = Kind::Response;
    VnxOpaqueDeviceCommandResponse()
        : VnxObject(kKind)
    { }

    VnxHolder<VnxOpaqueDeviceCommand> command;
    int code = kVnxErrorNone;
    VnxHolder<VnxOpaqueMeasurementSet> measurementSet;
    VnxHolder<VnxOpaqueData> data;
};

// The coder's decoding: the bytes of a response's data as an array of dictionaries of strings,
// or nullptr when they hold no array. The caller owns the array.
const VnxOpaqueArray *decodeArrayOfDictionaries(const QByteArray &bytes);
