/*
 * Implements a skinned Qt style on top of Fusion through QProxyStyle. Widget parts are drawn from
 * PNG pieces in a skin folder, sized and placed by those pieces, and coloured by palettes read
 * from a text config in the same folder. The constructor loads everything once: for each drawn
 * component a grid of images indexed by state and piece, a map of single images keyed by file
 * name, and per-component encroachment and palette values. Lookups that miss return one shared
 * null image, so a missing file paints nothing instead of failing. drawBorder is the shared
 * nine-slice painter behind most primitives and controls, and a repeating timer animates the glow
 * around default buttons, while polish sets fonts and palettes by widget class and records push
 * buttons for that glow.
 */
#include "OstrelStyle.h"

#include "LookResources.h"

#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>

#include <cmath>

namespace {

// Order matters: a component's position here is the component number used to build its file names
// and to match config lines.
const char *const kComponentNames[]
    = {"Button", "ButtonSmall", "TabsLarge", "TabsSmall", "FrameThin", "TextField", "ScrollBar",
        "FrameLarge", "PatchScanSelector", "RoundShadowFrame", "SquareShadowFrame", "ButtonGlow"};

// Loaded under these exact names into the single-image map, so every singleImage() lookup must use
// the same spelling.
const char *const kSingleImages[] = {"Radiobutton_ON.png", "Radiobutton_OFF.png",
    "Radiobutton_ONDisabled.png", "Radiobutton_OFFDisabled.png", "Checkbox_Pr.png",
    "Checkbox_Hov.png", "Checkbox.png", "ProgressbarGroove.png", "ProgressbarIndicator.png"};

// Custom metric and primitive ids accepted by pixelMetric and drawPrimitive, placed above Qt's
// custom bases so they cannot collide with built-in values.
constexpr uint kPatchScanTop = QStyle::PM_CustomBase + 2;
constexpr uint kPatchScanBottom = QStyle::PM_CustomBase + 3;
constexpr uint kPatchScanLeft = QStyle::PM_CustomBase + 4;
constexpr uint kPatchScanRight = QStyle::PM_CustomBase + 5;
constexpr uint kPatchScanSelector = QStyle::PE_CustomBase + 4;
constexpr uint kRoundShadowFrame = QStyle::PE_CustomBase + 5;
constexpr uint kSquareShadowFrame = QStyle::PE_CustomBase + 6;

const QString kSkinConfig = QStringLiteral("skin.cfg");
// Byte limit for one readLine call; a longer line is read in several chunks, and each chunk is
// handled as a line of its own.
constexpr qint64 kSkinConfigLineLimit = 1024;

QStringList toList(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list << QString::fromLatin1(name);
    return list;
}

// Non-numbers parse as 0, and results are clamped to 0..255; for example, "300" gives 255 and "-5"
// gives 0.
int colourValue(const QString &text)
{
    return qBound(0, text.trimmed().toInt(), 255);
}

// A null base hands QProxyStyle no style, so it falls back to the application's default style.
QStyle *makeBaseStyle()
{
    QStyle *base = QStyleFactory::create(QStringLiteral("Fusion"));
    if (!base)
        qWarning() << "OstrelStyle.cpp: the Fusion base style is not available";
    return base;
}

} // namespace

OstrelStyle::OstrelStyle(const QString &skinFolder, int glowIntervalMs)
    : QProxyStyle(makeBaseStyle())
    , m_skinFolder(skinFolder.isEmpty() ? defaultSkinFolder() : skinFolder)
{
    // The skin names "Arial"; Debian's metric-compatible face stands in for it.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));

    // Needs m_skinFolder, which the initializer list has already set, and runs before the timer is
    // wired.
    loadEverything();

    // The timer runs only while a default button glows on screen: the first paint of one
    // starts it, and it stops itself when none is left, so an idle program is not woken.
    connect(&m_glowTimer, &QTimer::timeout, this, &OstrelStyle::onGlowTimerUpdate);
    m_glowTimer.setInterval(glowIntervalMs);
}

OstrelStyle::~OstrelStyle()
{
    // The timer is stopped explicitly, before the proxy style and its base are torn down.
    m_glowTimer.stop();
}

QStringList OstrelStyle::componentNames()
{
    QStringList names;
    for (const char *name : kComponentNames)
        names << QString::fromLatin1(name);
    return names;
}

// Each state name is a file-name segment, and its position is the row that getImageFor returns;
// for example, Button "EnabledHover" is row 3.
QStringList OstrelStyle::stateNames(int component)
{
    switch (component) {
    case Button:
    case ButtonSmall:
        return toList({"Enabled", "Disabled", "EnabledPressed", "EnabledHover", "DisabledPressed"});
    case ScrollBar:
        return toList({"H", "V"});
    default:
        return toList({"Enabled", "Disabled"});
    }
}

// A piece's position in the list is its piece index; the piece constants TL..Fill index into these
// nine.
QStringList OstrelStyle::pieceNames(int component)
{
    const QStringList nine = toList({"TL", "T", "TR", "R", "BR", "B", "BL", "L", "Fill"});
    switch (component) {
    case TabsLarge:
    case TabsSmall:
        // Tab components add five inner pieces after the nine shared ones.
        return nine + toList({"IIL", "IL", "IT", "IR", "IIR"});
    case ScrollBar:
        // Scroll bars use twelve pieces of their own instead of the nine-slice set.
        return toList({"Button1", "ButtonIcon1", "TrackCap1", "TrackEnd1", "Track", "TrackEnd2",
            "TrackCap2", "Button2", "ButtonIcon2", "ThumbCap1", "Thumb", "ThumbCap2"});
    default:
        return nine;
    }
}

QStringList OstrelStyle::singleImageNames()
{
    QStringList names;
    for (const char *name : kSingleImages)
        names << QString::fromLatin1(name);
    return names;
}

QString OstrelStyle::defaultSkinFolder()
{
    return LookResources::imageFolder();
}

// ---------------------------------------------------------------------------------------------
// Skin loading

