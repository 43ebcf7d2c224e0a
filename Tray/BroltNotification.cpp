/*
 * Builds and shows the tray's semi-transparent, frameless message window. setupUi creates the
 * close button and the title and text labels, styles them, and places the window near the
 * top-right of the first screen. setMessage fills the labels and shows the window without taking
 * focus. The labels exist only after setupUi, so setColors and setMessage check them for null
 * first.
 */
#include "BroltNotification.h"

#include "BroltTrayAppHelper.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

BroltNotification::BroltNotification(BroltTrayAppHelper *helper)
    : QFrame(nullptr, Qt::FramelessWindowHint)
    , _helper(helper)
{
    // The window starts hidden; setMessage is what first shows it.
    hide();
}

void BroltNotification::setupUi()
{
    auto *closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("notificationCloseButton"));
    closeButton->setFixedSize(28, 28);
    closeButton->setIcon(QIcon(_helper->startupPath() + QStringLiteral("/Images/CloseButton.png")));
    closeButton->setFlat(true);
    connect(closeButton, &QPushButton::clicked, this, &BroltNotification::hideNotification);

    _titleLabel = new QLabel(this);
    _titleLabel->setObjectName(QStringLiteral("notificationTitle"));
    _titleLabel->setWordWrap(true);
    _textLabel = new QLabel(this);
    _textLabel->setObjectName(QStringLiteral("notificationText"));
    // Plain-text format shows any markup in a message literally instead of rendering it.
    _textLabel->setTextFormat(Qt::PlainText);
    _textLabel->setWordWrap(true);
    _textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont textFont = _textLabel->font();
    textFont.setPixelSize(12);
    _textLabel->setFont(textFont);
    QFont titleFont = _titleLabel->font();
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    _titleLabel->setFont(titleFont);
    setColors();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 10, 8);
    layout->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(closeButton);
    titleRow->addWidget(_titleLabel, 1);
    layout->addLayout(titleRow);
    auto *textRow = new QHBoxLayout;
    textRow->setContentsMargins(25, 0, 0, 0);
    textRow->addWidget(_textLabel);
    layout->addLayout(textRow, 1);

    setObjectName(QStringLiteral("notificationContainer"));
    setStyleSheet(QStringLiteral("#notificationContainer { border-radius: 9px; "
                                 "border: 2px solid white; color: white; "
                                 "background-color: #202020; }"));

    // With a first screen 1920 pixels wide, the window sits at x 1583 and 25 pixels down. With no
    // screens, a width of 1024 is assumed.
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int width = screens.isEmpty() ? 1024 : screens.first()->availableGeometry().width();
    setGeometry(width - 337, 25, 324, 129);
    setFixedSize(325, 130);
    setWindowOpacity(0.75);
}

void BroltNotification::setColors()
{
    // White text is set for the active, inactive and disabled groups, so the text keeps its color
    // when the window is not active.
    for (QLabel *label : {_titleLabel, _textLabel}) {
        if (!label)
            continue;
        QPalette palette = label->palette();
        for (QPalette::ColorGroup group :
            {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::WindowText, Qt::white);
        label->setPalette(palette);
    }
}

void BroltNotification::setMessage(const QString &title, const QString &text)
{
    if (_textLabel)
        _textLabel->setText(text);
    if (_titleLabel)
        _titleLabel->setText(title);
    // Setting window flags hides a visible widget, so show() must follow. WA_ShowWithoutActivating
    // keeps focus in the window the user was using.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    clearFocus();
}

void BroltNotification::hideNotification()
{
    hide();
}

bool BroltNotification::event(QEvent *event)
{
    // A press that reaches the frame itself is consumed here. Returning true keeps QFrame from
    // handling it as well.
    if (event->type() == QEvent::MouseButtonPress) {
        hide();
        emit sgNotificationClicked();
        return true;
    }
    return QFrame::event(event);
}
