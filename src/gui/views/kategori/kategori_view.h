#pragma once

#include "core/controllers/kategori_controller.h"
#include "gui/views/main_layout/controller_lease.h"

#include <QWidget>

#include <optional>

class CardList;
class ListBody;
class QLabel;
class SearchField;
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

    ServiceRegistry& m_registry;
    ControllerLease<KategoriController> m_controller;
    QString m_searchQuery;
    // The categories that match the search, in the order shown.
    QList<Kategori> m_shown;

    SearchField* m_search = nullptr;
    ListBody* m_body = nullptr;
    QWidget* m_listPage = nullptr;
    QLabel* m_counter = nullptr;
    CardList* m_list = nullptr;
};
