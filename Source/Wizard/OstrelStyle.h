/*
 * Declares a proxy style that paints widgets from skin images held in one image set per drawn
 * component, each set indexed as state row and then piece. DrawnComponent chooses the set, a state
 * index chooses the row, and the NinePiece, TabPiece or ScrollBarPiece enums choose the image
 * within that row. Each component also keeps an encroachment value and a palette, alongside one
 * application-wide palette. The drawing and metric overrides look images up through getImageFor or
 * imageAt, and private helpers supply the tab and scroll bar geometry. Glow state is a value, a
 * phase, a timer and a list of push buttons.
 */
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPalette>
#include <QProxyStyle>
#include <QStringList>
#include <QTimer>
#include <QVector>

class QPushButton;
class QStyleOptionSlider;
class QStyleOptionTab;

// The application's skinned look: push buttons, frames, line edits, indicators, progress bars,
// combo boxes, tabs and scroll bars are drawn from the images of the skin folder; everything
// else is left to the Fusion base style.
class OstrelStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // The explicit values are indices into the per-component vectors, and componentNames lists
    // file names in this same order, so the two must change together; DrawnComponentCount is the
    // number of components, not a component.
    enum DrawnComponent {
        Button = 0,
        ButtonSmall = 1,
        TabsLarge = 2,
        TabsSmall = 3,
        FrameThin = 4,
        TextField = 5,
        ScrollBar = 6,
        FrameLarge = 7,
        PatchScanSelector = 8,
        RoundShadowFrame = 9,
        SquareShadowFrame = 10,
        ButtonGlow = 11,
        DrawnComponentCount = 12
    };

    // Piece indices of the nine-piece set (tab sets continue with the inner pieces).
    enum NinePiece { TL = 0, T, TR, R, BR, B, BL, L, Fill };
    // Numbering continues from Fill, so each tab row holds pieces 0 to 13: nine frame pieces, then
    // five tab pieces; tabCaps uses IIL and IIR as outer caps and IL and IR as inner caps, and IT
    // is the stretched middle.
    enum TabPiece { IIL = 9, IL, IT, IR, IIR };
    // Twelve pieces, listed in order along the bar; the scroll bar set uses state row 0 for
    // horizontal bars and row 1 for vertical ones.
    enum ScrollBarPiece {
        Button1 = 0,
        ButtonIcon1,
        TrackCap1,
        TrackEnd1,
        Track,
        TrackEnd2,
        TrackCap2,
        Button2,
        ButtonIcon2,
        ThumbCap1,
        Thumb,
        ThumbCap2
    };

    static constexpr int kDefaultGlowIntervalMs = 33;
    // kGlowPhaseStep splits this limit into 60 equal steps of about 0.1047 each.
    static constexpr double kGlowPhaseLimit = 6.283;
    static constexpr double kGlowPhaseStep = kGlowPhaseLimit / 60.0;

    // skinFolder empty: the "Images" folder of the application's resources.
    explicit OstrelStyle(
        const QString &skinFolder = QString(), int glowIntervalMs = kDefaultGlowIntervalMs);
    ~OstrelStyle() override;

    // The skin's file names, in value order; shared with the skin generator.
    static QStringList componentNames();
    // Both lists are per component, because each component has its own number of state rows and
    // pieces.
    static QStringList stateNames(int component);
    static QStringList pieceNames(int component);
    static QStringList singleImageNames();
    static QString defaultSkinFolder();

    const QImage &getImageFor(int component, QStyle::State state, int piece) const;
    // The image of one state by its index (for the scroll bar's "H" and "V" sets).
    const QImage &imageAt(int component, int stateIndex, int piece) const;
    const QImage &singleImage(const QString &name) const;
    QString skinFolder() const { return m_skinFolder; }

    // Each overload takes the role and the three colour channels as strings; they differ only in
    // the target, which is a caller's palette, the stored palette of one component, or the
    // application palette.
    void addPaletteItem(QPalette &palette, const QString &role, const QString &red,
        const QString &green, const QString &blue) const;
    void addPaletteItem(DrawnComponent component, const QString &role, const QString &red,
        const QString &green, const QString &blue);
    void addPaletteItem(
        const QString &role, const QString &red, const QString &green, const QString &blue);

    void drawBorder(QPainter *painter, DrawnComponent component, const QStyleOption *option) const;

    // This is the raw value stored for the component; tab code reads it only through
    // tabEncroachment, which bounds it.
    int encroachment(DrawnComponent component) const;
    QPalette componentPalette(DrawnComponent component) const;
    QPalette applicationPalette() const { return m_applicationPalette; }

    double glowValue() const { return m_glow; }
    double glowPhase() const { return m_glowPhase; }
    int glowTimerInterval() const { return m_glowTimer.interval(); }
    bool isGlowTimerRunning() const { return m_glowTimer.isActive(); }
    int glowListCount(const QPushButton *button) const;

    void polish(QWidget *widget) override;
    void polish(QApplication *application) override;
    void polish(QPalette &palette) override;
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &pal,
        bool enabled, const QString &text,
        QPalette::ColorRole textRole = QPalette::NoRole) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
        QPainter *painter, const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option,
        const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
        SubControl subControl, const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
        const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr, QStyleHintReturn *returnData = nullptr) const override;

    // drawTabLabel calls this with the Dark role before the normal text of a selected tab, so the
    // shadow ends up under the label.
    virtual void drawItemTextShadow(QPainter *painter, const QRect &rect, int flags,
        const QPalette &pal, bool enabled, const QString &text,
        QPalette::ColorRole textRole = QPalette::NoRole) const;

