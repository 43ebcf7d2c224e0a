#include "WrapCheckBox.h"

#include "LookResources.h"
#include "WideWrapLabel.h"
#include "WrapButtonEvents.h"

#include <QHBoxLayout>
#include <QMouseEvent>

WrapCheckBox::WrapCheckBox(QWidget *parent)
    : QCheckBox(parent)
    , m_label(new WideWrapLabel(this))
    , m_indicator(new QCheckBox(this))
{
    const bool professionalLook = LookResources::isUsingKeloProfilerStyle();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(professionalLook ? 0 : 10);
    layout->addWidget(m_indicator, 0);
    layout->addWidget(m_label, professionalLook ? 0 : 1);
    // Inside a button the label would inherit the button's text role; it reads as window text.
    m_label->setForegroundRole(QPalette::WindowText);
    // The wrapped text needs room to grow downwards.
    setSizePolicy(sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    m_label->installEventFilter(this);
    m_indicator->installEventFilter(this);
    // The keyboard works on the outer box, which carries the state; an indicator with focus of
    // its own would toggle only itself.
    m_indicator->setFocusPolicy(Qt::NoFocus);
    // A check state set from code (the partial one too) reaches the indicator.
    connect(this, &QCheckBox::stateChanged, this,
        [this](int state) { m_indicator->setCheckState(Qt::CheckState(state)); });
}

void WrapCheckBox::setText(const QString &text)
{
    QCheckBox::setText(text);
    m_label->setText(text);
}

void WrapCheckBox::nextCheckState()
{
    QCheckBox::nextCheckState();
    m_indicator->setCheckState(checkState());
}

void WrapCheckBox::checkStateSet()
{
    QCheckBox::checkStateSet();
    m_indicator->setCheckState(checkState());
}

bool WrapCheckBox::eventFilter(QObject *watched, QEvent *event)
{
    if (WrapButtonEvents::filter(this, m_label, m_indicator, watched, event))
        return true;
    return QCheckBox::eventFilter(watched, event);
}

void WrapCheckBox::mousePressEvent(QMouseEvent *event)
{
    event->ignore();
}

void WrapCheckBox::mouseReleaseEvent(QMouseEvent *event)
{
    event->ignore();
}

void WrapCheckBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->ignore();
}

void WrapCheckBox::mouseMoveEvent(QMouseEvent *event)
{
    event->ignore();
}

void WrapCheckBox::paintEvent(QPaintEvent *) { }
