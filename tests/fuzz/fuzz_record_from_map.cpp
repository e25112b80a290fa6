// Row maps as the records read them (a JSON object's values: whole numbers, reals, texts,
// booleans, nulls, lists): every record either refuses with RecordError or reads the row, and a
// record read once reads back the same from its own map.
#include "core/exceptions/app_exceptions.h"
#include "core/models/kategori.h"
#include "core/models/member.h"
#include "core/models/pembelian.h"
#include "core/models/pembelian_detail.h"
#include "core/models/pengeluaran.h"
#include "core/models/produk.h"
#include "core/models/setting.h"
#include "core/models/supplier.h"
#include "fuzz_support.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

template <class Record> void read(const QVariantMap& map, const char* name) {
    try {
        const Record record = Record::fromMap(map);
        if constexpr (requires { record.toMap(); }) {
            const QVariantMap written = record.toMap();
            fuzz::expect(Record::fromMap(written).toMap() == written,
                         "record does not read back its own map:", QString::fromLatin1(name));
        }
    } catch (const RecordError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size));
    if (!document.isObject())
        return 0;
    const QVariantMap map = document.object().toVariantMap();
    read<Kategori>(map, "kategori");
    read<Member>(map, "member");
    read<Pembelian>(map, "pembelian");
    read<PembelianDetail>(map, "pembelian_detail");
    read<Pengeluaran>(map, "pengeluaran");
    read<Produk>(map, "produk");
    read<Setting>(map, "setting");
    read<Supplier>(map, "supplier");
    return 0;
}
