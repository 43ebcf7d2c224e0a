/*
 * Converts a Cxf3Document to and from CxF3 XML. toXml builds a DOM through Writer, which writes
 * every element with the cc: prefix under one namespace declaration on the root, and writes
 * colours through the kComponentSpaces table or as space-separated value lists. fromXml first runs
 * prescan over the raw bytes with a stream reader, then builds a namespace-aware DOM and walks its
 * FileInformation, Resources and CustomResources sections through the read helpers. The readers
 * accept what the writer produces: the same element names, child order, attributes and spectral
 * increments. A result is built in a local document and copied to `out` only when every step
 * succeeds, so a failed parse leaves `out` as it was.
 */
#include "Cxf3Document.h"

#include <QDateTime>
#include <QDomDocument>
#include <QHash>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// On reading, isCc compares each element's namespace URI with this string; on writing it only
// appears as the xmlns:cc declaration on the root.
const QString kNamespace = QStringLiteral("http://colorexchangeformat.com/CxF3-core");
// Elements are created with a qualified name rather than through a namespace-aware call, so their
// namespace comes from the root's xmlns:cc declaration once the text is parsed again.
const QString kPrefix = QStringLiteral("cc:");

// Checked against the raw input size before any XML is read.
constexpr int kMaxTextBytes = 16 * 1024 * 1024;
// The root counts as depth 1, so at most 15 levels of nesting sit below it.
constexpr int kMaxDepth = 16;
// Counted by local name only: any element called Object, at any depth and in any namespace, counts
// toward this limit.
constexpr int kMaxColors = 20000;
// Counts every start element in the stream, including the root.
constexpr int kMaxElements = 200000;
// Passed as the cap to readValueList for a spectrum. Only 81 values pair with the 5 nm increment,
// and every other accepted count pairs with 10 nm.
constexpr int kMaxSpectralValues = 401;
// 380 to 780 nm in 5 nm steps.
constexpr size_t kSpectrum5nmValues = 81;

// Ties a colour space to its CxF3 element and child element names. order[i] is the coords index
// that child i fills. For example, xyY children come as x, y, Y and go to coords[1], coords[2] and
// coords[0], so coords hold Y, x, y.
struct ComponentSpace
{
    VnxColorSpace space;
    const char *element;
    // Reading requires the children in exactly this order and count.
    const char *children[4]; // in the element's order; null-terminated when fewer than 4
    int order[4]; // coordinate index of each child
};

// The colours whose values are named child elements.
const ComponentSpace kComponentSpaces[] = {
    {kVnxColorSpaceXYZ, "ColorCIEXYZ", {"X", "Y", "Z", nullptr}, {0, 1, 2, 0}},
    {kVnxColorSpaceLab, "ColorCIELab", {"L", "A", "B", nullptr}, {0, 1, 2, 0}},
    {kVnxColorSpaceYxy, "ColorCIExyY", {"x", "y", "Y", nullptr}, {1, 2, 0, 0}},
    {kVnxColorSpaceRGB, "ColorRGB", {"R", "G", "B", nullptr}, {0, 1, 2, 0}},
    {kVnxColorSpaceCMYK, "ColorCMYK", {"Cyan", "Magenta", "Yellow", "Black"}, {0, 1, 2, 3}},
};

const QString kSpectrum = QStringLiteral("EmissiveSpectrum");
const QString kDeviceN = QStringLiteral("ColorDeviceN");

QString number(double v)
{
    // 17 significant digits let a double written here parse back to the same value.
    return QString::number(v, 'g', 17);
}

QString valueList(const std::vector<double> &values)
{
    QStringList parts;
    for (double v : values)
        parts.append(number(v));
    return parts.join(QLatin1Char(' '));
}

bool parseNumber(const QString &text, double &out)
{
    bool ok = false;
    // A number that parses but comes out infinite or NaN is refused along with text that does not
    // parse.
    out = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(out);
}

