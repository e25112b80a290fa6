#pragma once

#include <QDate>
#include <QString>

// Whole-Rupiah amount for display: "Rp 1.500", "-Rp 2.500", "Rp 0".
QString formatRupiah(qint64 amount);

// Digits of |amount| grouped in threes with ".", no sign ("1234567" -> "1.234.567").
QString groupThousands(quint64 magnitude);

// A stored date-time ("2025-03-05T09:05:12.345000", or a date alone) as day/month/year in plain
// numbers: "5/3/2025". Empty when the text is missing or cannot be read as a date.
QString formatTanggal(const QString& stored);

// The calendar date of a stored date-time ("2025-03-05T09:05:12.345000", "2025-03-05 09:05:12"
// or a date alone); invalid when the text cannot be read as one.
QDate storedDate(const QString& stored);
