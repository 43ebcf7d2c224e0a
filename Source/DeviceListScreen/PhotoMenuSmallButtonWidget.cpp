/*
 * Builds a small menu button whose backgrounds, title area and fixed size all come from four
 * loaded images.
 */
#include "PhotoMenuSmallButtonWidget.h"

#include "ControlResourceHelper.h"

PhotoMenuSmallButtonWidget::PhotoMenuSmallButtonWidget(const QString &title, QWidget *parent)
    : FancyButtonWidget(parent)
{
    // The fourth state reuses the normal image.
    const QString backgrounds[]
        = {QStringLiteral("PhotoButtonSmallNormal"), QStringLiteral("PhotoButtonSmallHover"),
            QStringLiteral("PhotoButtonSmallPressed"), QStringLiteral("PhotoButtonSmallNormal")};
    for (int i = 0; i < 4; ++i)
        ControlResourceHelper::loadImagePixmapFromFile(_backgrounds[i], backgrounds[i]);
    _title = title;
    const QSize size = _backgrounds[0].size();
    // The corners are inclusive. For example, a 120×40 normal image gives a title area from (17,2)
    // to (111,30).
    _titleRect = QRect(QPoint(17, 2), QPoint(size.width() - 1 - 8, size.height() - 1 - 9));
    _centreTitle = true;
    _pressedDown = 2;
    _pressedRight = -2;
    setFixedSize(size);
}