// Owns the DOM being built; every element goes through element() so it gets the prefix and is
// appended to its parent.
class Writer
{
public:
    QDomElement element(QDomElement &parent, const QString &name)
    {
        // The namespace is declared once, on the root.
        QDomElement e = doc.createElement(kPrefix + name);
        parent.appendChild(e);
        return e;
    }
    QDomElement textElement(QDomElement &parent, const QString &name, const QString &text)
    {
        QDomElement e = element(parent, name);
        e.appendChild(doc.createTextNode(text));
        return e;
    }
    QDomElement pair(
        QDomElement &parent, const QString &name, const QString &key, const QString &value)
    {
        QDomElement e = element(parent, name);
        e.setAttribute(QStringLiteral("Name"), key);
        e.setAttribute(QStringLiteral("Value"), value);
        return e;
    }
    void color(QDomElement &values, const _VnxColor &c)
    {
        // Table spaces come first. After them, only the spectral space gets an EmissiveSpectrum,
        // and every other space is written as a ColorDeviceN list.
        for (const ComponentSpace &cs : kComponentSpaces) {
            if (cs.space != c.space)
                continue;
            QDomElement e = element(values, QString::fromLatin1(cs.element));
            for (int i = 0; i < 4 && cs.children[i]; ++i)
                textElement(
                    e, QString::fromLatin1(cs.children[i]), number(c.coords[size_t(cs.order[i])]));
            return;
        }
        if (c.space == kVnxColorSpaceSpectral) {
            QDomElement e = textElement(values, kSpectrum, valueList(c.coords));
            e.setAttribute(QStringLiteral("StartWL"), QStringLiteral("380"));
            // The increment follows the value count alone: 81 values give 5, any other count gives
            // 10. StartWL is always 380.
            e.setAttribute(QStringLiteral("Increment"),
                c.coords.size() == kSpectrum5nmValues ? QStringLiteral("5") : QStringLiteral("10"));
        } else {
            textElement(values, kDeviceN, valueList(c.coords));
        }
    }

    QDomDocument doc;
};

// Structure checks that run before any DOM is built, so hostile input never reaches it.
int prescan(const QByteArray &xml)
{
    if (xml.size() > kMaxTextBytes)
        return kVnxErrLimit;
    // A stream reader walks the tokens without building a tree, so the limits below stop a large
    // input early.
    QXmlStreamReader reader(xml);
    int depth = 0, elements = 0, objects = 0;
    bool sawRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // Any DTD or entity reference fails the scan, whatever it contains.
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return kVnxErrParse;
        case QXmlStreamReader::StartElement:
            // Both counters rise on each start element. When the depth check fails first, the
            // element count is not raised, but the scan returns either way.
            if (++depth > kMaxDepth || ++elements > kMaxElements)
                return kVnxErrLimit;
            // Only the first start element is checked: it must be CxF in the CxF3 namespace.
            if (!sawRoot) {
                sawRoot = true;
                if (reader.namespaceUri() != kNamespace || reader.name() != QLatin1String("CxF"))
                    return kVnxErrParse;
            }
            if (reader.name() == QLatin1String("Object") && ++objects > kMaxColors)
                return kVnxErrLimit;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // A reader error covers malformed or truncated XML. No root at all, as in an empty input, is
    // also a parse error.
    if (reader.hasError() || !sawRoot)
        return kVnxErrParse;
    return kVnxNoErr;
}

// Children in the CxF3 namespace; text nodes and comments aside.
QList<QDomElement> children(const QDomElement &parent)
{
    QList<QDomElement> out;
    // Each element child is kept whatever its namespace; callers check names with isCc.
    for (QDomNode n = parent.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isElement())
            out.append(n.toElement());
    }
    return out;
}

bool isCc(const QDomElement &e, const char *name)
{
    // localName is filled only because fromXml parses with namespace processing turned on.
    return e.namespaceURI() == kNamespace && e.localName() == QLatin1String(name);
}

// Every child must be `childName` with both Name and Value; anything else, or a pair the map
// refuses, fails the whole read. Pairs are set in document order, and a parent with no children
// reads as true.
bool readPairs(const QDomElement &parent, const char *childName, _VnxNameValueMap &map)
{
    for (const QDomElement &e : children(parent)) {
        if (!isCc(e, childName) || !e.hasAttribute(QStringLiteral("Name"))
            || !e.hasAttribute(QStringLiteral("Value")))
            return false;
        if (!map.set(e.attribute(QStringLiteral("Name")), e.attribute(QStringLiteral("Value"))))
            return false;
    }
    return true;
}