void OstrelStyle::loadEverything()
{
    // Every table is reset before loading, so the loaded state depends only on the skin folder and
    // the palette current at the time of the call.
    m_fallback = QImage();
    m_imageSets = QVector<ImageSet>(DrawnComponentCount);
    m_encroachments = QVector<int>(DrawnComponentCount, 0);
    m_applicationPalette = QGuiApplication::palette();
    // Each component starts as a copy of the application palette taken before the config is read,
    // so later whole-application "palette" lines do not reach these copies.
    m_componentPalettes = QVector<QPalette>(DrawnComponentCount, m_applicationPalette);

    const QStringList names = componentNames();
    for (int component = 0; component < DrawnComponentCount; ++component) {
        const QStringList states = stateNames(component);
        const QStringList pieces = pieceNames(component);
        loadImageSet(component, states.size(), pieces.size(), names, states, pieces);
    }
    for (const QString &name : singleImageNames()) {
        QImage image(m_skinFolder + QLatin1Char('/') + name);
        if (image.isNull())
            qWarning().noquote() << "OstrelStyle.cpp: skin image missing:" << name;
        m_singleImages.insert(name, image);
    }
    // The config is read last, so its palette lines apply on top of the copies just made.
    readSkinConfig();
}

void OstrelStyle::loadImageSet(int component, int stateCount, int pieceCount,
    const QStringList &names, const QStringList &states, const QStringList &pieces)
{
    // A grid of stateCount rows by pieceCount columns; a slot stays null until its file loads.
    ImageSet set(stateCount, QVector<QImage>(pieceCount));
    int missing = 0;
    for (int state = 0; state < stateCount; ++state) {
        for (int piece = 0; piece < pieceCount; ++piece) {
            // The file name is component + state + piece; for example, Button, EnabledHover and TL
            // give "ButtonEnabledHoverTL.png".
            const QString file = m_skinFolder + QLatin1Char('/') + names.at(component)
                + states.at(state) + pieces.at(piece) + QStringLiteral(".png");
            QImage image(file);
            if (image.isNull())
                ++missing;
            else
                set[state][piece] = image;
        }
    }
    // Missing files are counted and reported once per component. Their slots stay null, and
    // imageAt later returns the fallback for them.
    if (missing > 0)
        qWarning().noquote() << "OstrelStyle.cpp:" << missing << "skin images missing for"
                             << names.at(component);
    m_imageSets[component] = set;
}

void OstrelStyle::readSkinConfig()
{
    QFile file(m_skinFolder + QLatin1Char('/') + kSkinConfig);
    // A missing config file is allowed; the skin then runs on its images and the application
    // palette alone.
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine(kSkinConfigLineLimit);
        // Bytes after an embedded NUL are dropped, so the line ends there.
        const int nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        handleSkinConfigLine(QString::fromLatin1(bytes));
    }
}

void OstrelStyle::handleSkinConfigLine(const QString &line)
{
    // Words are separated by spaces, and runs of spaces count as one. The last word keeps the
    // line's newline, which is why numeric values are trimmed before they are parsed.
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString first = words.at(0).toLower();
    // "palette ROLE R G B" sets the application palette; for example, "palette disabled-text 128
    // 128 128". Lines with fewer words fall through to the component check.
    if (first == QLatin1String("palette") && words.size() >= 5) {
        addPaletteItem(words.at(1), words.at(2), words.at(3), words.at(4));
        return;
    }
    const QStringList names = componentNames();
    // Handles "<Component> encroachment N" and "<Component> palette ROLE R G B", with the
    // component name matched case-insensitively against componentNames().
    for (int component = 0; component < DrawnComponentCount; ++component) {
        if (names.at(component).toLower() != first || words.size() < 2)
            continue;
        const QString keyword = words.at(1).toLower();
        if (keyword == QLatin1String("encroachment")) {
            // A non-number stores 0.
            if (words.size() >= 3)
                m_encroachments[component] = words.at(2).trimmed().toInt();
        } else if (keyword == QLatin1String("palette") && words.size() >= 6) {
            addPaletteItem(
                DrawnComponent(component), words.at(2), words.at(3), words.at(4), words.at(5));
        }
    }
}

void OstrelStyle::addPaletteItem(QPalette &palette, const QString &role, const QString &red,
    const QString &green, const QString &blue) const
{
    // Role names accepted in config lines, all lower case; an unknown role makes the line do
    // nothing.
    static const QHash<QString, QPalette::ColorRole> roles = {
        {QStringLiteral("windowtext"), QPalette::WindowText},
        {QStringLiteral("button"), QPalette::Button},
        {QStringLiteral("light"), QPalette::Light},
        {QStringLiteral("midlight"), QPalette::Midlight},
        {QStringLiteral("dark"), QPalette::Dark},
        {QStringLiteral("mid"), QPalette::Mid},
        {QStringLiteral("text"), QPalette::Text},
        {QStringLiteral("brighttext"), QPalette::BrightText},
        {QStringLiteral("buttontext"), QPalette::ButtonText},
        {QStringLiteral("base"), QPalette::Base},
        {QStringLiteral("window"), QPalette::Window},
        {QStringLiteral("shadow"), QPalette::Shadow},
        {QStringLiteral("highlight"), QPalette::Highlight},
        {QStringLiteral("highlightedtext"), QPalette::HighlightedText},
        {QStringLiteral("link"), QPalette::Link},
        {QStringLiteral("linkvisited"), QPalette::LinkVisited},
        {QStringLiteral("alternatebase"), QPalette::AlternateBase},
        {QStringLiteral("tooltiptext"), QPalette::ToolTipText},
    };

    QString name = role.toLower();
    bool hasGroup = true;
    QPalette::ColorGroup group = QPalette::All;
    // A "normal" or "disabled" prefix picks a colour group, and with no prefix the colour goes to
    // every group. "normal" maps to Active only, so Inactive keeps its old colour.
    if (name.startsWith(QLatin1String("normal"))) {
        group = QPalette::Active;
        name.remove(0, 6);
    } else if (name.startsWith(QLatin1String("disabled"))) {
        group = QPalette::Disabled;
        name.remove(0, 8);
    } else {
        hasGroup = false;
    }
    // One separator after the prefix is allowed, so "normal-button", "normal_button" and
    // "normalbutton" all mean Active Button.
    if (name.startsWith(QLatin1Char('-')) || name.startsWith(QLatin1Char('/'))
        || name.startsWith(QLatin1Char('_')))
        name.remove(0, 1);

    const auto found = roles.constFind(name);
    if (found == roles.constEnd())
        return;
    // Channels are clamped by colourValue, so a bad number still gives a valid colour.
    const QBrush brush(QColor(colourValue(red), colourValue(green), colourValue(blue)));
    if (hasGroup)
        palette.setBrush(group, found.value(), brush);
    else
        palette.setBrush(found.value(), brush);
}

