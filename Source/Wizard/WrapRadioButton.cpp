#include "WrapRadioButton.h"

#include "LookResources.h"
#include "WideWrapLabel.h"
#include "WrapButtonEvents.h"

#include <QHBoxLayout>
#include <QMouseEvent>

WrapRadioButton::WrapRadioButton(QWidget *parent)
    : QRadioButton(parent)
    , m_label(new WideWrapLabel(this))
    , m_indicator(new QRadioButton(this))
{
    m_indicator->setAutoExclusive(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Clear of the circle, as the check box keeps its text clear of its box.
    layout->setSpacing(LookResources::isUsingKeloProfilerStyle() ? 0 : 6);
    layout->addWidget(m_indicator, 0);
    layout->addWidget(m_label, 1);
    // Inside a button the label would inherit the button's text role; it reads as window text.
    m_label->setForegroundRole(QPalette::WindowText);
    // The wrapped text needs room to grow downwards.
    setSizePolicy(sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    m_label->installEventFilter(this);
    m_indicator->installEventFilter(this);
    // The keyboard works on the outer button, which carries the state; an indicator with focus
    // of its own would switch only itself.
    m_indicator->setFocusPolicy(Qt::NoFocus);
}

void WrapRadioButton::setText(const QString &text)
{
    QRadioButton::setText(text);
    m_label->setText(text);
}

void WrapRadioButton::nextCheckState()
{
    // Reached by the keyboard (Space) and click(); the mouse toggles through the event filter.
    // The base step selects the button; an exclusive one is never switched off here.
    QRadioButton::nextCheckState();
    m_indicator->setChecked(isChecked());
}

void WrapRadioButton::checkStateSet()
{
    m_indicator->setChecked(isChecked());
}

bool WrapRadioButton::eventFilter(QObject *watched, QEvent *event)
{
    if (WrapButtonEvents::filter(this, m_label, m_indicator, watched, event))
        return true;
    return QRadioButton::eventFilter(watched, event);
}

void WrapRadioButton::mousePressEvent(QMouseEvent *event)
{
    event->ignore();
}

void WrapRadioButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->ignore();
}

void WrapRadioButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->ignore();
}

void WrapRadioButton::mouseMoveEvent(QMouseEvent *event)
{
    event->ignore();
}

void WrapRadioButton::paintEvent(QPaintEvent *) { }
