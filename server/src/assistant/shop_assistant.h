#pragma once

#include "assistant/shop_figures.h"

#include <QDate>
#include <QString>

namespace tarvo::cloud {

// The built-in assistant: answers a question in Indonesian from one store's synchronised data
// and the program's guide texts, without any outside model. Product names in answers stand
// between double asterisks (and nothing else does), so the program can tell which product a
// later "berapa stoknya?" means; a question it cannot answer gets a list of what it can.
class ShopAssistant final {
public:
    explicit ShopAssistant(const CloudDatabase& db) : m_figures(db) {}

    struct Question {
        qint64 storeId = 0;
        QString message; // as the program sends it, possibly ending in " (produk: <name>)"
        QDate today;     // in the store's time zone, as the tills date their rows
        bool cashier = false;
    };

    QString answer(const Question& question) const;
    // The store's figures of today and this month in a few lines, for an outside model to
    // ground its answer on.
    QString summary(const Question& question) const;

private:
    ShopFigures m_figures;
};

} // namespace tarvo::cloud