// Splits on whitespace and parses tokens one at a time. The count check runs before a token is
// parsed, so exactly maxCount values pass. With maxCount 8, a ninth token returns kVnxErrLimit.
// Text with no tokens is a parse error, and `values` is replaced only on success.
int readValueList(const QString &text, std::vector<double> &values, int maxCount)
{
    // Token by token, so a text of millions of values stops at the limit instead of being
    // split whole first.
    std::vector<double> read;
    const int n = text.size();
    int i = 0;
    while (i < n) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        const int start = i;
        while (i < n && !text.at(i).isSpace())
            ++i;
        if (int(read.size()) >= maxCount)
            return kVnxErrLimit;
        double v;
        if (!parseNumber(text.mid(start, i - start), v))
            return kVnxErrParse;
        read.push_back(v);
    }
    if (read.empty())
        return kVnxErrParse;
    values = std::move(read);
    return kVnxNoErr;
}

// A ColorValues element must hold exactly one element child, in the CxF3 namespace, naming the
// colour's form.
int readColor(const QDomElement &valuesElement, _VnxColor &color)
{
    const QList<QDomElement> list = children(valuesElement);
    if (list.size() != 1)
        return kVnxErrParse;
    const QDomElement &e = list.first();
    if (e.namespaceURI() != kNamespace)
        return kVnxErrParse;
    for (const ComponentSpace &cs : kComponentSpaces) {
        if (e.localName() != QLatin1String(cs.element))
            continue;
        const QList<QDomElement> parts = children(e);
        int n = 0;
        // n is the number of child names: 3 for XYZ, Lab, xyY and RGB, and 4 for CMYK.
        while (n < 4 && cs.children[n])
            ++n;
        if (parts.size() != n)
            return kVnxErrParse;
        color.space = cs.space;
        // coords is sized first so each child can be written at its order index rather than
        // appended.
        color.coords.assign(size_t(n), 0.0);
        for (int i = 0; i < n; ++i) {
            if (!isCc(parts.at(i), cs.children[i])
                || !parseNumber(parts.at(i).text(), color.coords[size_t(cs.order[i])]))
                return kVnxErrParse;
        }
        return kVnxNoErr;
    }
    if (e.localName() == kSpectrum) {
        const QString increment = e.attribute(QStringLiteral("Increment"));
        // StartWL must be the exact text "380"; "380.0" fails. The increment must be the exact
        // text "10" or "5".
        if (e.attribute(QStringLiteral("StartWL")) != QLatin1String("380")
            || (increment != QLatin1String("10") && increment != QLatin1String("5")))
            return kVnxErrParse;
        const int status = readValueList(e.text(), color.coords, kMaxSpectralValues);
        if (status != kVnxNoErr)
            return status;
        // Written back, 81 values take the 5 nm increment and any other count 10 nm; a spectrum
        // that would come back with another increment than its own is not read.
        if ((color.coords.size() == kSpectrum5nmValues) != (increment == QLatin1String("5")))
            return kVnxErrParse;
        color.space = kVnxColorSpaceSpectral;
        return kVnxNoErr;
    }
    if (e.localName() == kDeviceN) {
        // DeviceN takes at most 8 values, and fewer than 5 fail next.
        const int status = readValueList(e.text(), color.coords, 8);
        if (status != kVnxNoErr)
            return status;
        if (color.coords.size() < 5)
            return kVnxErrParse;
        // The space is Device5 plus the count minus 5. For example, 7 values give
        // kVnxColorSpaceDevice5 + 2.
        color.space = kVnxColorSpaceDevice5 + int(color.coords.size()) - 5;
        return kVnxNoErr;
    }
    return kVnxErrParse;
}

// Colours are appended to doc.colors in document order. On failure the entries already appended
// stay in doc, which fromXml then drops.
int readObjects(const QDomElement &collection, Cxf3Document &doc)
{
    for (const QDomElement &object : children(collection)) {
        const QString group = object.attribute(QStringLiteral("ObjectType"));
        // The ObjectType attribute must be present and non-empty; it becomes the entry's group.
        if (!isCc(object, "Object") || group.isEmpty())
            return kVnxErrParse;
        // Other CxF3 object parts (a creation date, tags) carry nothing the record uses.
        QList<QDomElement> values;
        for (const QDomElement &part : children(object))
            if (isCc(part, "ColorValues"))
                values.append(part);
        // An object must hold exactly one ColorValues, not zero or two.
        if (values.size() != 1)
            return kVnxErrParse;
        Cxf3Document::Entry entry;
        entry.group = group;
        const int status = readColor(values.first(), entry.color);
        if (status != kVnxNoErr)
            return status;
        doc.colors.append(entry);
    }
    return kVnxNoErr;
}

