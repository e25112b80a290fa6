#pragma once

#include "core/models/kategori.h"
#include "core/registry/service.h"

#include <QList>
#include <QObject>

class ServiceRegistry;

// The category list and every write to `kategori`, shared by the category page and the product
// page. Products name their category by id only; deleting a category leaves them as they are.
//
// Every operation runs to its end before it returns and reports to the user by a toast; none
// lets a failure escape to its caller.
class KategoriController final : public QObject, public Service {
    Q_OBJECT
    Q_PROPERTY(QList<Kategori> kategoriList READ kategoriList NOTIFY kategoriListChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    explicit KategoriController(ServiceRegistry& registry, QObject* parent = nullptr);

    void onInit() override;

    // Newest first (descending id_kategori), as last loaded.
    const QList<Kategori>& kategoriList() const { return m_kategoriList; }
    bool isLoading() const { return m_isLoading; }

    // Reloads kategoriList. A failed load keeps the old list, shows "Gagal memuat kategori: "
    // and the reason, and clears isLoading.
    void fetchKategori();
    // Stores a new category under the trimmed name; a taken name fails with
    // "Gagal menambahkan: ", a blank one is refused with "Nama kategori wajib diisi".
    void addKategori(const QString& nama);
    void updateKategori(qint64 idKategori, const QString& nama);
    void deleteKategori(qint64 idKategori);

signals:
    void kategoriListChanged();
    void isLoadingChanged();

private:
    void setLoading(bool loading);

    ServiceRegistry& m_registry;
    QList<Kategori> m_kategoriList;
    bool m_isLoading = false;
};
