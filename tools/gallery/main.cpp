// Renders every skinned widget kind in every state into one PNG, to look at the whole look at once.
#include "GalleryCell.h"
#include "LookResources.h"
#include "OstrelStyle.h"
#include "TransparentSplashScreen.h"
#include "VideoWidget.h"
#include "WrapCheckBox.h"
#include "WrapRadioButton.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>
#include <QToolButton>

namespace {

// State flags are copied straight into the style option; disabled switches the palette to its
// Disabled group.
struct StateSample
{
    const char *caption;
    QStyle::State state;
    bool disabled;
};

// Builds a new parentless box with the sample above a small grey caption; adding them to the box's
// layout reparents both to the box.
QWidget *captioned(const QString &caption, QWidget *sample)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    layout->addWidget(sample, 0, Qt::AlignLeft | Qt::AlignTop);
    auto *label = new QLabel(caption);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #6b7380"));
    layout->addWidget(label);
    return box;
}

// Usage: construct with the page layout, then add samples, then call finish. The heading and a
// horizontal row go onto the page in the constructor, and finish adds a trailing stretch so the
// samples pack to the left.
class Section
{
public:
    Section(QVBoxLayout *page, const QString &title)
    {
        auto *heading = new QLabel(title);
        QFont font = heading->font();
        font.setPixelSize(15);
        font.setBold(true);
        heading->setFont(font);
        page->addWidget(heading);
        // The row has no parent until page->addLayout takes it.
        m_row = new QHBoxLayout;
        m_row->setSpacing(8);
        page->addLayout(m_row);
    }
    void add(const QString &caption, QWidget *sample)
    {
        m_row->addWidget(captioned(caption, sample));
    }
    void finish() { m_row->addStretch(1); }

private:
    QHBoxLayout *m_row;
};

