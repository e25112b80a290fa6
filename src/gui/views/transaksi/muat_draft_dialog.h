#pragma once

#include <QDialog>
#include <QList>
#include <QVariantMap>

class QPushButton;

// The parked carts, newest first as given: per row the draft's name ("Draft" when it has none),
// the date and minute it was parked, a green button that restores it and a red one that deletes
// it; "Tutup" closes. Restoring closes the dialog first and then asks; deleting asks and then
// closes.
class MuatDraftDialog final : public QDialog {
    Q_OBJECT
public:
    // `drafts`: rows of penjualan_draft.
    MuatDraftDialog(const QList<QVariantMap>& drafts, QWidget* parent);

    QPushButton* tutupButton() const { return m_tutup; }
    // The row of the draft at `index`, or null.
    QWidget* row(int index) const;
    int rowCount() const { return int(m_rows.size()); }

    // The name a draft row shows.
    static QString namaDraft(const QVariantMap& draft);

signals:
    void muatRequested(qint64 idDraft);
    void hapusRequested(qint64 idDraft);

private:
    QWidget* makeRow(const QVariantMap& draft, int index, QWidget* parent);

    QList<QWidget*> m_rows;
    QPushButton* m_tutup = nullptr;
};
