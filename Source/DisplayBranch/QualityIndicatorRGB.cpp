/*
 * Shows one quality bar per colour channel, with an up arrow, a down arrow and an OK mark beside
 * each bar. The title and a line take rows 0 and 1, and the RGB picture takes column 0 over rows
 * 2–4. Each channel takes two grid columns: marks on the left, bar on the right, caption in row 5.
 * A setQualityLevel call decides which mark shows and reports it through that channel's three
 * visibility signals. The constructor wires those signals to the labels, so the marks change only
 * through the signals. hide() clears all three bars before the widget hides.
 */
#include "QualityIndicatorRGB.h"

#include "QualityIndicator_IndicatorV.h"

#include <PathHandler.h>

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace {
QLabel *pictureLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    // The image is found in the IMAGES folder through PathHandler. The label is right-aligned so
    // the picture sits against the column beside it.
    label->setPixmap(QPixmap(PathHandler::getFile("IMAGES", name)));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}
} // namespace

QualityIndicatorRGB::QualityIndicatorRGB(QWidget *parent)
    : QWidget(parent)
{
    // The grid is set on this widget before any channel is made, because makeChannel finds it
    // through layout().
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    auto *title = new QLabel(tr("Quality Indicator"), this);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::gray);
    title->setPalette(titlePalette);
    title->setAlignment(Qt::AlignCenter);
    grid->addWidget(title, 0, 0, 1, 6);
    grid->addWidget(separator(this), 1, 0, 1, 6);
    grid->addWidget(pictureLabel(this, QStringLiteral("RGB.png")), 2, 0, 3, 1);

    // Channels 0, 1 and 2 land in grid columns 1, 3 and 5, with their bars in columns 2, 4 and 6.
    red = makeChannel(tr("R"), Qt::red, 0);
    green = makeChannel(tr("G"), Qt::green, 1);
    blue = makeChannel(tr("B"), Qt::blue, 2);
    grid->addWidget(separator(this), 6, 0, 1, 6);
    grid->addWidget(separator(this), 7, 0, 1, 6);

    connect(this, &QualityIndicatorRGB::rUpVisible, red.up, &QLabel::setVisible);
    connect(this, &QualityIndicatorRGB::rDownVisible, red.down, &QLabel::setVisible);
    connect(this, &QualityIndicatorRGB::rOkVisible, red.ok, &QLabel::setVisible);
    connect(this, &QualityIndicatorRGB::gUpVisible, green.up, &QLabel::setVisible);
    connect(this, &QualityIndicatorRGB::gDownVisible, green.down, &QLabel::setVisible);
    connect(this, &QualityIndicatorRGB::gOkVisible, green.ok, &QLabel::setVisible);
    connect(this, &QualityIndicatorRGB::bUpVisible, blue.up, &QLabel::setVisible);
    connect(this, &QualityIndicatorRGB::bDownVisible, blue.down, &QLabel::setVisible);
    connect(this, &QualityIndicatorRGB::bOkVisible, blue.ok, &QLabel::setVisible);
    // One clearIndicator emission clears all three bars.
    for (const Channel *channel : {&red, &green, &blue})
        connect(this, &QualityIndicatorRGB::clearIndicator, channel->bar,
            &QualityIndicator_IndicatorV::clearIndicator);
}

QualityIndicatorRGB::Channel QualityIndicatorRGB::makeChannel(
    const QString &caption, const QColor &colour, int column)
{
    // The cast holds only because the constructor installed a QGridLayout before calling this.
    auto *grid = static_cast<QGridLayout *>(layout());
    // Example: column 2 gives grid column 5 for the marks and 6 for the bar.
    const int gridColumn = 1 + column * 2;
    auto *label = new QLabel(caption, this);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    grid->addWidget(label, 5, gridColumn, 1, 2);
    Channel channel;
    channel.bar = new QualityIndicator_IndicatorV(this);
    channel.down = pictureLabel(this, QStringLiteral("Arrow1_Down.png"));
    channel.ok = pictureLabel(this, QStringLiteral("OK2.png"));
    channel.up = pictureLabel(this, QStringLiteral("Arrow1_UP.png"));
    // Down, OK and up take rows 2, 3 and 4 beside the bar, which spans those three rows.
    grid->addWidget(channel.down, 2, gridColumn);
    grid->addWidget(channel.ok, 3, gridColumn);
    grid->addWidget(channel.up, 4, gridColumn);
    grid->addWidget(channel.bar, 2, gridColumn + 1, 3, 1);
    // All marks start hidden, so nothing shows until the first level is set.
    for (QLabel *mark : {channel.down, channel.ok, channel.up})
        mark->setVisible(false);
    return channel;
}

void QualityIndicatorRGB::setLevel(Channel &channel, double value, bool &up, bool &down)
{
    // A value below -0.02 shows the up arrow, and one above 0.02 the down arrow; anything in
    // between, 0.02 itself included, shows OK. So -0.05 gives up, and 0.01 gives OK.
    up = value < -OK_BAND;
    down = !up && value > OK_BAND;
    // The comparison is exact. A bar with no level yet is always set, even when the value equals
    // what it reports.
    if (channel.bar->qualityLevel() != value || !channel.bar->isLevelSet())
        channel.bar->setQualityLevel(value);
}

void QualityIndicatorRGB::setQualityLevelR(double value)
{
    bool up = false;
    bool down = false;
    setLevel(red, value, up, down);
    emit rUpVisible(up);
    emit rDownVisible(down);
    // After each call exactly one of the channel's three marks is visible.
    emit rOkVisible(!up && !down);
}

void QualityIndicatorRGB::setQualityLevelG(double value)
{
    bool up = false;
    bool down = false;
    setLevel(green, value, up, down);
    emit gUpVisible(up);
    emit gDownVisible(down);
    emit gOkVisible(!up && !down);
}

void QualityIndicatorRGB::setQualityLevelB(double value)
{
    bool up = false;
    bool down = false;
    setLevel(blue, value, up, down);
    emit bUpVisible(up);
    emit bDownVisible(down);
    emit bOkVisible(!up && !down);
}

double QualityIndicatorRGB::qualityLevelR() const
{
    // The level is read back from the bar, so it is the last value the bar took.
    return red.bar->qualityLevel();
}

double QualityIndicatorRGB::qualityLevelG() const
{
    return green.bar->qualityLevel();
}

double QualityIndicatorRGB::qualityLevelB() const
{
    return blue.bar->qualityLevel();
}

void QualityIndicatorRGB::hide()
{
    // The bars are cleared before hiding; the marks keep their visibility.
    emit clearIndicator();
    QWidget::hide();
}
