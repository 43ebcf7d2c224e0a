/*
 * Fills the FancyButtonWidget fields with the photo menu's large-button pictures and geometry;
 * painting stays in the base class.
 */
#include "PhotoMenuLargeButtonWidget.h"

#include "ControlResourceHelper.h"

PhotoMenuLargeButtonWidget::PhotoMenuLargeButtonWidget(
    const QString &iconName, const QString &title, const QString &description, QWidget *parent)
    : FancyButtonWidget(parent)
{
    // Index order is normal, hover, pressed, disabled, as forState reads it; the disabled state
    // reuses the normal picture.
    const QString backgrounds[]
        = {QStringLiteral("PhotoButtonNormal"), QStringLiteral("PhotoButtonHover"),
            QStringLiteral("PhotoButtonPressed"), QStringLiteral("PhotoButtonNormal")};
    // For an iconName "X", the hover icon is named "PhotoButtonXHover".
    const QString icon = QStringLiteral("PhotoButton") + iconName;
    const QString icons[] = {icon + QStringLiteral("Normal"), icon + QStringLiteral("Hover"),
        icon + QStringLiteral("Pressed"), icon + QStringLiteral("Normal")};
    for (int i = 0; i < 4; ++i) {
        ControlResourceHelper::loadImagePixmapFromFile(_backgrounds[i], backgrounds[i]);
        ControlResourceHelper::loadImagePixmapFromFile(_icons[i], icons[i]);
    }
    _title = title;
    _description = description;
    _iconCentreX = 82;
    _iconCentreY = 56;
    // QRect from two points is inclusive: the title gets 277 by 23 pixels, and the description
    // below it 277 by 52.
    _titleRect = QRect(QPoint(156, 14), QPoint(432, 36));
    _descriptionRect = QRect(QPoint(156, 46), QPoint(432, 97));
    _pressedDown = 3;
    // Pressed, the texts and icon move 3 pixels down and 2 to the left.
    _pressedRight = -2;
    // The button takes the normal background's size.
    setFixedSize(_backgrounds[0].size());
}
