/*
 * Gives ScrollArea its own accessible interface through a factory that Qt consults when a client
 * asks for one. The interface's children are the viewport, the widget holding each shown scroll
 * bar and a shown corner widget. That list is rebuilt on every call, so child(), indexOfChild()
 * and childAt() all work from the current set. The factory is installed once, when the first
 * ScrollArea is constructed.
 */
#include "gui/widgets/scroll_area.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>

namespace {

// Exposes the same parts as Qt's scroll-area interface (viewport, the scroll bars that are shown,
// the corner widget), read afresh on every call and never past their end.
class ScrollAreaAccessible final : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(ScrollArea* area)
        : QAccessibleWidget(area, QAccessible::Client) {}

    int childCount() const override { return int(parts().size()); }

    QAccessibleInterface* child(int index) const override {
        // The list is built again here rather than kept, so an index counted before a scroll bar
        // was hidden is checked against the parts as they are now and gives null past the end.
        const QWidgetList list = parts();
        if (index < 0 || index >= list.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(list.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        // A child that is not a widget, or not one of the current parts, gives -1.
        return int(parts().indexOf(qobject_cast<QWidget*>(child->object())));
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        for (QWidget* part : parts()) {
            // Client coordinates are screen coordinates, so each part's rectangle is mapped to
            // global coordinates before the test; the first visible part that contains the point
            // is returned.
            const QRect global(part->mapToGlobal(QPoint(0, 0)), part->size());
            if (part->isVisible() && global.contains(x, y))
                return QAccessible::queryAccessibleInterface(part);
        }
        return nullptr;
    }

private:
    QWidgetList parts() const {
        QWidgetList list;
        const auto* area = static_cast<const QAbstractScrollArea*>(widget());
        if (!area)
            return list;
        if (area->viewport())
            list.append(area->viewport());
        // Each shown bar adds its parent widget, not the bar itself.
        for (const QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
            if (bar && bar->isVisible() && bar->parentWidget())
                list.append(bar->parentWidget());
        }
        if (area->cornerWidget() && area->cornerWidget()->isVisible())
            list.append(area->cornerWidget());
        return list;
    }
};

QAccessibleInterface* scrollAreaAccessible(const QString& className, QObject* object) {
    // Only the exact class name is answered here; every other class is left to the other
    // factories.
    if (className != QLatin1String(ScrollArea::staticMetaObject.className()))
        return nullptr;
    auto* area = qobject_cast<ScrollArea*>(object);
    return area ? new ScrollAreaAccessible(area) : nullptr;
}

} // namespace

ScrollArea::ScrollArea(QWidget* parent) : QScrollArea(parent) {
    // A function-local static runs its initializer only once, so the factory is installed on the
    // first construction and never again.
    static const bool installed = [] {
        QAccessible::installFactory(scrollAreaAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}
