#pragma once

#include "core/models/pembelian.h"
#include "core/models/pembelian_detail.h"

#include <QDialog>
#include <QList>

// The lines of one stored purchase: product, quantity × unit price and subtotal, then the
// purchase total.
class PembelianDetailDialog final : public QDialog {
    Q_OBJECT
public:
    PembelianDetailDialog(const Pembelian& pembelian, const QList<PembelianDetail>& lines,
                          QWidget* parent);
};