void OstrelStyle::addPaletteItem(DrawnComponent component, const QString &role, const QString &red,
    const QString &green, const QString &blue)
{
    // Out-of-range components are ignored instead of indexing past the table.
    if (component < 0 || component >= DrawnComponentCount)
        return;
    addPaletteItem(m_componentPalettes[component], role, red, green, blue);
}

void OstrelStyle::addPaletteItem(
    const QString &role, const QString &red, const QString &green, const QString &blue)
{
    addPaletteItem(m_applicationPalette, role, red, green, blue);
}

int OstrelStyle::encroachment(DrawnComponent component) const
{
    // Components outside the table report 0.
    return component >= 0 && component < DrawnComponentCount ? m_encroachments.at(component) : 0;
}

QPalette OstrelStyle::componentPalette(DrawnComponent component) const
{
    // Components outside the table get the application palette.
    return component >= 0 && component < DrawnComponentCount ? m_componentPalettes.at(component)
                                                             : m_applicationPalette;
}

// ---------------------------------------------------------------------------------------------
// Image lookup and nine-slice drawing

const QImage &OstrelStyle::imageAt(int component, int stateIndex, int piece) const
{
    // Every miss, whether an out-of-range index or an unloaded file, returns the shared null
    // image, whose width and height are 0.
    if (component < 0 || component >= m_imageSets.size())
        return m_fallback;
    const ImageSet &set = m_imageSets.at(component);
    if (stateIndex < 0 || stateIndex >= set.size() || piece < 0
        || piece >= set.at(stateIndex).size())
        return m_fallback;
    const QImage &image = set.at(stateIndex).at(piece);
    return image.isNull() ? m_fallback : image;
}

const QImage &OstrelStyle::getImageFor(int component, QStyle::State state, int piece) const
{
    // Maps the option state to a row of stateNames(). For buttons: 0 Enabled, 1 Disabled, 2
    // EnabledPressed, 3 EnabledHover, 4 DisabledPressed. Pressed wins over hover, so enabled,
    // hovered and sunken gives 2.
    const bool enabled = state & State_Enabled;
    int index = 0;
    switch (component) {
    case Button:
    case ButtonSmall: {
        const bool down = state & (State_Sunken | State_On);
        if (enabled)
            index = down ? 2 : (state & State_MouseOver) ? 3 : 0;
        else
            index = down ? 4 : 1;
        break;
    }
    // Text fields and scroll bars always use row 0; the scroll-bar orientation row is chosen by
    // callers that use imageAt directly.
    case TextField:
    case ScrollBar:
        index = 0;
        break;
    default:
        // Row 1 (Disabled) is used only when some state is set and Enabled is not among it, so an
        // option with no state at all draws as enabled.
        index = (state != State_None && !enabled) ? 1 : 0;
        break;
    }
    return imageAt(component, index, piece);
}

const QImage &OstrelStyle::singleImage(const QString &name) const
{
    const auto found = m_singleImages.constFind(name);
    // Unknown names get the null fallback, which draws nothing and measures 0 by 0.
    return found == m_singleImages.constEnd() ? m_fallback : found.value();
}

void OstrelStyle::drawBorder(
    QPainter *painter, DrawnComponent component, const QStyleOption *option) const
{
    if (!painter || !option)
        return;
    const QRect rect = option->rect;
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.right();
    const int bottom = rect.bottom();

    // The layout is measured from the row-0 corners; the state row only decides which images are
    // drawn.
    const int hTL = imageAt(component, 0, TL).height();
    const int hBL = imageAt(component, 0, BL).height();
    const int wTL = imageAt(component, 0, TL).width();
    const int wTR = imageAt(component, 0, TR).width();

    // Origins of the right and bottom corners in inclusive coordinates: a 100-px rect at x 0 with
    // a 10-px TR corner places that corner at x 90.
    const int xR = right - wTR + 1;
    const int yB = bottom - hBL + 1;
    // The gap between the corners; with 10-px corners on a 100-px rect, innerW is 80. A negative
    // value means the corners overlap.
    const int innerW = xR - (left + wTL);
    const int innerH = yB - (top + hTL);

    const auto piece
        = [&](int index) -> const QImage & { return getImageFor(component, option->state, index); };

    painter->save();
    // Too small for the corners: each piece keeps to its own quadrant or half.
    const bool tooSmall = innerW < 0 || innerH < 0;
    const int midX = (left + right) / 2;
    const int midY = (top + bottom) / 2;
    // Half sizes are rounded down; a 15-px width gives hw 7.
    const int hw = (right - left + 1) / 2;
    const int hh = (bottom - top + 1) / 2;
    const auto clipTo = [&](const QRect &clip) {
        if (tooSmall)
            painter->setClipRect(clip, Qt::ReplaceClip);
    };

    clipTo(QRect(QPoint(left, top), QPoint(midX, midY)));
    painter->drawImage(QPoint(left, top), piece(TL));
    clipTo(QRect(QPoint(left + hw, top), QPoint(left + 2 * hw - 1, top + hh - 1)));
    painter->drawImage(QPoint(xR, top), piece(TR));
    clipTo(QRect(QPoint(left, top + hh), QPoint(left + hw - 1, top + 2 * hh - 1)));
    painter->drawImage(QPoint(left, yB), piece(BL));
    clipTo(QRect(QPoint(midX, midY), QPoint(right, bottom)));
    painter->drawImage(QPoint(xR, yB), piece(BR));

    // Edges are stretched, not tiled, across the gap between the corners. Zero-size images (files
    // that never loaded) are skipped.
    if (innerW > 0) {
        const QImage &topEdge = piece(T);
        const QImage &bottomEdge = piece(B);
        clipTo(QRect(QPoint(left, top), QPoint(right, top + hh - 1)));
        if (topEdge.width() > 0)
            painter->drawImage(QRect(left + wTL, top, innerW, hTL), topEdge);
        clipTo(QRect(QPoint(left, top + hh), QPoint(right, top + 2 * hh - 1)));
        if (bottomEdge.width() > 0)
            painter->drawImage(QRect(left + wTL, yB, innerW, hBL), bottomEdge);
    }
    if (innerH > 0) {
        const QImage &leftEdge = piece(L);
        const QImage &rightEdge = piece(R);
        clipTo(QRect(QPoint(left, top), QPoint(left + hw - 1, bottom)));
        if (leftEdge.height() > 0)
            painter->drawImage(QRect(left, top + hTL, wTL, innerH), leftEdge);
        clipTo(QRect(QPoint(left + hw, top), QPoint(left + 2 * hw - 1, bottom)));
        if (rightEdge.height() > 0)
            painter->drawImage(QRect(xR, top + hTL, wTR, innerH), rightEdge);
    }
    // The clip is reset to the full rect before the fill.
    clipTo(rect);

    const QImage &fill = piece(Fill);
    // The fill is stretched over the whole inner area, and only when both gaps are positive.
    if (innerW > 0 && innerH > 0 && !fill.isNull())
        painter->drawImage(QRect(left + wTL, top + hTL, innerW, innerH), fill);
    // restore() also drops any clip set above, so the caller's painter state comes back unchanged.
    painter->restore();
}

