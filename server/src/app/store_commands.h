#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>

namespace tarvo::cloud {

// The commands that fill a store's settings and catalogue, so tests and demonstrations can
// price carts without the sync:
//
//   tarvo-cloud --db F store-set --store S [--ppn P] [--promo-kode K] [--promo-tipe T] ...
//   tarvo-cloud --db F store-set --store S --json FILE     (keys of the `setting` columns)
//   tarvo-cloud --db F product-add --store S --json FILE   ({"kategori": [...], "produk": [...]})
//   tarvo-cloud demo-products [--json | --sql]
class StoreCommands final {
public:
    // Whether `command` is one of these.
    static bool handles(const QString& command);
    // The options only these commands take (--store and --json are shared and not listed).
    static QList<QCommandLineOption> options();
    static QCommandLineOption jsonOption();
    static QCommandLineOption sqlOption();
    // Runs the command; `positional` is what followed it. Returns the exit code.
    static int run(const QString& command, const QCommandLineParser& parser,
                   const QStringList& positional, const QString& databaseFile,
                   const QString& storeName);
};

} // namespace tarvo::cloud
