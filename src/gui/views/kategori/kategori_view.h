#pragma once

#include "core/controllers/kategori_controller.h"
#include "gui/views/main_layout/controller_lease.h"

#include <QWidget>

#include <optional>

class EmptyState;
class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class ServiceRegistry;

// The category page: the list of categories with a name search, and adding, renaming and
// deleting them through a form dialog and a confirmation.
class KategoriView final : public QWidget {
    Q_OBJECT
public:
    explicit KategoriView(ServiceRegistry& registry, QWidget* parent = nullptr);
    ~KategoriView() override;

    KategoriController& controller() const { return m_controller.get(); }
    // What the user typed into the search, trimmed and lower-cased.
    QString searchQuery() const { return m_searchQuery; }

    // Opens the form: adding without `existing`, renaming with it.
    void showFormDialog(const std::optional<Kategori>& existing = std::nullopt);
    // Asks before deleting `kategori`.
    void confirmDelete(const Kategori& kategori);

private:
    void setSearch(const QString& typed);
    void rebuild();
    QWidget* buildCards(const QList<Kategori>& shown);

    ServiceRegistry& m_registry;
    ControllerLease<KategoriController> m_controller;
    QString m_searchQuery;

    QLineEdit* m_search = nullptr;
    QAction* m_clearSearch = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_loadingPage = nullptr;
    EmptyState* m_empty = nullptr;
    EmptyState* m_noResult = nullptr;
    QWidget* m_listPage = nullptr;
    QLabel* m_counter = nullptr;
    QScrollArea* m_scroll = nullptr;
};