// Any child other than DisplayProfileParameters or CustomAttributes fails the read.
int readCustomResources(const QDomElement &resources, Cxf3Document &doc)
{
    for (const QDomElement &e : children(resources)) {
        if (isCc(e, "DisplayProfileParameters")) {
            // Parameters are gathered as name/value pairs and converted together by fromValues. A
            // Parameter lacking an attribute contributes an empty string for it.
            ProfileParamsText::Values values;
            for (const QDomElement &p : children(e)) {
                if (isCc(p, "Dictionary")) {
                    // Dictionary entries go straight into params.dictionary, so they are set even
                    // when fromValues later fails.
                    if (!readPairs(p, "Entry", doc.params.dictionary))
                        return kVnxErrParse;
                } else if (isCc(p, "Parameter")) {
                    values.append({p.attribute(QStringLiteral("Name")),
                        p.attribute(QStringLiteral("Value"))});
                } else {
                    return kVnxErrParse;
                }
            }
            if (!ProfileParamsText::fromValues(values, doc.params))
                return kVnxErrParse;
            doc.hasParams = true;
        } else if (isCc(e, "CustomAttributes")) {
            if (!readPairs(e, "Attribute", doc.attributes))
                return kVnxErrParse;
        } else {
            return kVnxErrParse;
        }
    }
    return kVnxNoErr;
}

} // namespace

// Format, writer and record versions in the order toXml writes the three Tag pairs.
Cxf3Document::Cxf3Document()
    : versions {QStringLiteral("3.0"), QStringLiteral("1.0"), QStringLiteral("1")}
{ }

// A surrogate pair is copied as a unit, and a surrogate with no partner is dropped. For example,
// "a", U+0001, "b" becomes "ab", because U+0001 is a control character other than tab, LF or CR.
QString Cxf3Document::xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
            continue;
        }
        const ushort u = c.unicode();
        const bool control = u < 0x20 && u != 0x9 && u != 0xA && u != 0xD;
        if (!control && !c.isSurrogate() && u != 0xFFFE && u != 0xFFFF)
            out.append(c);
    }
    return out;
}

// The results of set are ignored, so a refused entry is skipped without stopping the rest. `to` is
// not cleared first.
void Cxf3Document::setXmlEntries(const _VnxNameValueMap &from, _VnxNameValueMap &to)
{
    // The map refuses a name left empty.
    for (const auto &entry : from.entries)
        to.set(xmlText(entry.first), xmlText(entry.second));
}