// ---------------------------------------------------------------------------------------------
// Glow

void OstrelStyle::onGlowTimerUpdate()
{
    // The phase advances by a fixed step and wraps at the limit. The sine then maps it to an
    // opacity between 0 and 1; for example, phase 0 gives 0.5.
    m_glowPhase += kGlowPhaseStep;
    if (m_glowPhase > kGlowPhaseLimit)
        m_glowPhase -= kGlowPhaseLimit;
    m_glow = 0.5 + 0.5 * std::sin(m_glowPhase);

    // The loop runs over a copy, so changes to m_glowList while buttons repaint do not disturb it.
    const QList<QPushButton *> buttons = m_glowList;
    bool glowing = false;
    for (QPushButton *button : buttons) {
        // Only visible default buttons are repainted; repaint() paints at once instead of queueing
        // an update.
        if (button->isVisible() && button->isDefault()) {
            button->repaint();
            glowing = true;
        }
    }
    // With no glowing button left the timer stops, and m_glow keeps its last value until the next
    // start.
    if (!glowing)
        m_glowTimer.stop();
}

void OstrelStyle::onDefaultButtonDestroyed(QObject *object)
{
    // Every entry for the object is removed. The comparison is made on QObject pointers because
    // the QPushButton part is already destroyed when destroyed() fires.
    m_glowList.erase(
        std::remove_if(m_glowList.begin(), m_glowList.end(),
            [object](QPushButton *button) { return static_cast<QObject *>(button) == object; }),
        m_glowList.end());
}

int OstrelStyle::glowListCount(const QPushButton *button) const
{
    // Counts how many entries the list holds for a button; polish appends one each time it runs on
    // that button.
    return int(m_glowList.count(const_cast<QPushButton *>(button)));
}

// ---------------------------------------------------------------------------------------------
// Polish

void OstrelStyle::polish(QWidget *widget)
{
    // The base style polishes first, and the skin's fonts and palettes then override it.
    QProxyStyle::polish(widget);
    if (!widget)
        return;

    QFont font = widget->font();
    // Only fonts sized in points switch to the skin face and its fixed size; pixel-sized fonts
    // keep their own family and size.
    const bool hadPointSize = font.pointSizeF() > 0;
    if (hadPointSize) {
        // "Arial" resolves through the substitution registered in the constructor.
        font.setFamily(QStringLiteral("Arial"));
        font.setPointSizeF(double(40.0f / 3.0f));
        font.setStyleStrategy(QFont::StyleStrategy(
            QFont::PreferDevice | QFont::PreferQuality | QFont::PreferAntialias));
        widget->setFont(font);
    }

    // Each push button turns demibold and is appended to the glow list. The destroyed connection
    // removes it from the list before its pointer could dangle.
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        font.setWeight(QFont::DemiBold);
        button->setFont(font);
        connect(button, &QObject::destroyed, this, &OstrelStyle::onDefaultButtonDestroyed);
        m_glowList.append(button);
    } else if (qobject_cast<QComboBox *>(widget)) {
        font.setWeight(QFont::DemiBold);
        widget->setFont(font);
    } else if (auto *box = qobject_cast<QMessageBox *>(widget)) {
        QPalette palette = box->palette();
        palette.setBrush(QPalette::Window, QBrush(palette.color(QPalette::AlternateBase)));
        box->setPalette(palette);
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        // The frame shadow of a label selects its look: Sunken labels become demibold BrightText,
        // and Raised labels take a smaller fixed size.
        if (label->frameShadow() == QFrame::Sunken) {
            QPalette palette = label->palette();
            palette.setBrush(QPalette::WindowText, QBrush(palette.color(QPalette::BrightText)));
            label->setPalette(palette);
            font.setWeight(QFont::DemiBold);
            // 16 pt only when the font had a point size; a pixel-sized font turns demibold but
            // keeps its size.
            if (hadPointSize)
                font.setPointSize(16);
            label->setFont(font);
        } else if (label->frameShadow() == QFrame::Raised && hadPointSize) {
            font.setPointSizeF(double(32.0f / 3.0f));
            label->setFont(font);
        }
    } else if (qobject_cast<QTabBar *>(widget)) {
        font.setWeight(QFont::DemiBold);
        font.setPointSize(16);
        widget->setFont(font);
    } else if (qobject_cast<QHeaderView *>(widget)) {
        // Column heads are drawn on the light button colour, not on the skin's blue faces: the
        // white button text of those would vanish there.
        QPalette palette = widget->palette();
        // Only the Active and Inactive groups change; disabled headers keep their palette's own
        // button text.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(
                group, QPalette::ButtonText, palette.color(group, QPalette::WindowText));
        widget->setPalette(palette);
    }
}

void OstrelStyle::polish(QApplication *application)
{
    QProxyStyle::polish(application);
    if (!application)
        return;
    // Starts from the current palette, but polish(QPalette&) replaces it wholesale with the
    // palette read from the skin config.
    QPalette palette = QGuiApplication::palette();
    polish(palette);
    QApplication::setPalette(palette);
}

void OstrelStyle::polish(QPalette &palette)
{
    // The incoming palette is discarded, so every caller receives the skin's application palette.
    palette = m_applicationPalette;
}

