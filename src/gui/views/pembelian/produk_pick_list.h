#pragma once

#include "core/models/produk.h"
#include "gui/widgets/lazy_column.h"

#include <QList>
#include <QString>

#include <vector>

// The product column of the purchase form: every product whose name contains the search text
// (ignoring case; the text is not trimmed), in list order, each with its stock, its purchase
// price and an add button. Rows are made only while in view, so the whole catalogue can be
// listed.
class ProdukPickList final : public LazyColumn {
    Q_OBJECT
public:
    explicit ProdukPickList(QWidget* parent = nullptr);

    void setProduk(const QList<Produk>& produk);
    // Lower-cased by the list; an empty text lists every product.
    void setQuery(const QString& query);
    int rowCount() const override { return int(m_shown.size()); }
    const Produk& produkAt(int row) const { return m_produk.at(m_shown.at(std::size_t(row))); }

signals:
    void addRequested(const Produk& produk);

protected:
    QWidget* makeWidget(int index, QWidget* column) override;
    int estimatedHeight(int kind) const override;
    QList<QWidget*> focusChain(QWidget* widget) const override;

private:
    void refilter();

    QList<Produk> m_produk;
    QList<QString> m_lowerNames;
    QString m_query;
    std::vector<int> m_shown;
};