QByteArray Cxf3Document::toXml() const
{
    Writer w;
    // The XML declaration is added as a processing instruction, because QDomDocument writes none
    // by itself.
    w.doc.appendChild(w.doc.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = w.doc.createElement(kPrefix + QStringLiteral("CxF"));
    root.setAttribute(QStringLiteral("xmlns:cc"), kNamespace);
    w.doc.appendChild(root);

    QDomElement info = w.element(root, QStringLiteral("FileInformation"));
    w.textElement(info, QStringLiteral("Creator"), QStringLiteral("Vetrix"));
    if (!creationDate.isEmpty())
        w.textElement(info, QStringLiteral("CreationDate"), creationDate);
    w.textElement(
        info, QStringLiteral("Description"), QStringLiteral("Display calibration record"));
    const char *versionNames[3] = {"FormatVersion", "WriterVersion", "RecordVersion"};
    for (int i = 0; i < 3; ++i)
        w.pair(info, QStringLiteral("Tag"), QString::fromLatin1(versionNames[i]), versions.at(i));

    QDomElement resources = w.element(root, QStringLiteral("Resources"));
    QDomElement collection = w.element(resources, QStringLiteral("ObjectCollection"));
    // Name numbers count per group from 1, while Id counts over all objects. Groups A, B, A give
    // the names "A 1", "B 1", "A 2" and the Ids o1, o2, o3.
    QHash<QString, int> perGroup;
    int id = 0;
    for (const Entry &entry : colors) {
        QDomElement object = w.element(collection, QStringLiteral("Object"));
        object.setAttribute(QStringLiteral("ObjectType"), entry.group);
        object.setAttribute(QStringLiteral("Name"),
            QStringLiteral("%1 %2").arg(entry.group).arg(++perGroup[entry.group]));
        object.setAttribute(QStringLiteral("Id"), QStringLiteral("o%1").arg(++id));
        QDomElement values = w.element(object, QStringLiteral("ColorValues"));
        w.color(values, entry.color);
    }

    // CustomResources is written only when there is something to put in it. Parameters come before
    // the Dictionary; the reader accepts either order.
    if (hasParams || !attributes.entries.isEmpty()) {
        QDomElement custom = w.element(root, QStringLiteral("CustomResources"));
        if (hasParams) {
            QDomElement p = w.element(custom, QStringLiteral("DisplayProfileParameters"));
            for (const auto &v : ProfileParamsText::toValues(params))
                w.pair(p, QStringLiteral("Parameter"), v.first, v.second);
            QDomElement dict = w.element(p, QStringLiteral("Dictionary"));
            for (const auto &e : params.dictionary.entries)
                w.pair(dict, QStringLiteral("Entry"), e.first, e.second);
        }
        if (!attributes.entries.isEmpty()) {
            QDomElement a = w.element(custom, QStringLiteral("CustomAttributes"));
            for (const auto &e : attributes.entries)
                w.pair(a, QStringLiteral("Attribute"), e.first, e.second);
        }
    }
    // toByteArray(1) indents nested elements by one space.
    return w.doc.toByteArray(1);
}

int Cxf3Document::fromXml(const QByteArray &xml, Cxf3Document &out)
{
    const int scan = prescan(xml);
    if (scan != kVnxNoErr)
        return scan;
    QDomDocument dom;
    // The true argument turns on namespace processing, which isCc's namespaceURI and localName
    // checks need.
    if (!dom.setContent(xml, true))
        return kVnxErrParse;

    Cxf3Document doc;
    // Versions start blank so a Tag missing from the input reads as empty rather than as the
    // constructor's defaults.
    doc.versions = QStringList {QString(), QString(), QString()};
    const QDomElement root = dom.documentElement();
    bool sawInfo = false;
    for (const QDomElement &section : children(root)) {
        int status = kVnxNoErr;
        if (isCc(section, "FileInformation")) {
            sawInfo = true;
            for (const QDomElement &e : children(section)) {
                if (isCc(e, "CreationDate")) {
                    // The text is kept, trimmed and unchanged, only when it parses as an ISO date;
                    // otherwise the date becomes empty. A later CreationDate overwrites an earlier
                    // one.
                    const QDateTime when = QDateTime::fromString(e.text().trimmed(), Qt::ISODate);
                    doc.creationDate = when.isValid() ? e.text().trimmed() : QString();
                }
                if (!isCc(e, "Tag"))
                    continue;
                const QString name = e.attribute(QStringLiteral("Name"));
                // Tags with other names are skipped.
                const int index = name == QLatin1String("FormatVersion") ? 0
                    : name == QLatin1String("WriterVersion")             ? 1
                    : name == QLatin1String("RecordVersion")             ? 2
                                                                         : -1;
                if (index >= 0)
                    doc.versions[index] = e.attribute(QStringLiteral("Value"));
            }
        } else if (isCc(section, "Resources")) {
            // Children of Resources other than ObjectCollection are ignored. Each collection's
            // status is checked as soon as it is read.
            for (const QDomElement &r : children(section)) {
                if (isCc(r, "ObjectCollection"))
                    status = readObjects(r, doc);
                if (status != kVnxNoErr)
                    return status;
            }
        } else if (isCc(section, "CustomResources")) {
            status = readCustomResources(section, doc);
        }
        if (status != kVnxNoErr)
            return status;
    }
    // FileInformation is the one section the input must contain; other unknown sections at root
    // level are skipped.
    if (!sawInfo)
        return kVnxErrParse;
    out = doc;
    return kVnxNoErr;
}