public slots:
    void onGlowTimerUpdate();
    void onDefaultButtonDestroyed(QObject *object);

private:
    using ImageSet = QVector<QVector<QImage>>; // [state][piece]

    // Together these fill m_imageSets, the single images, the encroachments and the palettes from
    // the skin folder.
    void loadEverything();
    // Loads a stateCount by pieceCount grid for one component, with file names built from the
    // names, states and pieces lists.
    void loadImageSet(int component, int stateCount, int pieceCount, const QStringList &names,
        const QStringList &states, const QStringList &pieces);
    void readSkinConfig();
    void handleSkinConfigLine(const QString &line);

    // Progress bar, combo box and push-button label drawing.
    void drawProgressBar(const QStyleOption *option, QPainter *painter) const;
    void drawPushButtonLabel(
        const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    void drawComboBoxLabel(
        const QStyleOption *option, QPainter *painter, const QWidget *widget) const;

    // Tabs and scroll bars.
    DrawnComponent tabSetFor(const QStyleOptionTab *tab) const;
    // Answers only the tab-bar space and base-overlap metrics; for every other metric it returns
    // 0.
    int tabMetric(PixelMetric metric, const QStyleOption *option) const;
    // The set's encroachment from skin.cfg, bounded to 0..the height of its tab image.
    int tabEncroachment(DrawnComponent set) const;
    // Chooses outer or inner cap pieces for a tab's two sides from its position, its layout
    // direction and its shape.
    void tabCaps(const QStyleOptionTab *tab, int *leftPiece, int *rightPiece) const;
    QSize tabSize(const QStyleOption *option, const QSize &size) const;
    QSize tabWidgetSize(const QStyleOption *option, const QSize &size) const;
    void drawTabShape(const QStyleOption *option, QPainter *painter) const;
    void drawTabLabel(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    QRect scrollBarRect(
        const QStyleOptionSlider *option, SubControl subControl, const QWidget *widget) const;
    void drawScrollBarLine(
        ControlElement element, const QStyleOption *option, QPainter *painter) const;
    void drawScrollBarSlider(const QStyleOption *option, QPainter *painter) const;

    QString m_skinFolder;
    // Indexed by DrawnComponent, then [state][piece], as ImageSet notes.
    QVector<ImageSet> m_imageSets;
    // Returned by reference from the image getters, so it must outlive every caller that holds one
    // of those references.
    QImage m_fallback;
    QHash<QString, QImage> m_singleImages;
    // One entry per component, read by encroachment().
    QVector<int> m_encroachments;
    // One palette per component, returned by value from componentPalette().
    QVector<QPalette> m_componentPalettes;
    QPalette m_applicationPalette;

    double m_glow = 0.0;
    double m_glowPhase = 0.0;
    // Started from painting, which is const.
    mutable QTimer m_glowTimer;
    // Raw pointers; onDefaultButtonDestroyed takes the QObject of a button that is being
    // destroyed.
    QList<QPushButton *> m_glowList;
};
