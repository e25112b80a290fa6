/*
 * A banner that lives as a child of its host. showMessage sets the text, centres the banner at the
 * top, raises it above its siblings and starts a single-shot timer whose timeout hides it. An
 * event filter on the host places it again whenever the host is resized while the banner is
 * visible, and a press on it hides it at once.
 */
#include "gui/views/auth/login_failed_notice.h"

#include "gui/theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kMaxWidth = 560;
constexpr int kMargin = 16;
} // namespace

LoginFailedNotice::LoginFailedNotice(QWidget* host) : QWidget(host) {
    setObjectName(QStringLiteral("loginGagalNotice"));
    // The style sheet paints no background here; paintEvent draws the red rounded box itself.
    setAttribute(Qt::WA_StyledBackground, false);
    setCursor(Qt::PointingHandCursor);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(Theme::tintedIcon(QStringLiteral(":/icons/error_outline.svg"), Qt::white, 26)
                        .pixmap(26, 26));
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title(), this);
    titleLabel->setObjectName(QStringLiteral("loginGagalTitle"));
    titleLabel->setFont(Theme::font(15, QFont::Bold));
    titleLabel->setStyleSheet(QStringLiteral("color: white;"));
    texts->addWidget(titleLabel);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("loginGagalMessage"));
    m_message->setWordWrap(true);
    // Plain text, so a message containing tags is shown as written.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setFont(Theme::font(13, QFont::Medium));
    m_message->setStyleSheet(QStringLiteral("color: white;"));
    texts->addWidget(m_message);
    row->addLayout(texts, 1);

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    host->installEventFilter(this);
    hide();
}

QString LoginFailedNotice::message() const {
    return m_message->text();
}

void LoginFailedNotice::showMessage(const QString& message) {
    m_message->setText(message);
    place();
    show();
    raise();
    // start restarts a running timer, so each new message gets the full four seconds.
    m_timer.start(kDisplayMs);
}

void LoginFailedNotice::place() {
    QWidget* host = parentWidget();
    // Width is the host's width less 16 on each side, capped at 560. A 400 px host gives a 368 px
    // notice at x 16; a 1000 px host gives 560 px at x 220.
    const int width = qMin(kMaxWidth, host->width() - 2 * kMargin);
    // heightForWidth follows the wrapped message's lines; when the layout reports none, the size
    // hint's height is used.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((host->width() - width) / 2, kMargin, width, height);
}

bool LoginFailedNotice::eventFilter(QObject* watched, QEvent* event) {
    // Only the host's resizes matter, and a hidden notice is placed again by the next showMessage.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void LoginFailedNotice::mousePressEvent(QMouseEvent*) {
    // The pending timeout is stopped along with the hide.
    m_timer.stop();
    hide();
}

void LoginFailedNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xC0, 0x39, 0x2B));
    painter.drawRoundedRect(rect(), 10, 10);
}
