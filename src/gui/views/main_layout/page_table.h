#pragma once

#include <QString>

#include <functional>

class QWidget;
class ServiceRegistry;

// What the main layout shows for each page index, and the screens it opens over itself.
// A page that is added to the program gets its factory in page_table.cpp; until then the index
// shows a plain page with its title and "Halaman ini belum tersedia.".
class PageTable final {
public:
    PageTable() = delete;

    // Builds a widget with the given parent. The registry is the program's; a page registers
    // the controllers it needs through MainLayout::useController so they are released when
    // the layout closes.
    using Factory = std::function<QWidget*(ServiceRegistry& registry, QWidget* parent)>;

    // The page of `index` (NavigationController::Page); empty while the page does not exist.
    static Factory pageFactory(int index);
    // The sync status indicator of the title bar.
    static Factory syncStatusIndicatorFactory();

    static QString emptyStateText() { return QStringLiteral("Halaman ini belum tersedia."); }
    // A page that is not in the program yet: its title in an app bar over the empty-state line.
    static QWidget* placeholderPage(const QString& title, QWidget* parent);
};
