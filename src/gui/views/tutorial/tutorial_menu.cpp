/*
 * Draws the list of guide topics as a column of hand-painted checkable entries under a header,
 * with a close button when asked for. The constructor makes one TopicEntry per section, names it
 * after its position, and wires its click to setSelectedIndex and then the selected signal.
 * setSelectedIndex is where one entry is checked and the others unchecked. Each entry repaints
 * itself from its checked and hover state.
 */
#include "gui/views/tutorial/tutorial_menu.h"

#include "gui/theme/theme.h"
#include "gui/widgets/scroll_area.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each entry's fixed height, also returned by sizeHint, so the vertical layout never stretches an
// entry.
constexpr int kEntryHeight = 46;

// One topic of the menu, drawn by hand so the highlight can carry the topic's colour.
class TopicEntry final : public QAbstractButton {
public:
    // The coloured icon and chevron for the checked state, and the grey icon for the unchecked
    // one, are built once here rather than on each paint.
    TopicEntry(const TutorialSection& section, QWidget* parent)
        : QAbstractButton(parent), m_color(section.color),
          m_icon(Theme::namedIcon(section.icon, section.color, 20)),
          m_chevron(
              Theme::tintedIcon(QStringLiteral(":/icons/chevron_right.svg"), section.color, 18)),
          m_plainIcon(Theme::namedIcon(section.icon, Theme::onSurfaceVariant(), 20)) {
        setText(section.title);
        setAccessibleName(section.title);
        // A click toggles the check before clicked is emitted, but the menu's click handler then
        // calls setSelectedIndex, so clicking the already checked entry leaves it checked.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kEntryHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // WA_Hover makes the entry repaint when the mouse enters and leaves, which the
        // underMouse() highlight in paintEvent relies on.
        setAttribute(Qt::WA_Hover, true);
    }

    QSize sizeHint() const override { return {180, kEntryHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset 6 px at the sides and 2 px top and bottom, so with the list's spacing of 2 px the
        // highlights of two neighbouring entries are 6 px apart.
        const QRectF box = QRectF(rect()).adjusted(6, 2, -6, -2);
        const bool on = isChecked();
        if (on) {
            QColor tint = m_color;
            tint.setAlpha(30);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint);
            painter.drawRoundedRect(box, 8, 8);
            painter.setBrush(m_color);
            // The accent bar is 4 px wide at the box's left edge, starting 8 px below its top and
            // ending 8 px above its bottom. For a 46 px entry the box is 42 px high, so the bar is
            // 26 px.
            painter.drawRoundedRect(QRectF(box.left(), box.top() + 8, 4, box.height() - 16), 2, 2);
        } else if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xEE, 0xF1, 0xF5));
            painter.drawRoundedRect(box, 8, 8);
        }
        const int iconX = int(box.left()) + 12;
        const int iconY = (height() - 20) / 2;
        painter.drawPixmap(iconX, iconY, (on ? m_icon : m_plainIcon).pixmap(20, 20));

        int right = int(box.right()) - 6;
        // The chevron takes 16 px plus a 4 px gap at the right, so the title's area shrinks by 20
        // px only on the checked entry.
        if (on) {
            painter.drawPixmap(right - 16, (height() - 16) / 2, m_chevron.pixmap(16, 16));
            right -= 20;
        }
        painter.setFont(Theme::font(14, on ? QFont::Bold : QFont::Normal));
        painter.setPen(on ? m_color : Theme::onSurface());
        const QRect textRect(iconX + 30, 0, right - iconX - 30, height());
        // A long title takes two lines rather than losing its end.
        if (painter.fontMetrics().horizontalAdvance(text()) <= textRect.width()) {
            painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
        } else {
            // The wrapped title drops to size 13 so that two lines fit in the fixed height;
            // anything beyond that is cut off by the rectangle.
            painter.setFont(Theme::font(13, on ? QFont::Bold : QFont::Normal));
            painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());
        }
    }

private:
    QColor m_color;
    QIcon m_icon;
    QIcon m_chevron;
    QIcon m_plainIcon;
};

} // namespace

TutorialMenu::TutorialMenu(const QList<TutorialSection>& sections, const QString& entryPrefix,
                           bool closable, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(16, 14, 8, 10);
    header->setSpacing(10);
    auto* book = new QLabel(this);
    book->setPixmap(Theme::tintedIcon(QStringLiteral(":/icons/menu_book.svg"), Theme::seed(), 22)
                        .pixmap(22, 22));
    header->addWidget(book);
    auto* title = new QLabel(QStringLiteral("Menu"), this);
    title->setObjectName(QStringLiteral("tutorialMenuHeader"));
    title->setFont(Theme::font(16, QFont::Bold));
    title->setStyleSheet(Theme::css(QStringLiteral("color: @onSurface;")));
    header->addWidget(title, 1);
    if (closable) {
        m_close = new QToolButton(this);
        m_close->setObjectName(QStringLiteral("tutupMenuButton"));
        m_close->setToolTip(QStringLiteral("Tutup Menu"));
        m_close->setAccessibleName(QStringLiteral("Tutup Menu"));
        m_close->setIcon(
            Theme::tintedIcon(QStringLiteral(":/icons/close.svg"), Theme::onSurfaceVariant(), 22));
        m_close->setIconSize(QSize(22, 22));
        m_close->setAutoRaise(true);
        m_close->setCursor(Qt::PointingHandCursor);
        header->addWidget(m_close);
        connect(m_close, &QToolButton::clicked, this, &TutorialMenu::closeRequested);
    }
    column->addLayout(header);

    auto* scroll = new ScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("tutorialMenuList"));
    list->setAttribute(Qt::WA_StyledBackground, true);
    list->setStyleSheet(QStringLiteral("#tutorialMenuList { background: white; }"));
    auto* entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 0, 0, 8);
    entries->setSpacing(2);
    for (int i = 0; i < sections.size(); ++i) {
        auto* entry = new TopicEntry(sections.at(i), list);
        // This gives names such as tutorialEntry_0 or drawerEntry_2, so the same topic in the
        // column and in the drawer gets distinct names.
        entry->setObjectName(QStringLiteral("%1_%2").arg(entryPrefix).arg(i));
        entries->addWidget(entry);
        m_entries.append(entry);
        connect(entry, &QAbstractButton::clicked, this, [this, i] {
            setSelectedIndex(i);
            emit selected(i);
        });
    }
    entries->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    // The first entry starts checked, which matches m_selected's default of 0; with an empty list
    // nothing is checked.
    setSelectedIndex(0);
}

void TutorialMenu::setSelectedIndex(int index) {
    m_selected = index;
    for (int i = 0; i < m_entries.size(); ++i)
        m_entries.at(i)->setChecked(i == index);
}

QAbstractButton* TutorialMenu::entry(int index) const {
    // QList::value returns nullptr for an index out of range instead of failing.
    return m_entries.value(index);
}

void TutorialMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The surface colour shows behind the header; the topic list below paints its own white
    // background.
    painter.fillRect(rect(), Theme::surface());
}
