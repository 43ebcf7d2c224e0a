// AppModel's one answer that needs the look: the style lives in this library, above Common.
#include "AppModel.h"
#include "OstrelStyle.h"

#include <QApplication>

void AppModel::setStyleSheet()
{
    // QApplication takes ownership of the style and deletes the one it replaces.
    QApplication::setStyle(new OstrelStyle());
}
