/*
 * Places custom pages into the second widget of the main window's page stack, or into the widget
 * held by that page's direct scroll-area child, and stacks them in a zero-margin vertical layout
 * that is created there if none exists. Showing a page switches the stack to that index and hides
 * any full-screen window, returning it to the normal state, before the widget itself shows. Each
 * show also raises the widget among its siblings.
 */
#include "CustomViewWidget.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
QWidget *customPage(const BaseWizardPageComponentAreas &areas)
{
    // Index 1 of the stack is the custom page; a missing stack, or no widget at that index, gives
    // null.
    QWidget *page = areas.pageStack ? areas.pageStack->widget(1) : nullptr;
    // The main window holds its custom pages in a scroll area, for screens too low for them.
    auto *scroll
        = page ? page->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // A scroll area with no widget set falls back to the page itself.
    return scroll && scroll->widget() ? scroll->widget() : page;
}
} // namespace

CustomViewWidget::CustomViewWidget(const BaseWizardPageComponentAreas &areas)
    : BaseViewWidget(areas)
{
    QWidget *page = customPage(_areas);
    // With no page found the parent becomes null, so the widget stands as a top-level window and
    // joins no layout.
    setParent(page);
    if (page) {
        if (!page->layout()) {
            auto *layout = new QVBoxLayout(page);
            layout->setSpacing(0);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        page->layout()->addWidget(this);
    }
}

void CustomViewWidget::pageShowSetup() { }

void CustomViewWidget::pageHideTeardown() { }

void CustomViewWidget::setVisible(bool visible)
{
    if (visible) {
        // The stack switches only when a custom page exists, so the stack never turns to an empty
        // index.
        if (_areas.pageStack && customPage(_areas))
            _areas.pageStack->setCurrentIndex(1);
        // The full-screen window is hidden and then taken out of full-screen state, so a later
        // show of it starts from the normal state.
        if (_areas.fullScreenWindow) {
            _areas.fullScreenWindow->hide();
            _areas.fullScreenWindow->setWindowState(Qt::WindowNoState);
        }
    }
    BaseViewWidget::setVisible(visible);
}

void CustomViewWidget::showEvent(QShowEvent *event)
{
    raise();
    BaseViewWidget::showEvent(event);
}

void CustomViewWidget::hideEvent(QHideEvent *event)
{
    BaseViewWidget::hideEvent(event);
}
