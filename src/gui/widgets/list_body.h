#pragma once

#include "gui/widgets/glyph_icon.h"

#include <QStackedWidget>

class EmptyState;

// The body of a list page, one of four pages at a time: a spinner while the rows load, the empty
// view of a table without rows (with an optional "Tambah Sekarang" style button), the
// "nothing found" view of a search, and the page's own content with the rows.
// Object names: "<key>Body", "<key>Loading", "<key>Empty", "<key>NoResult".
class ListBody final : public QStackedWidget {
    Q_OBJECT
public:
    ListBody(const QString& key, GlyphIcon::Glyph emptyGlyph, const QString& emptyText,
             const QString& emptyButtonText, QWidget* parent = nullptr);

    // Adds the page that shows the rows (it keeps its own object name).
    void setContent(QWidget* content);

    void showLoading();
    void showEmpty();
    void showNoResult(const QString& text);
    void showContent();

    EmptyState* empty() const { return m_empty; }
    EmptyState* noResult() const { return m_noResult; }
    QWidget* loadingPage() const { return m_loading; }
    QWidget* content() const { return m_content; }

private:
    QWidget* m_loading = nullptr;
    EmptyState* m_empty = nullptr;
    EmptyState* m_noResult = nullptr;
    QWidget* m_content = nullptr;
};
