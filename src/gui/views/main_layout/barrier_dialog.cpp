/*
 * Implements BarrierDialog as a translucent, frameless dialog laid exactly over its host's
 * top-level window and painted with a dim fill. A fixed-width card is centred in it by stretches
 * on every side. The constructor builds this frame, and addTitle, addText and addButton then
 * append rows to the card in call order; content added after the first button lands below the
 * button row. present places the dialog over the window, and an event filter on that window keeps
 * it aligned on every move and resize. The key and mouse overrides apply the dismissible flag.
 */
#include "gui/views/main_layout/barrier_dialog.h"

#include "gui/theme/theme.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

BarrierDialog::BarrierDialog(QWidget* host, int cardWidth)
    : QDialog(host ? host->window() : nullptr), m_hostWindow(host ? host->window() : nullptr) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // This lets the partly transparent fill in paintEvent show the window beneath.
    setAttribute(Qt::WA_TranslucentBackground, true);
    // The dialog deletes itself once closed, so a raw pointer kept to it dangles after it
    // finishes.
    setAttribute(Qt::WA_DeleteOnClose, true);

    auto* outer = new QVBoxLayout(this);
    // These margins keep the card and its shadow clear of the window's edges.
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("barrierCard"));
    // A plain QFrame paints its stylesheet background and rounded corners only with this
    // attribute.
    m_card->setAttribute(Qt::WA_StyledBackground, true);
    m_card->setStyleSheet(
        QStringLiteral("#barrierCard { background: white; border-radius: 16px; }"));
    m_card->setFixedWidth(cardWidth);
    auto* shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(32);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(0, 0, 0, 70));
    m_card->setGraphicsEffect(shadow);
    row->addWidget(m_card);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(24, 24, 24, 20);
    m_cardLayout->setSpacing(12);

    if (m_hostWindow) {
        // The filter delivers the window's Move and Resize events to eventFilter.
        m_hostWindow->installEventFilter(this);
        // A frameless dialog leaves no window active when it closes, so what is typed or read by
        // a barcode scanner next would go nowhere; the window takes it back, with the focus
        // where its screen left it.
        connect(this, &QDialog::finished, m_hostWindow, &QWidget::activateWindow);
    }
}

BarrierDialog::~BarrierDialog() = default;

void BarrierDialog::present() {
    followHost();
    open();
    raise();
    activateWindow();
}

void BarrierDialog::followHost() {
    if (!m_hostWindow)
        return;
    // The dialog takes the window's global rectangle. For example, a window at screen point (100,
    // 50) sized 800 x 600 gives the dialog that same rectangle.
    setGeometry(QRect(m_hostWindow->mapToGlobal(QPoint(0, 0)), m_hostWindow->size()));
}

bool BarrierDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only the host window's moves and resizes are acted on. The base result is still returned, so
    // no event is swallowed.
    if (watched == m_hostWindow &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        followHost();
    return QDialog::eventFilter(watched, event);
}

void BarrierDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is accepted and dropped here so QDialog's default handling, which rejects, never
    // runs.
    if (!m_dismissible && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BarrierDialog::mousePressEvent(QMouseEvent* event) {
    // The event position is in dialog coordinates, and so is the card's geometry, because the card
    // is a direct child. Presses inside the card go on to the base class.
    if (m_dismissible && !m_card->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void BarrierDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

QLabel* BarrierDialog::addTitle(const QString& text, const QString& iconName,
                                const QColor& iconColor) {
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    // With an empty icon name there is no icon, and the title takes the whole row.
    if (!iconName.isEmpty()) {
        auto* icon = new QLabel(m_card);
        icon->setObjectName(QStringLiteral("dialogIcon"));
        icon->setPixmap(Theme::namedIcon(iconName, iconColor, 28).pixmap(28, 28));
        icon->setFixedSize(28, 28);
        row->addWidget(icon);
    }
    auto* title = new QLabel(text, m_card);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(Theme::font(19, QFont::DemiBold));
    title->setStyleSheet(Theme::css(QStringLiteral("color: @onSurface;")));
    title->setWordWrap(true);
    // A stretch factor of 1 gives the title the leftover width, so long titles wrap instead of
    // widening the card.
    row->addWidget(title, 1);
    m_cardLayout->addLayout(row);
    setWindowTitle(text);
    return title;
}

QLabel* BarrierDialog::addText(const QString& text, const QString& objectName) {
    auto* label = new QLabel(text, m_card);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // Plain text makes characters that look like markup show literally.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: #44474E; font-size: 14px;"));
    m_cardLayout->addWidget(label);
    return label;
}

QPushButton* BarrierDialog::addButton(const QString& text, const QString& objectName) {
    // The first call adds spacing and a row that starts with a stretch. That pushes every button
    // right, and later buttons go to the right of earlier ones.
    if (!m_buttons) {
        m_cardLayout->addSpacing(8);
        m_buttons = new QHBoxLayout();
        m_buttons->setSpacing(8);
        m_buttons->addStretch(1);
        m_cardLayout->addLayout(m_buttons);
    }
    auto* button = new QPushButton(text, m_card);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    m_buttons->addWidget(button);
    return button;
}
