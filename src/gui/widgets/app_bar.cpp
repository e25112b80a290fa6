/*
 * Builds the top bar as one horizontal layout: the title label stretches in the middle, leading
 * buttons are inserted in front of it by index, and actions and trailing widgets are appended
 * after it. m_leadingCount counts the layout items that sit before the title, so each back button
 * and its spacer land in front of the title in the order they were added. Every icon button gets
 * the same white, auto-raised look through makeIconButton.
 */
#include "gui/widgets/app_bar.h"

#include "gui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// The tooltip repeats the accessible name, so hovering shows the same words a screen reader
// speaks.
QToolButton* makeIconButton(const QString& svgPath, const QString& accessibleName,
                            const QString& objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(Theme::tintedIcon(svgPath, Qt::white));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    return button;
}

} // namespace

AppBar::AppBar(const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appBar"));
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(16, 0, 8, 0);
    m_layout->setSpacing(4);

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_layout->addWidget(m_title, 1);
}

QString AppBar::title() const {
    return m_title->text();
}

void AppBar::setTitle(const QString& title) {
    m_title->setText(title);
}

QToolButton* AppBar::addBackButton(const QString& accessibleName) {
    auto* button = makeIconButton(QStringLiteral(":/icons/arrow_back.svg"), accessibleName,
                                  QStringLiteral("appBarBack"), this);
    // Inserting at m_leadingCount and then incrementing it keeps the title after the button, and
    // the spacer takes the next slot, so each call adds two to the count.
    m_layout->insertWidget(m_leadingCount++, button);
    // The title starts after the button, as on every page with a way back.
    m_layout->setContentsMargins(4, 0, 8, 0);
    m_layout->insertSpacing(m_leadingCount++, 12);
    return button;
}

QToolButton* AppBar::addAction(const QString& svgPath, const QString& accessibleName,
                               const QString& objectName) {
    auto* button = makeIconButton(svgPath, accessibleName, objectName, this);
    m_layout->addWidget(button);
    return button;
}

void AppBar::addTrailingWidget(QWidget* widget) {
    m_layout->addWidget(widget);
}

void AppBar::setTitleWidget(QWidget* widget) {
    // The new widget takes the title's own slot with the same stretch of 1, so leading buttons and
    // actions keep their places; m_title stays in the layout, hidden, so title() still returns its
    // text.
    const int at = m_layout->indexOf(m_title);
    m_title->hide();
    widget->setParent(this);
    m_layout->insertWidget(at, widget, 1);
}
