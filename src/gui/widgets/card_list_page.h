#pragma once

#include "gui/widgets/card_list.h"
#include "gui/widgets/glyph_icon.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class ListBody;

// The body shared by the member, supplier, purchase and expense pages: a header with the add
// button, then a spinner while loading, an empty view, or one card per row with an edit (or
// detail) and a delete button, made only for the rows in view.
// The pages own their controllers and dialogs; this widget only shows and reports clicks.
class CardListPage final : public QWidget {
    Q_OBJECT
public:
    struct Look {
        // Prefix of the object names: "<key>Body", "<key>Card_<id>", "tambah<Key>Button"...
        QString key;
        GlyphIcon::Glyph pageGlyph;
        QString title;
        QString subtitle;
        GlyphIcon::Glyph addGlyph;
        QString addText;
        QString emptyText;
        GlyphIcon::Glyph avatarGlyph;
        QColor accent;
        QColor accentLight;
        // The first button of each card.
        ListItemCard::Action primary = ListItemCard::editAction();
        QString emptyButtonText = QStringLiteral("Tambah Sekarang");
    };
    // A row: id, name, detail lines and an optional amount.
    using Card = CardList::Row;

    explicit CardListPage(Look look, QWidget* parent = nullptr);
    ~CardListPage() override;

    void showLoading();
    // The empty view for an empty list.
    void showCards(const QList<Card>& cards);

    // "📞 " + telephone and "📍 " + address, each only when not empty.
    static QStringList contactLines(const std::optional<QString>& telepon,
                                    const std::optional<QString>& alamat);

    // The list of cards, for finding a person's card.
    CardList* list() const { return m_list; }

signals:
    void addRequested();
    void editRequested(qint64 id);
    void deleteRequested(qint64 id);

private:
    Look m_look;
    ListBody* m_body = nullptr;
    CardList* m_list = nullptr;
};
