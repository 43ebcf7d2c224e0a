#pragma once

#include "FancyButtonWidget.h"

// A small menu button: a centred title only.
class PhotoMenuSmallButtonWidget : public FancyButtonWidget
{
    Q_OBJECT
public:
    explicit PhotoMenuSmallButtonWidget(const QString &title, QWidget *parent = nullptr);
};
