#include "widgets/searchable_choice.h"

#include "theme/theme.h"
#include "widgets/glyph_icon.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

SearchableChoice::SearchableChoice(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("searchableChoiceEdit"));
    m_edit->installEventFilter(this);
    column->addWidget(m_edit);

    m_clear = m_edit->addAction(GlyphIcon::icon(GlyphIcon::Glyph::Close, Theme::onSurfaceVariant()),
                                QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("searchableChoiceClear"));
    m_clear->setToolTip(QStringLiteral("Bersihkan"));
    for (auto* button : m_edit->findChildren<QToolButton*>()) {
        if (button->defaultAction() == m_clear) {
            button->setObjectName(QStringLiteral("searchableChoiceClearButton"));
            button->setAccessibleName(QStringLiteral("Bersihkan"));
        }
    }
    m_clear->setVisible(false);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("searchableChoiceList"));
    m_list->setMaximumHeight(kMaxListHeight);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(true);
    m_list->setStyleSheet(QStringLiteral(
        "QListWidget { background: white; border: 1px solid #D7DCE3; border-radius: 8px; "
        "padding: 4px; outline: none; }"
        "QListWidget::item { padding: 6px 8px; border-radius: 6px; color: #1B1C1F; }"
        "QListWidget::item:hover { background: #EEF3F8; }"
        "QListWidget::item:selected { background: #E3EDF6; color: #1B1C1F; }"));
    column->addWidget(m_list);

    m_notFound = new QLabel(this);
    m_notFound->setObjectName(QStringLiteral("searchableChoiceNotFound"));
    m_notFound->setStyleSheet(QStringLiteral(
        "color: #5F636B; background: white; border: 1px solid #D7DCE3; border-radius: 8px; "
        "padding: 10px 12px;"));
    column->addWidget(m_notFound);

    m_noChoice = new QLabel(this);
    m_noChoice->setObjectName(QStringLiteral("searchableChoiceNoChoice"));
    m_noChoice->setProperty("role", QStringLiteral("errorText"));
    column->addWidget(m_noChoice);

    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_searchText = text.toLower();
        refresh();
    });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        m_open = false;
        refresh();
    });
    connect(m_clear, &QAction::triggered, this, &SearchableChoice::clearSearch);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(item->data(Qt::UserRole).toLongLong()); });
    refresh();
}

void SearchableChoice::setChoices(const QList<Choice>& choices) {
    m_choices = choices;
    refresh();
}

void SearchableChoice::setNotFoundText(const QString& text) {
    m_notFound->setText(text);
}

void SearchableChoice::setNoChoiceText(const QString& text) {
    m_noChoice->setText(text);
    refresh();
}

void SearchableChoice::setChosenId(qint64 id) {
    const bool changed = id != m_chosenId;
    m_chosenId = id;
    m_edit->setText(nameOf(id));
    m_searchText.clear();
    refresh();
    if (changed)
        emit chosenIdChanged(id);
}

QString SearchableChoice::nameOf(qint64 id) const {
    for (const Choice& choice : m_choices) {
        if (choice.id == id)
            return choice.name;
    }
    return {};
}

void SearchableChoice::choose(qint64 id) {
    m_open = false;
    setChosenId(id);
}

void SearchableChoice::clearSearch() {
    // Only the typed text goes; the chosen entry stays chosen.
    m_edit->setText(nameOf(m_chosenId));
    m_searchText.clear();
    m_open = false;
    refresh();
}

bool SearchableChoice::isListShown() const {
    return m_open || !m_searchText.isEmpty();
}

QStringList SearchableChoice::shownNames() const {
    QStringList names;
    if (m_list->isHidden())
        return names;
    for (int i = 0; i < m_list->count(); ++i)
        names << m_list->item(i)->text();
    return names;
}

bool SearchableChoice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && event->type() == QEvent::MouseButtonPress && !m_open) {
        m_open = true;
        refresh();
    }
    return QWidget::eventFilter(watched, event);
}

void SearchableChoice::refresh() {
    m_clear->setVisible(!m_searchText.isEmpty());
    m_noChoice->setVisible(m_chosenId == 0 && !m_noChoice->text().isEmpty());

    m_list->clear();
    const bool shown = isListShown();
    if (shown) {
        const QIcon check = GlyphIcon::icon(GlyphIcon::Glyph::Check, Theme::seed(), 18);
        for (const Choice& choice : m_choices) {
            if (!m_searchText.isEmpty() && !choice.name.toLower().contains(m_searchText))
                continue;
            auto* item = new QListWidgetItem(choice.name, m_list);
            item->setData(Qt::UserRole, choice.id);
            if (choice.id == m_chosenId) {
                item->setIcon(check);
                QFont bold = item->font();
                bold.setWeight(QFont::DemiBold);
                item->setFont(bold);
                item->setForeground(Theme::seed());
                item->setBackground(QColor(0xE3, 0xED, 0xF6));
            }
        }
    }
    const bool any = m_list->count() > 0;
    m_list->setVisible(shown && any);
    m_notFound->setVisible(shown && !any);
    if (shown && any) {
        const int rowHeight = m_list->sizeHintForRow(0);
        const int wanted = rowHeight * m_list->count() + 2 * m_list->frameWidth() + 10;
        m_list->setFixedHeight(qMin(wanted, kMaxListHeight));
    }
}
