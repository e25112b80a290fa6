/*
 * A choice field: a line edit whose typed text filters a list of id-and-name entries, shown in a
 * floating frame that placePopup moves onto the window. What is on screen follows from four
 * members: the entries, the chosen id, the lower-cased search text and the open flag. Every change
 * to them goes through refresh(), which rebuilds the list, sizes it and shows or hides the frame.
 * The line edit's events pass through eventFilter, which opens the list on a press, turns the
 * first key into a new search and ends the search when focus leaves.
 */
#include "gui/widgets/searchable_choice.h"

#include "gui/theme/theme.h"
#include "gui/widgets/glyph_icon.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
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
    // The filter sees presses, keys and focus changes before the line edit does; eventFilter
    // relies on this to open the list and to swallow a key.
    m_edit->installEventFilter(this);
    column->addWidget(m_edit);

    m_clear = m_edit->addAction(GlyphIcon::icon(GlyphIcon::Glyph::Close, Theme::onSurfaceVariant()),
                                QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("searchableChoiceClear"));
    m_clear->setToolTip(QStringLiteral("Bersihkan"));
    // QLineEdit shows each action as a tool button whose default action is that action. Finding
    // that button lets it carry its own object name and accessible name.
    for (auto* button : m_edit->findChildren<QToolButton*>()) {
        if (button->defaultAction() == m_clear) {
            button->setObjectName(QStringLiteral("searchableChoiceClearButton"));
            button->setAccessibleName(QStringLiteral("Bersihkan"));
        }
    }
    m_clear->setVisible(false);

    // Starts as a hidden child of this widget; placePopup moves it onto the window before it is
    // first shown.
    m_popup = new QFrame(this);
    m_popup->setObjectName(QStringLiteral("searchableChoicePopup"));
    m_popup->hide();
    auto* popupColumn = new QVBoxLayout(m_popup);
    popupColumn->setContentsMargins(0, 0, 0, 0);
    popupColumn->setSpacing(0);

    m_list = new QListWidget(m_popup);
    m_list->setObjectName(QStringLiteral("searchableChoiceList"));
    m_list->setMaximumHeight(kMaxListHeight);
    // Clicking an entry leaves focus in the line edit, so the FocusOut branch of eventFilter does
    // not run for that click.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(true);
    m_list->setStyleSheet(Theme::css(QStringLiteral(
        "QListWidget { background: white; border: 1px solid @outlineVariant; border-radius: 8px; "
        "padding: 4px; outline: none; }"
        "QListWidget::item { padding: 6px 8px; border-radius: 6px; color: @onSurface; }"
        "QListWidget::item:hover { background: @seedTint; }"
        "QListWidget::item:selected { background: @seedContainer; color: @onSurface; }")));
    popupColumn->addWidget(m_list);

    m_notFound = new QLabel(m_popup);
    m_notFound->setObjectName(QStringLiteral("searchableChoiceNotFound"));
    m_notFound->setStyleSheet(
        Theme::css(QStringLiteral("color: @onSurfaceVariant; background: white; border: 1px solid "
                                  "@outlineVariant; border-radius: 8px; "
                                  "padding: 10px 12px;")));
    popupColumn->addWidget(m_notFound);

    m_noChoice = new QLabel(this);
    m_noChoice->setObjectName(QStringLiteral("searchableChoiceNoChoice"));
    m_noChoice->setProperty("role", QStringLiteral("errorText"));
    column->addWidget(m_noChoice);

    // textEdited fires only for user edits, not for setText, so the names written by setChosenId
    // and clearSearch never become a search.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_searchText = text.toLower();
        refresh();
    });
    // Enter drops the open flag only. A non-empty search still keeps the list shown, because
    // isListShown also counts typed text.
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        m_open = false;
        refresh();
    });
    connect(m_clear, &QAction::triggered, this, &SearchableChoice::clearSearch);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(item->data(Qt::UserRole).toLongLong()); });
    refresh();
}

// Deleting through the QPointer covers both cases: the pointer is null if the popup is already
// gone, and a popup still parented here is removed from this widget before it is deleted.
SearchableChoice::~SearchableChoice() {
    // The popup may have moved to the window, which outlives this field.
    delete m_popup;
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
    // The ids are compared before the assignment. chosenIdChanged is emitted only for a new id,
    // but the text and the search are reset on every call, so setting the current id again just
    // puts its name back.
    const bool changed = id != m_chosenId;
    m_chosenId = id;
    m_edit->setText(nameOf(id));
    m_searchText.clear();
    refresh();
    if (changed)
        emit chosenIdChanged(id);
}

// A linear search in which the first entry with the id wins; an id that no entry has gives an
// empty string.
QString SearchableChoice::nameOf(qint64 id) const {
    for (const Choice& choice : m_choices) {
        if (choice.id == id)
            return choice.name;
    }
    return {};
}

void SearchableChoice::choose(qint64 id) {
    // The flag is dropped first, so the refresh inside setChosenId hides the list.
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
    // The list is hidden while the not-found label takes its place or while nothing is shown, so
    // the result is empty then.
    if (m_list->isHidden())
        return names;
    for (int i = 0; i < m_list->count(); ++i)
        names << m_list->item(i)->text();
    return names;
}

