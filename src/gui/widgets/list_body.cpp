/*
 * Builds a stacked widget whose loading, empty and no-result pages are made once in the
 * constructor, each named from `key` so it can be found by name. A caller adds the row page
 * through setContent, then switches among the pages with the show methods.
 */
#include "gui/widgets/list_body.h"

#include "gui/widgets/busy_spinner.h"
#include "gui/widgets/empty_state.h"

#include <QVBoxLayout>

ListBody::ListBody(const QString& key, GlyphIcon::Glyph emptyGlyph, const QString& emptyText,
                   const QString& emptyButtonText, QWidget* parent)
    : QStackedWidget(parent) {
    setObjectName(key + QStringLiteral("Body"));

    m_loading = new QWidget(this);
    m_loading->setObjectName(key + QStringLiteral("Loading"));
    auto* loadingLayout = new QVBoxLayout(m_loading);
    auto* spinner = new BusySpinner(36, m_loading);
    spinner->setAccessibleName(QStringLiteral("Memuat"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    addWidget(m_loading);

    m_empty = new EmptyState(emptyGlyph, emptyText, emptyButtonText, this);
    m_empty->setObjectName(key + QStringLiteral("Empty"));
    addWidget(m_empty);

    m_noResult = new EmptyState(GlyphIcon::Glyph::SearchOff, QString(), QString(), this);
    m_noResult->setObjectName(key + QStringLiteral("NoResult"));
    addWidget(m_noResult);
}

// The previous content page is taken out of the stack but not deleted here; only one content page
// is in the stack at a time.
void ListBody::setContent(QWidget* content) {
    if (m_content)
        removeWidget(m_content);
    m_content = content;
    addWidget(m_content);
}

void ListBody::showLoading() {
    setCurrentWidget(m_loading);
}

void ListBody::showEmpty() {
    setCurrentWidget(m_empty);
}

// The text is set on each call, so one page serves every search.
void ListBody::showNoResult(const QString& text) {
    m_noResult->setText(text);
    setCurrentWidget(m_noResult);
}

// Needs setContent to have been called first.
void ListBody::showContent() {
    setCurrentWidget(m_content);
}
