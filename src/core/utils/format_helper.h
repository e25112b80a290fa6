#pragma once

#include <QString>

// Whole-Rupiah amount for display: "Rp 1.500", "-Rp 2.500", "Rp 0".
QString formatRupiah(qint64 amount);

// Digits of |amount| grouped in threes with ".", no sign ("1234567" -> "1.234.567").
QString groupThousands(quint64 magnitude);