bool SearchableChoice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // The press is not consumed, so the line edit still places its cursor.
            if (!m_open) {
                m_open = true;
                refresh();
            }
            break;
        case QEvent::KeyPress:
            // Returning true keeps the key from reaching the line edit.
            if (startSearchOnKey(static_cast<QKeyEvent*>(event)))
                return true;
            break;
        // Focus lost to a popup, or because another window became active, keeps the search; any
        // other reason ends it through clearSearch.
        case QEvent::FocusOut:
            // An open list would stay over the next fields.
            if (isListShown() &&
                static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
                static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
                clearSearch();
            break;
        default:
            break;
        }
    } else if (m_popup && watched == m_popup->parentWidget() && event->type() == QEvent::Resize) {
        placePopup();
    }
    return QWidget::eventFilter(watched, event);
}

bool SearchableChoice::startSearchOnKey(const QKeyEvent* event) {
    // The shown name is not a search: the first key typed starts one instead of adding to it.
    if (!m_searchText.isEmpty() || m_edit->text().isEmpty())
        return false;
    // The field shows a name and nothing has been typed. Backspace or Delete empties the field and
    // opens the full list, because clear() does not emit textEdited and the search stays empty.
    // The key is consumed, so it has nothing more to act on.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        m_edit->clear();
        m_open = true;
        refresh();
        return true;
    }
    // A printable key without Ctrl or Alt clears the shown name and then passes through. The line
    // edit types it into the empty field, and textEdited starts the search: with "Tea" shown,
    // typing q leaves "q" in the field and "q" as the search.
    const bool typed = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (typed)
        m_edit->clear();
    return false;
}

void SearchableChoice::placePopup() {
    QWidget* host = window();
    // Reparenting happens only when the window differs, as on the first call. QWidget::setParent
    // hides the widget, which is why refresh calls show() after this.
    if (m_popup->parentWidget() != host) {
        // On the first call the old parent is this widget itself, which never had the filter
        // installed.
        if (QWidget* old = m_popup->parentWidget(); old && old != this)
            old->removeEventFilter(this);
        m_popup->setParent(host);
        // When this field is itself the window, it hosts its own popup and installs no filter on
        // itself.
        if (host != this)
            host->installEventFilter(this);
    }
    constexpr int kGap = 4;
    const int wanted =
        m_list->isVisibleTo(m_popup) ? m_list->height() : m_notFound->sizeHint().height();
    const QPoint below = m_edit->mapTo(host, QPoint(0, m_edit->height() + kGap));
    const int roomBelow = host->height() - below.y() - kGap;
    const int roomAbove = m_edit->mapTo(host, QPoint(0, 0)).y() - 2 * kGap;
    // Under the field when it fits there, else on the side with more room.
    const bool above = wanted > roomBelow && roomAbove > roomBelow;
    // Example: on a window 600 high, a field 30 high whose top is at 470 gives below.y = 504,
    // roomBelow = 92 and roomAbove = 462. A wanted height of 160 is more than 92, so the frame
    // goes above with height 160 and top at 470 - 4 - 160 = 306.
    const int height = qMin(wanted, above ? roomAbove : roomBelow);
    const int top = above ? m_edit->mapTo(host, QPoint(0, 0)).y() - kGap - height : below.y();
    // The frame's left edge and width follow the field.
    m_popup->setGeometry(below.x(), top, m_edit->width(), height);
    // Raised so that it draws over the window's other children.
    m_popup->raise();
}

void SearchableChoice::refresh() {
    // The clear button shows only while there is typed text.
    m_clear->setVisible(!m_searchText.isEmpty());
    // The red line shows only while the id is 0 and a text for it has been set.
    m_noChoice->setVisible(m_chosenId == 0 && !m_noChoice->text().isEmpty());

    // The items are rebuilt from scratch on every call, so they always match the current entries,
    // search and chosen id.
    m_list->clear();
    const bool shown = isListShown();
    if (shown) {
        const QIcon check = GlyphIcon::icon(GlyphIcon::Glyph::Check, Theme::seed(), 18);
        for (const Choice& choice : m_choices) {
            // Matching is a substring test on lower-cased names against the already lower-cased
            // search, so "ea" matches "Tea" and "TEA".
            if (!m_searchText.isEmpty() && !choice.name.toLower().contains(m_searchText))
                continue;
            auto* item = new QListWidgetItem(choice.name, m_list);
            item->setData(Qt::UserRole, choice.id);
            // The chosen entry is marked only when it passes the filter; otherwise it is not
            // listed.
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
        // Uniform item sizes let row 0 stand for every row. Example: rows 30 high, three items and
        // a frame width of 1 give 90 + 2 + 10 = 102; eight such rows would be capped at
        // kMaxListHeight, 160.
        const int wanted = rowHeight * m_list->count() + 2 * m_list->frameWidth() + 10;
        m_list->setFixedHeight(qMin(wanted, kMaxListHeight));
    }
    // The frame is shown only while the field itself is visible, so a hidden field never leaves a
    // list on the window.
    if (shown && isVisible()) {
        placePopup();
        m_popup->show();
    } else {
        m_popup->hide();
    }
}