// ---------------------------------------------------------------------------------------------
// Text

void OstrelStyle::drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &pal,
    bool enabled, const QString &text, QPalette::ColorRole textRole) const
{
    // Calls QStyle's implementation directly, bypassing the Fusion base.
    QStyle::drawItemText(painter, rect, flags, pal, enabled, text, textRole);
}

void OstrelStyle::drawItemTextShadow(QPainter *painter, const QRect &rect, int flags,
    const QPalette &pal, bool enabled, const QString &text, QPalette::ColorRole textRole) const
{
    // The shadow is drawn 3 px right and 2 px down, always in the Dark role whatever role is asked
    // for.
    Q_UNUSED(textRole)
    QStyle::drawItemText(painter, rect.translated(3, 2), flags, pal, enabled, text, QPalette::Dark);
}

int OstrelStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
    QStyleHintReturn *returnData) const
{
    // Disabled text is drawn plainly, without etching or dithering.
    if (hint == SH_EtchDisabledText || hint == SH_DitherDisabledText)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

// ---------------------------------------------------------------------------------------------
// Metrics and sizes

int OstrelStyle::pixelMetric(
    PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // The metric is cast to uint so the custom ids, which lie outside the enum's named values, can
    // be switch cases.
    switch (uint(metric)) {
    case PM_ButtonMargin:
        // The button margin is the top edge's height plus half the left edge's height; edges of 6
        // and 20 give 16.
        return imageAt(Button, 0, T).height() + imageAt(Button, 0, L).height() / 2;
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        return 0;
    case PM_DefaultFrameWidth:
        // Combo boxes get a wider frame than every other widget.
        return qobject_cast<const QComboBox *>(widget) ? 10 : 1;
    case PM_ComboBoxFrameWidth:
        return 3;
    case PM_ProgressBarChunkWidth:
        return 1;
    case PM_IndicatorWidth:
        // Indicator sizes come from the images, so a missing image gives 0.
        return singleImage(QStringLiteral("Checkbox_Pr.png")).width();
    case PM_IndicatorHeight:
        return singleImage(QStringLiteral("Checkbox_Pr.png")).height();
    case PM_ExclusiveIndicatorWidth:
        return singleImage(QStringLiteral("Radiobutton_ON.png")).width();
    case PM_ExclusiveIndicatorHeight:
        return singleImage(QStringLiteral("Radiobutton_ON.png")).height();
    case PM_DialogButtonsButtonHeight:
        return 500;
    case PM_TabBarTabHSpace:
    case PM_TabBarTabVSpace:
    case PM_TabBarBaseHeight:
    case PM_TabBarBaseOverlap:
    case PM_TabBarTabShiftHorizontal:
    case PM_TabBarTabShiftVertical:
        // All tab spacing metrics go to tabMetric, together with the option.
        return tabMetric(metric, option);
    case kPatchScanTop:
        // Patch-scan margins are the thicknesses of that component's edge pieces.
        return imageAt(PatchScanSelector, 0, T).height();
    case kPatchScanBottom:
        return imageAt(PatchScanSelector, 0, B).height();
    case kPatchScanLeft:
        return imageAt(PatchScanSelector, 0, L).width();
    case kPatchScanRight:
        return imageAt(PatchScanSelector, 0, R).width();
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize OstrelStyle::sizeFromContents(
    ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const
{
    // Corner sizes of the Button skin, used below for push buttons and combo boxes alike.
    const int wTL = imageAt(Button, 0, TL).width();
    const int wTR = imageAt(Button, 0, TR).width();
    const int hTL = imageAt(Button, 0, TL).height();
    const int hBL = imageAt(Button, 0, BL).height();
    switch (type) {
    case CT_PushButton: {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (!button)
            return size;
        // Flat buttons have no skinned panel, so the base style sizes them.
        if (button->features & QStyleOptionButton::Flat)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const int margin = pixelMetric(PM_ButtonMargin, option, widget);
        // Contents plus both corners and the margin, never below the two corners together: a 50-px
        // label with 8-px corners and margin 16 gives 82.
        const int width = qMax(size.width() + wTL + wTR + margin, wTL + wTR);
        const int height = qMax(size.height() + margin, hTL + hBL);
        return QSize(width, height);
    }
    case CT_ComboBox:
        if (!qstyleoption_cast<const QStyleOptionComboBox *>(option))
            return size;
        // Combo boxes add both corners and a fixed extra width, and both corner heights.
        return QSize(size.width() + wTL + wTR + 23, size.height() + hTL + hBL);
    case CT_TabBarTab:
        return tabSize(option, size);
    case CT_TabWidget:
        return tabWidgetSize(option, size);
    default:
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
}

QRect OstrelStyle::subElementRect(
    SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    switch (element) {
    case SE_FrameContents:
        // Frame contents lie inside the FrameThin corners, on all four sides.
        return option->rect.adjusted(imageAt(FrameThin, 0, TL).width(),
            imageAt(FrameThin, 0, TL).height(), -imageAt(FrameThin, 0, TR).width(),
            -imageAt(FrameThin, 0, BL).height());
    case SE_TabWidgetTabPane:
        // The tab pane starts below one tab row's vertical space, and the contents one pixel
        // further in.
        return option->rect.adjusted(0, pixelMetric(PM_TabBarTabVSpace, option, widget), 0, 0);
    case SE_TabWidgetTabContents:
        return option->rect.adjusted(1, pixelMetric(PM_TabBarTabVSpace, option, widget) + 1, 0, 0);
    default:
        return QProxyStyle::subElementRect(element, option, widget);
    }
}

QRect OstrelStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
    SubControl subControl, const QWidget *widget) const
{
    if (control == CC_ComboBox) {
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
            if (subControl == SC_ComboBoxEditField) {
                // The edit field lies inside the Button corners, with a further 16 px kept clear
                // on the right, where PE_IndicatorArrowDown draws its triangle between width-16
                // and width-8.
                return combo->rect.adjusted(imageAt(Button, 0, TL).width(),
                    imageAt(Button, 0, TL).height(), -(imageAt(Button, 0, TR).width() + 16),
                    -imageAt(Button, 0, BL).height());
            }
            if (subControl == SC_ComboBoxListBoxPopup) {
                QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
                if (const auto *box = qobject_cast<const QComboBox *>(widget)) {
                    // The popup widens to the longest entry plus a margin, a larger one when there
                    // are more entries than maxVisibleItems; it is never narrower than the box.
                    const int extra = box->count() > box->maxVisibleItems() ? 30 : 10;
                    const QFontMetrics metrics(box->font());
                    int width = box->width();
                    for (int i = 0; i < box->count(); ++i)
                        width = qMax(width, metrics.horizontalAdvance(box->itemText(i)) + extra);
                    rect.setWidth(width);
                }
                return rect;
            }
        }
    } else if (control == CC_ScrollBar) {
        const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
        const SubControls skinned = SC_ScrollBarSubLine | SC_ScrollBarAddLine | SC_ScrollBarSubPage
            | SC_ScrollBarAddPage | SC_ScrollBarSlider | SC_ScrollBarGroove;
        // Only the skinned parts go to scrollBarRect; the others fall through to the base style.
        if (slider && (skinned & subControl))
            return scrollBarRect(slider, subControl, widget);
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

// ---------------------------------------------------------------------------------------------
// Primitives

void OstrelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
    QPainter *painter, const QWidget *widget) const
{
    const bool enabled = option->state & State_Enabled;
    const bool onOrSunken = option->state & (State_On | State_Sunken);
    switch (uint(element)) {
    case PE_Frame: {
        DrawnComponent component = FrameThin;
        const auto *box = qobject_cast<const QGroupBox *>(widget);
        // A right-aligned group box with a version-2 frame option gets the large frame; every
        // other frame uses the thin one.
        if (qstyleoption_cast<const QStyleOptionFrame *>(option) && option->version >= 2 && box
            && (box->alignment() & Qt::AlignRight))
            component = FrameLarge;
        drawBorder(painter, component, option);
        return;
    }
    case PE_FrameDefaultButton:
        // The isActive check keeps each repaint from restarting a running timer, which would push
        // its next timeout back.
        if (!m_glowTimer.isActive())
            m_glowTimer.start();
        painter->save();
        // The glow border is drawn at the current glow opacity, restored right after.
        painter->setOpacity(m_glow);
        drawBorder(painter, ButtonGlow, option);
        painter->restore();
        return;
    case PE_FrameFocusRect:
        // Focus rects are not drawn at all.
        return;
    case PE_PanelButtonCommand: {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (!button || (button->features & QStyleOptionButton::Flat))
            return;
        // A button smaller than its Button corners in either direction uses the ButtonSmall skin.
        const bool small
            = option->rect.width() < imageAt(Button, 0, TL).width() + imageAt(Button, 0, TR).width()
            || option->rect.height()
                < imageAt(Button, 0, TL).height() + imageAt(Button, 0, BL).height();
        drawBorder(painter, small ? ButtonSmall : Button, option);
        return;
    }
    case PE_PanelLineEdit:
        drawBorder(painter, TextField, option);
        return;
    case PE_IndicatorArrowDown: {
        // The arrow is placed from the widget's size, not the option rect, so nothing is drawn
        // without a widget.
        if (!widget)
            return;
        const int w = widget->width();
        const int y0 = (widget->height() - 5) / 2;
        // A white triangle 8 px wide and 4 px high near the right edge; a 100×30 widget gives the
        // corners (84,12), (92,12) and (88,16).
        const QPoint corners[] = {QPoint(w - 16, y0), QPoint(w - 8, y0), QPoint(w - 12, y0 + 4)};
        painter->save();
        painter->setPen(Qt::white);
        painter->setBrush(QBrush(Qt::white));
        painter->drawPolygon(corners, 3);
        painter->restore();
        return;
    }
    case PE_IndicatorCheckBox: {
        QString name;
        // Pressed wins over hover, and a disabled box that is not pressed uses the plain image.
        if (onOrSunken)
            name = QStringLiteral("Checkbox_Pr.png");
        else if (enabled && (option->state & State_MouseOver))
            name = QStringLiteral("Checkbox_Hov.png");
        else
            name = QStringLiteral("Checkbox.png");
        painter->drawImage(option->rect.topLeft(), singleImage(name));
        return;
    }
    case PE_IndicatorRadioButton: {
        QString name;
        if (enabled)
            name = onOrSunken ? QStringLiteral("Radiobutton_ON.png")
                              : QStringLiteral("Radiobutton_OFF.png");
        else
            name = onOrSunken ? QStringLiteral("Radiobutton_ONDisabled.png")
                              : QStringLiteral("Radiobutton_OFFDisabled.png");
        painter->drawImage(option->rect.topLeft(), singleImage(name));
        return;
    }
    case PE_IndicatorProgressChunk: {
        const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
        // Vertical bars fall through to the base style.
        if (bar && bar->version >= 2 && bar->orientation == Qt::Vertical)
            break;
        const QImage &indicator = singleImage(QStringLiteral("ProgressbarIndicator.png"));
        // Drawn from just inside the FrameThin corner, with a width taken from the option's right
        // edge minus 1.
        painter->drawImage(
            QRect(imageAt(FrameThin, 0, L).width() + 1, imageAt(FrameThin, 0, T).height() + 1,
                option->rect.right() - 1, indicator.height()),
            indicator);
        return;
    }
    case PE_IndicatorToolBarSeparator: {
        const QRect r = option->rect;
        painter->save();
        painter->setPen(option->palette.color(QPalette::Text));
        // In the horizontal state the separator is a vertical line, one pixel in from the top and
        // two from the bottom.
        if (option->state & State_Horizontal)
            painter->drawLine(r.center().x(), r.top() + 1, r.center().x(), r.bottom() - 2);
        else
            painter->drawLine(r.left() + 1, r.center().y(), r.right() - 2, r.center().y());
        painter->restore();
        return;
    }
    case kPatchScanSelector:
        drawBorder(painter, PatchScanSelector, option);
        return;
    case kRoundShadowFrame:
        drawBorder(painter, RoundShadowFrame, option);
        return;
    case kSquareShadowFrame:
        drawBorder(painter, SquareShadowFrame, option);
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// ---------------------------------------------------------------------------------------------
// Controls

void OstrelStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
    const QWidget *widget) const
{
    switch (element) {
    case CE_PushButtonLabel:
        drawPushButtonLabel(option, painter, widget);
        return;
    case CE_ProgressBar:
        drawProgressBar(option, painter);
        return;
    case CE_MenuItem:
        if (!(option->state & State_Enabled)) {
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
                // The copy takes the Disabled group's text colours into its current group, so the
                // base style draws a disabled item greyed whichever group it reads.
                QStyleOptionMenuItem copy = *item;
                copy.palette.setBrush(QPalette::WindowText,
                    copy.palette.brush(QPalette::Disabled, QPalette::WindowText));
                copy.palette.setBrush(QPalette::ButtonText,
                    copy.palette.brush(QPalette::Disabled, QPalette::ButtonText));
                QProxyStyle::drawControl(element, &copy, painter, widget);
                return;
            }
        }
        break;
    case CE_MenuBarItem:
        // Only unselected items are redrawn here; selected ones fall through to the base style.
        if (!(option->state & State_Selected)) {
            // The common style writes the item in ButtonText, which is white for the dark
            // buttons; on the bare window the item needs the window's own text colour.
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
                QStyleOptionMenuItem copy = *item;
                for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                    copy.palette.setBrush(group, QPalette::ButtonText,
                        copy.palette.brush(group, QPalette::WindowText));
                // QCommonStyle is called directly, bypassing Fusion's own menu bar item.
                QCommonStyle::drawControl(element, &copy, painter, widget);
                return;
            }
            QCommonStyle::drawControl(element, option, painter, widget);
            return;
        }
        break;
    case CE_ToolButtonLabel:
        if (const auto *tool = qstyleoption_cast<const QStyleOptionToolButton *>(option)) {
            const bool textOnly = tool->toolButtonStyle == Qt::ToolButtonTextOnly;
            const bool plainText
                = tool->arrowType == Qt::NoArrow && tool->icon.isNull() && !tool->text.isEmpty();
            // Only text-only buttons, or ones with text and neither arrow nor icon, are drawn
            // here; the rest go to the base style.
            if (textOnly || plainText) {
                int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
                if (!styleHint(SH_UnderlineShortcut, option, widget))
                    flags |= Qt::TextHideMnemonic;
                QRect rect = tool->rect;
                if (tool->state & (State_Sunken | State_On))
                    rect.translate(pixelMetric(PM_ButtonShiftHorizontal, option, widget),
                        pixelMetric(PM_ButtonShiftVertical, option, widget));
                // The text starts 10 px in from the left.
                rect.setLeft(rect.left() + 10);
                // No skinned button image lies behind this text, only the light window or the
                // base style's light panel, so the dark-button ButtonText would vanish.
                drawItemText(painter, rect, flags, tool->palette, tool->state & State_Enabled,
                    tool->text, QPalette::WindowText);
                return;
            }
        }
        break;
    case CE_ComboBoxLabel:
        drawComboBoxLabel(option, painter, widget);
        return;
    case CE_ShapedFrame:
        // Only a plain sunken QFrame, not a subclass, gets the round shadow frame.
        if (qstyleoption_cast<const QStyleOptionFrame *>(option) && option->version >= 3
            && (option->state & State_Sunken) && widget
            && widget->metaObject() == &QFrame::staticMetaObject) {
            drawBorder(painter, RoundShadowFrame, option);
            return;
        }
        break;
    case CE_TabBarTabShape:
        drawTabShape(option, painter);
        return;
    case CE_TabBarTabLabel:
        drawTabLabel(option, painter, widget);
        return;
    case CE_ScrollBarAddLine:
    case CE_ScrollBarSubLine:
        drawScrollBarLine(element, option, painter);
        return;
    case CE_ScrollBarAddPage:
    case CE_ScrollBarSubPage:
    case CE_ScrollBarFirst:
    case CE_ScrollBarLast:
        // Page and end parts draw nothing, so the track image painted in drawComplexControl shows
        // through.
        return;
    case CE_ScrollBarSlider:
        drawScrollBarSlider(option, painter);
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void OstrelStyle::drawPushButtonLabel(
    const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (!button)
        return;
    const bool enabled = button->state & State_Enabled;
    const bool down = button->state & (State_On | State_Sunken);
    QRect textRect = button->rect;
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic;
    // Mnemonic underlines follow the style hint.
    if (!styleHint(SH_UnderlineShortcut, button, widget))
        flags |= Qt::TextHideMnemonic;

    // Both shift metrics are 0 in this style, so pressed text stays in place unless pixelMetric
    // changes.
    if (down)
        textRect.translate(pixelMetric(PM_ButtonShiftHorizontal, option, widget),
            pixelMetric(PM_ButtonShiftVertical, option, widget));

    if (!button->icon.isNull()) {
        QIcon::Mode mode = QIcon::Normal;
        if (!enabled)
            mode = QIcon::Disabled;
        else if (down)
            mode = QIcon::Active;
        else if (button->state & State_MouseOver)
            mode = QIcon::Selected;
        const QIcon::State state = (button->state & State_On) ? QIcon::On : QIcon::Off;
        const QPixmap pixmap = button->icon.pixmap(button->iconSize, mode, state);
        // Icon sizes are taken in device-independent pixels, so high-DPI pixmaps lay out the same.
        const qreal ratio = pixmap.devicePixelRatio() > 0 ? pixmap.devicePixelRatio() : 1.0;
        const int iconWidth = int(pixmap.width() / ratio);
        const int iconHeight = int(pixmap.height() / ratio);
        const int spacing = 4;
        int labelWidth = iconWidth;
        if (!button->text.isEmpty())
            labelWidth += button->fontMetrics.boundingRect(textRect, flags, button->text).width()
                + spacing;
        // Icon and text are centred as one block: a 100-px rect with a 16-px icon and 40-px text
        // gives labelWidth 60 and places the icon at x+20.
        QRect iconRect(textRect.x() + (textRect.width() - labelWidth) / 2,
            textRect.y() + (textRect.height() - iconHeight) / 2, iconWidth, iconHeight);
        // visualRect mirrors the icon for right-to-left, and the text then takes the side opposite
        // it.
        iconRect = visualRect(button->direction, textRect, iconRect);
        if (button->direction == Qt::RightToLeft) {
            flags |= Qt::AlignRight;
            textRect.setRight(iconRect.left() - spacing);
        } else {
            flags |= Qt::AlignLeft;
            textRect.setLeft(iconRect.right() + 1 + spacing);
        }
        painter->drawPixmap(iconRect, pixmap);
    } else {
        flags |= Qt::AlignHCenter;
    }

    // Room for the menu indicator is taken from the trailing side of the text.
    if (button->features & QStyleOptionButton::HasMenu) {
        const int indicator = pixelMetric(PM_MenuButtonIndicator, option, widget);
        if (button->direction == Qt::RightToLeft)
            textRect.setLeft(textRect.left() + indicator);
        else
            textRect.setRight(textRect.right() - indicator);
    }
    // A flat button has no dark panel behind its text: it sits on the window.
    const QPalette::ColorRole role = (button->features & QStyleOptionButton::Flat)
        ? QPalette::WindowText
        : QPalette::ButtonText;
    drawItemText(painter, textRect, flags, button->palette, enabled, button->text, role);
}

void OstrelStyle::drawProgressBar(const QStyleOption *option, QPainter *painter) const
{
    const int hT = imageAt(FrameThin, 0, T).height();
    const int hB = imageAt(FrameThin, 0, B).height();
    const int wL = imageAt(FrameThin, 0, L).width();
    const int wR = imageAt(FrameThin, 0, R).width();
    const QImage &groove = singleImage(QStringLiteral("ProgressbarGroove.png"));
    const QImage &indicator = singleImage(QStringLiteral("ProgressbarIndicator.png"));

    QStyleOption frame = *option;
    // Only the Enabled flag is kept, so hover or pressed states cannot change the frame's row.
    frame.state = option->state & State_Enabled;
    // The bar is never taller than both edges plus the groove plus 2 px; 4-px edges and a 10-px
    // groove cap it at 20.
    const int frameHeight = hT + hB + groove.height() + 2;
    if (frame.rect.height() > frameHeight)
        frame.rect.setHeight(frameHeight);

    painter->save();
    drawBorder(painter, FrameThin, &frame);

    const QRect inner(frame.rect.left() + wL + 1, frame.rect.top() + hT + 1,
        frame.rect.width() - wL - wR - 2, frame.rect.height() - hT - hB - 2);
    if (!groove.isNull() && inner.isValid()) {
        // Brush origin at 0,0 aligns the groove texture to the painter's origin, not to the rect.
        painter->setBrushOrigin(0, 0);
        painter->fillRect(inner, QBrush(groove));
    }

    const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
    if (bar && !indicator.isNull() && inner.height() > 0) {
        if (bar->minimum == 0 && bar->maximum == 0) {
            // Busy: a 20-px block that steps with the value; no room, no block.
            const int travel = inner.width() - 20;
            if (travel > 0) {
                // The block steps as progress mod travel: progress 250 with 120 px of travel gives
                // x 10.
                const int x = bar->progress % travel;
                painter->setBrushOrigin(x, inner.top());
                painter->fillRect(QRect(x, inner.top(), 20, inner.height()), QBrush(indicator));
            }
        } else if (bar->progress >= bar->minimum && bar->maximum != bar->minimum) {
            // The differences are taken in qint64 so wide int ranges do not overflow. Progress 30
            // in 0..120 on a 200-px groove fills 50 px.
            const float fraction = float(qint64(bar->progress) - bar->minimum)
                / float(qint64(bar->maximum) - bar->minimum);
            const int width = int(fraction * float(inner.width()));
            if (width > 0) {
                painter->setBrushOrigin(inner.topLeft());
                painter->fillRect(
                    QRect(inner.left(), inner.top(), width, inner.height()), QBrush(indicator));
            }
        }
    }
    painter->restore();
}

void OstrelStyle::drawComboBoxLabel(
    const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (!combo)
        return;
    const bool enabled = combo->state & State_Enabled;
    // Drawing is clipped to the edit field, so the icon and text cannot spill onto the arrow.
    QRect editRect = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
    painter->save();
    painter->setClipRect(editRect);
    if (!combo->currentIcon.isNull()) {
        const QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
        const QPixmap pixmap = combo->currentIcon.pixmap(combo->iconSize, mode);
        const QSize boxSize(combo->iconSize.width() + 4, editRect.height());
        // The icon leads the field and the text takes the rest: a centred icon would cover it.
        const QRect box
            = alignedRect(combo->direction, Qt::AlignLeft | Qt::AlignVCenter, boxSize, editRect);
        // An editable box fills the icon area with Base, matching its line edit.
        if (combo->editable)
            painter->fillRect(box, combo->palette.brush(QPalette::Base));
        drawItemPixmap(painter, box, Qt::AlignCenter, pixmap);
        if (combo->direction == Qt::RightToLeft)
            editRect.setRight(box.left() - 1);
        else
            editRect.setLeft(box.right() + 1);
    }
    // Editable boxes show their text in their own line edit, so only read-only boxes get centred
    // text here.
    if (!combo->editable)
        drawItemText(painter, editRect.adjusted(1, 0, -1, 0), Qt::AlignCenter, combo->palette,
            enabled, combo->currentText, QPalette::ButtonText);
    painter->restore();
}

// ---------------------------------------------------------------------------------------------
// Complex controls

void OstrelStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
    QPainter *painter, const QWidget *widget) const
{
    if (control == CC_ComboBox) {
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
            QStyleOptionButton button;
            button.version = 1;
            // The face is drawn as a raised push-button panel, so it takes the Button or
            // ButtonSmall skin by size.
            button.state = combo->state | State_Raised | State_Small;
            button.rect = combo->rect;
            button.palette = combo->palette;
            button.direction = combo->direction;
            drawPrimitive(PE_PanelButtonCommand, &button, painter, widget);

            QStyleOption arrow = *combo;
            // The arrow is always drawn enabled, even on a disabled box.
            arrow.state |= State_Enabled;
            drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
            return;
        }
    } else if (control == CC_ScrollBar) {
        if (const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            // Row 1 is the V set and row 0 the H set, as listed in stateNames(ScrollBar).
            const int set = slider->orientation == Qt::Vertical ? 1 : 0;
            painter->save();
            // The track image is stretched over the whole bar before the parts are drawn.
            painter->drawImage(option->rect, imageAt(ScrollBar, set, Track));
            painter->restore();
            // Fusion paints scroll bars in one piece; the common style asks for each part.
            QCommonStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}