// initFrom copies palette, font and direction from the cell. Rect and state are then overwritten,
// so the sample's state replaces whatever initFrom set.
template<typename Option>
void prepare(Option &option, const QWidget *cell, const StateSample &sample)
{
    option.initFrom(cell);
    option.rect = cell->rect();
    option.state = sample.state;
    if (sample.disabled)
        option.palette.setCurrentColorGroup(QPalette::Disabled);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (QCoreApplication::arguments().size() != 2) {
        QTextStream(stderr) << "usage: gallery <output.png>\n";
        return 2;
    }

    // A long interval: the gallery sets the glow itself.
    auto *style = new OstrelStyle(QString(), 1000000);
    QApplication::setStyle(style);
    // Calls the glow timer handler directly until the glow value reaches 0.99, so the
    // default-button sample is drawn near full glow.
    while (style->glowValue() < 0.99)
        style->onGlowTimerUpdate();

    // Every sample is parented to the window through its layouts, so all of them are deleted with
    // the window at the end of main.
    QWidget window;
    auto *page = new QVBoxLayout(&window);
    page->setContentsMargins(16, 16, 16, 16);
    page->setSpacing(6);

    // Disabled samples leave out State_Enabled and also switch to the Disabled palette.
    const QStyle::State on = QStyle::State_Enabled;
    const StateSample buttonStates[] = {
        {"enabled", on | QStyle::State_Raised, false},
        {"hover", on | QStyle::State_Raised | QStyle::State_MouseOver, false},
        {"pressed", on | QStyle::State_Sunken, false},
        {"disabled", QStyle::State_Raised, true},
        {"disabled pressed", QStyle::State_Sunken, true},
    };

    Section buttons(page, QStringLiteral("Push buttons"));
    for (const StateSample &s : buttonStates) {
        buttons.add(QLatin1String(s.caption),
            new GalleryCell(QSize(130, 40), [s](QPainter &p, const QWidget *cell) {
                QStyleOptionButton o;
                prepare(o, cell, s);
                o.text = QStringLiteral("Continue");
                cell->style()->drawControl(QStyle::CE_PushButton, &o, &p, cell);
            }));
    }
    // buttonStates is captured by reference; it lives in main until after the grab, which happens
    // before main returns.
    buttons.add(QStringLiteral("default (glow)"),
        new GalleryCell(QSize(130, 40), [&](QPainter &p, const QWidget *cell) {
            QStyleOptionButton o;
            prepare(o, cell, buttonStates[0]);
            o.features = QStyleOptionButton::DefaultButton;
            o.text = QStringLiteral("Next");
            cell->style()->drawControl(QStyle::CE_PushButton, &o, &p, cell);
        }));
    buttons.add(QStringLiteral("with icon"),
        new GalleryCell(QSize(130, 40), [&](QPainter &p, const QWidget *cell) {
            QStyleOptionButton o;
            prepare(o, cell, buttonStates[0]);
            QPixmap icon;
            LookResources::loadImagePixmapFromFile(icon, QStringLiteral("IconNextEnabled"));
            o.icon = QIcon(icon);
            o.iconSize = QSize(24, 24);
            o.text = QStringLiteral("Next");
            cell->style()->drawControl(QStyle::CE_PushButton, &o, &p, cell);
        }));
    // A tiny cell with no text, drawn with the first button state.
    buttons.add(QStringLiteral("small (ButtonSmall)"),
        new GalleryCell(QSize(60, 14), [&](QPainter &p, const QWidget *cell) {
            QStyleOptionButton o;
            prepare(o, cell, buttonStates[0]);
            cell->style()->drawControl(QStyle::CE_PushButton, &o, &p, cell);
        }));
    // A real button, painted by the style through its normal path rather than through a
    // GalleryCell.
    auto *flat = new QPushButton(QStringLiteral("Flat"));
    flat->setFlat(true);
    buttons.add(QStringLiteral("flat"), flat);
    buttons.finish();

    Section indicators(page, QStringLiteral("Check boxes and radio buttons"));
    // State_NoChange gives the partially checked indicator.
    const StateSample checkStates[] = {
        {"off", on | QStyle::State_Off, false},
        {"off, hover", on | QStyle::State_Off | QStyle::State_MouseOver, false},
        {"on", on | QStyle::State_On, false},
        {"partial", on | QStyle::State_NoChange, false},
        {"disabled off", QStyle::State_Off, true},
        {"disabled on", QStyle::State_On, true},
    };
    for (const StateSample &s : checkStates) {
        indicators.add(QLatin1String(s.caption),
            new GalleryCell(QSize(96, 24), [s](QPainter &p, const QWidget *cell) {
                QStyleOptionButton o;
                prepare(o, cell, s);
                o.text = QStringLiteral("Check");
                cell->style()->drawControl(QStyle::CE_CheckBox, &o, &p, cell);
            }));
    }
    const StateSample radioStates[] = {
        {"off", on | QStyle::State_Off, false},
        {"on", on | QStyle::State_On, false},
        {"disabled off", QStyle::State_Off, true},
        {"disabled on", QStyle::State_On, true},
    };
    for (const StateSample &s : radioStates) {
        indicators.add(QStringLiteral("radio ") + QLatin1String(s.caption),
            new GalleryCell(QSize(96, 24), [s](QPainter &p, const QWidget *cell) {
                QStyleOptionButton o;
                prepare(o, cell, s);
                o.text = QStringLiteral("Radio");
                cell->style()->drawControl(QStyle::CE_RadioButton, &o, &p, cell);
            }));
    }
    indicators.finish();

    Section fields(page, QStringLiteral("Line edits, combo boxes, progress bars"));
    auto *edit = new QLineEdit(QStringLiteral("Display 1"));
    edit->setFixedWidth(150);
    fields.add(QStringLiteral("line edit"), edit);
    auto *disabledEdit = new QLineEdit(QStringLiteral("Display 2"));
    disabledEdit->setFixedWidth(150);
    disabledEdit->setEnabled(false);
    fields.add(QStringLiteral("line edit disabled"), disabledEdit);
    // One enabled and one disabled combo box with the same two items.
    for (bool enabled : {true, false}) {
        auto *combo = new QComboBox;
        combo->addItems({QStringLiteral("D65 (6500 K)"), QStringLiteral("D50 (5000 K)")});
        combo->setEnabled(enabled);
        fields.add(
            enabled ? QStringLiteral("combo box") : QStringLiteral("combo box disabled"), combo);
    }
    const struct
    {
        const char *caption;
        int minimum, maximum, value;
        bool enabled;
    } bars[] = {{"0 %", 0, 100, 0, true}, {"40 %", 0, 100, 40, true}, {"100 %", 0, 100, 100, true},
        {"busy", 0, 0, 37, true}, {"disabled 60 %", 0, 100, 60, false}};
    for (const auto &b : bars) {
        auto *bar = new QProgressBar;
        bar->setRange(b.minimum, b.maximum);
        bar->setValue(b.value);
        bar->setEnabled(b.enabled);
        bar->setFixedWidth(120);
        fields.add(QLatin1String(b.caption), bar);
    }
    fields.finish();

    Section scrolls(page, QStringLiteral("Scroll bars"));
    const struct
    {
        const char *caption;
        Qt::Orientation orientation;
        int value;
        bool enabled;
        Qt::LayoutDirection direction;
    } scrollSamples[] = {{"start", Qt::Horizontal, 0, true, Qt::LeftToRight},
        {"middle", Qt::Horizontal, 50, true, Qt::LeftToRight},
        {"end, right-to-left", Qt::Horizontal, 100, true, Qt::RightToLeft},
        {"disabled", Qt::Horizontal, 30, false, Qt::LeftToRight},
        {"vertical", Qt::Vertical, 20, true, Qt::LeftToRight},
        {"vertical end", Qt::Vertical, 100, true, Qt::LeftToRight}};
    // Every bar uses range 0..100 with page step 30. Horizontal bars get a fixed width and
    // vertical bars a fixed height, so the other dimension stays the style's own.
    for (const auto &sample : scrollSamples) {
        auto *bar = new QScrollBar(sample.orientation);
        bar->setRange(0, 100);
        bar->setPageStep(30);
        bar->setValue(sample.value);
        bar->setEnabled(sample.enabled);
        // The right-to-left sample mirrors the bar, so its value of 100 is drawn on the left.
        bar->setLayoutDirection(sample.direction);
        if (sample.orientation == Qt::Horizontal)
            bar->setFixedWidth(200);
        else
            bar->setFixedHeight(120);
        scrolls.add(QLatin1String(sample.caption), bar);
    }
    scrolls.finish();

    Section tabs(page, QStringLiteral("Tabs"));
    const struct
    {
        const char *caption;
        QTabWidget::TabShape shape;
        QTabWidget::TabPosition position;
        Qt::LayoutDirection direction;
    } tabSamples[] = {
        {"rounded (TabsSmall)", QTabWidget::Rounded, QTabWidget::North, Qt::LeftToRight},
        {"triangular (TabsLarge)", QTabWidget::Triangular, QTabWidget::North, Qt::LeftToRight},
        {"right-to-left", QTabWidget::Rounded, QTabWidget::North, Qt::RightToLeft},
        {"west", QTabWidget::Rounded, QTabWidget::West, Qt::LeftToRight},
    };
    for (const auto &sample : tabSamples) {
        auto *tabWidget = new QTabWidget;
        tabWidget->setTabShape(sample.shape);
        tabWidget->setTabPosition(sample.position);
        tabWidget->setLayoutDirection(sample.direction);
        for (const char *name : {"Basic", "Advanced", "Expert"})
            tabWidget->addTab(
                new QLabel(QStringLiteral("  Page ") + QLatin1String(name)), QLatin1String(name));
        // Selecting the middle of the three tabs puts unselected tabs on both sides of the
        // selected one.
        tabWidget->setCurrentIndex(1);
        // West tabs take horizontal room themselves, so that widget is narrower.
        tabWidget->setFixedSize(sample.position == QTabWidget::West ? 230 : 330, 130);
        tabs.add(QLatin1String(sample.caption), tabWidget);
    }
    // A bare tab bar with one tab shows how a lone tab is drawn.
    auto *single = new QTabBar;
    single->addTab(QStringLiteral("Only tab"));
    tabs.add(QStringLiteral("single tab"), single);
    tabs.finish();

    Section frames(page, QStringLiteral("Frames and nine-slice sets (enabled, disabled)"));
    const struct
    {
        const char *caption;
        OstrelStyle::DrawnComponent component;
    } sets[] = {{"FrameThin", OstrelStyle::FrameThin}, {"TextField", OstrelStyle::TextField},
        {"FrameLarge", OstrelStyle::FrameLarge},
        {"PatchScanSelector", OstrelStyle::PatchScanSelector},
        {"RoundShadowFrame", OstrelStyle::RoundShadowFrame},
        {"SquareShadowFrame", OstrelStyle::SquareShadowFrame},
        {"ButtonGlow", OstrelStyle::ButtonGlow}};
    for (const auto &set : sets) {
        frames.add(QLatin1String(set.caption),
            new GalleryCell(QSize(150, 56), [&set, style](QPainter &p, const QWidget *) {
                QStyleOption o;
                o.rect = QRect(0, 0, 72, 56);
                o.state = QStyle::State_Enabled;
                style->drawBorder(&p, set.component, &o);
                o.rect = QRect(78, 0, 72, 56);
                o.state = QStyle::State_Raised;
                style->drawBorder(&p, set.component, &o);
            }));
    }
    auto *sunken = new QFrame;
    sunken->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    sunken->setFixedSize(90, 56);
    frames.add(QStringLiteral("sunken QFrame"), sunken);
    frames.finish();

    Section labels(page, QStringLiteral("Labels, tool buttons, menus"));
    labels.add(QStringLiteral("plain label"), new QLabel(QStringLiteral("Choose a display")));
    auto *sunkenLabel = new QLabel(QStringLiteral("Profile My Display"));
    sunkenLabel->setFrameShadow(QFrame::Sunken);
    labels.add(QStringLiteral("sunken label"), sunkenLabel);
    auto *raisedLabel = new QLabel(QStringLiteral("Small print"));
    raisedLabel->setFrameShadow(QFrame::Raised);
    labels.add(QStringLiteral("raised label"), raisedLabel);
    auto *tool = new QToolButton;
    tool->setText(QStringLiteral("Learn more"));
    tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tool->setAutoRaise(true);
    labels.add(QStringLiteral("text-only tool button"), tool);
    auto *menuBar = new QMenuBar;
    menuBar->addMenu(QStringLiteral("File"));
    menuBar->addMenu(QStringLiteral("Help"));
    labels.add(QStringLiteral("menu bar"), menuBar);
    labels.finish();

    Section wraps(page, QStringLiteral("General widgets"));
    const QString longText
        = QStringLiteral("Remind me to profile this display again after a fortnight of daily use");
    auto *wrapCheck = new WrapCheckBox;
    wrapCheck->setText(longText);
    wrapCheck->setChecked(true);
    wrapCheck->setFixedWidth(230);
    wraps.add(QStringLiteral("WrapCheckBox"), wrapCheck);
    auto *wrapCheckOff = new WrapCheckBox;
    wrapCheckOff->setText(longText);
    wrapCheckOff->setEnabled(false);
    wrapCheckOff->setFixedWidth(230);
    wraps.add(QStringLiteral("WrapCheckBox disabled"), wrapCheckOff);
    auto *radioBox = new QWidget;
    auto *radioLayout = new QVBoxLayout(radioBox);
    radioLayout->setContentsMargins(0, 0, 0, 0);
    for (const char *text :
        {"Measure the room light now and every hour", "Keep the profile as it is"}) {
        auto *radio = new WrapRadioButton(radioBox);
        radio->setText(QLatin1String(text));
        radioLayout->addWidget(radio);
    }
    radioBox->setFixedWidth(230);
    // itemAt(0) is the first radio button added to the layout, so the first option starts checked.
    static_cast<WrapRadioButton *>(radioLayout->itemAt(0)->widget())->setChecked(true);
    wraps.add(QStringLiteral("WrapRadioButton"), radioBox);
    wraps.add(QStringLiteral("VideoWidget"), new VideoWidget);
    auto *videoOff = new VideoWidget;
    videoOff->setEnabled(false);
    wraps.add(QStringLiteral("VideoWidget disabled"), videoOff);
    wraps.finish();

    Section pictures(page, QStringLiteral("Splash and pictures"));
    QPixmap splashImage;
    LookResources::loadImagePixmapFromFile(splashImage, QStringLiteral("TN_Display_Splash"));
    // Only the pixmap of this stack splash screen is used; the splash itself is never shown.
    TransparentSplashScreen splash(
        splashImage, QStringLiteral("Version 1.0.0"), QRect(QPoint(316, 50), QPoint(500, 79)));
    auto *splashLabel = new QLabel;
    splashLabel->setPixmap(splash.pixmap(Qt::ReturnByValue));
    pictures.add(QStringLiteral("splash"), splashLabel);
    auto *grid = new QWidget;
    auto *gridLayout = new QGridLayout(grid);
    gridLayout->setSpacing(4);
    const char *const names[] = {"IconHomeEnabled", "IconHelpEnabled", "IconBackEnabled",
        "IconNextEnabled", "IconHomeDisabled", "IconHelpDisabled", "IconBackDisabled",
        "IconNextDisabled", "Btn_MovieHelp", "Btn_MovieHelpHov", "Btn_MovieHelpPr",
        "Btn_MovieHelpDis", "LCD_Monitor", "Projector", "TintoroBlue", "warning", "FooterLogo",
        "PhotoButtonDisplayNormal", "PhotoButtonProjectorHover", "PhotoButtonPrinterPressed",
        "PhotoButtonDisplayPrinterNormal", "black"};
    int index = 0;
    for (const char *name : names) {
        QPixmap pixmap;
        LookResources::loadImagePixmapFromFile(pixmap, QLatin1String(name));
        auto *label = new QLabel;
        label->setPixmap(pixmap);
        // The first eight names, the Icon* set, get a blue background; the rest are shown on a
        // transparent one.
        label->setStyleSheet(index < 8 ? QStringLiteral("background: #3d7cc9")
                                       : QStringLiteral("background: transparent"));
        // Six pictures per row: the 22 names fill rows 0 to 3, and the last one, at index 21,
        // lands in row 3, column 3.
        gridLayout->addWidget(captioned(QLatin1String(name), label), index / 6, index % 6);
        ++index;
    }
    pictures.add(QStringLiteral("pictures"), grid);
    pictures.finish();

    Section menu(page, QStringLiteral("Menu-page buttons and footer"));
    for (const char *name : {"PhotoButtonNormal", "PhotoButtonHover", "PhotoButtonPressed"}) {
        QPixmap pixmap;
        LookResources::loadImagePixmapFromFile(pixmap, QLatin1String(name));
        auto *label = new QLabel;
        // These three pictures are scaled smoothly to 300 px wide; the small ones after them keep
        // their own size.
        label->setPixmap(pixmap.scaledToWidth(300, Qt::SmoothTransformation));
        menu.add(QLatin1String(name), label);
    }
    for (const char *name : {"PhotoButtonSmallNormal", "PhotoButtonSmallHover",
             "PhotoButtonSmallPressed", "FooterBackground"}) {
        QPixmap pixmap;
        LookResources::loadImagePixmapFromFile(pixmap, QLatin1String(name));
        auto *label = new QLabel;
        label->setPixmap(pixmap);
        menu.add(QLatin1String(name), label);
    }
    menu.finish();

    // adjustSize fits the window to its layout. processEvents then runs pending layout and paint
    // work before grab renders the window to an image.
    window.adjustSize();
    window.show();
    QCoreApplication::processEvents();
    const QImage shot = window.grab().toImage();
    // Index 1 exists, because the argument count was checked at the start.
    const QString output = QCoreApplication::arguments().at(1);
    if (!shot.save(output)) {
        QTextStream(stderr) << "gallery: cannot write " << output << '\n';
        return 1;
    }
    // Prints the shot's size and the output path on success.
    QTextStream(stdout) << "gallery: " << shot.width() << "x" << shot.height() << " -> " << output
                        << '\n';
    return 0;
}
