#pragma once

#include "FancyButtonWidget.h"

// A large menu button: an icon on the left, a title and a description on the right.
class PhotoMenuLargeButtonWidget : public FancyButtonWidget
{
    Q_OBJECT
public:
    PhotoMenuLargeButtonWidget(const QString &iconName, const QString &title,
        const QString &description, QWidget *parent = nullptr);
};
