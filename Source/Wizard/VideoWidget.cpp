/*
 * Sets up the generated video-link form, turns its push button into a flat, icon-only button built
 * from four skin pixmaps, and wraps the label text in a link. A click on the button or on the link
 * passes m_videoName to LookResources::launchMediaPlayer.
 */
#include "VideoWidget.h"

#include "LookResources.h"
#include "ui_VideoLinkWidget.h"

#include <QIcon>
#include <QPixmap>

VideoWidget::VideoWidget(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui_VideoLinkWidget)
{
    m_ui->setupUi(this);

    QPixmap normal;
    QPixmap disabled;
    QPixmap hover;
    QPixmap pressed;
    LookResources::loadImagePixmapFromFile(normal, QStringLiteral("Btn_MovieHelp"));
    LookResources::loadImagePixmapFromFile(disabled, QStringLiteral("Btn_MovieHelpDis"));
    LookResources::loadImagePixmapFromFile(hover, QStringLiteral("Btn_MovieHelpHov"));
    LookResources::loadImagePixmapFromFile(pressed, QStringLiteral("Btn_MovieHelpPr"));

    QPushButton *button = m_ui->lblButtonIcon;
    button->setIconSize(normal.size());
    // The fixed size comes from the normal pixmap, so the other three pixmaps are drawn within
    // that size.
    button->setFixedSize(normal.size());
    button->setFlat(true);
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal, QIcon::Off);
    icon.addPixmap(disabled, QIcon::Disabled, QIcon::Off);
    // The hover pixmap is registered under Selected mode and the pressed pixmap under Active mode.
    icon.addPixmap(hover, QIcon::Selected, QIcon::Off);
    icon.addPixmap(pressed, QIcon::Active, QIcon::Off);
    button->setIcon(icon);
    button->setText(QString());

    connect(button, &QPushButton::clicked, this, &VideoWidget::onActivateLink);
    connect(m_ui->lblLabel, &QLabel::linkActivated, this, &VideoWidget::onActivateLink);
    // The href value is never read, because onActivateLink takes no argument; any link in the
    // label starts the same video.
    m_ui->lblLabel->setText(
        QStringLiteral("<a href=\"link\">") + m_ui->lblLabel->text() + QStringLiteral("</a>"));
}

VideoWidget::~VideoWidget() = default;

void VideoWidget::onActivateLink()
{
    LookResources::launchMediaPlayer(m_videoName);
}
