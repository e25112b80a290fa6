/*
 * Stacks an AppBar over the caller's body widget with no margins or gaps, and the body's stretch
 * of 1 gives it all the spare height.
 */
#include "gui/widgets/app_bar_page.h"

#include "gui/widgets/app_bar.h"

#include <QVBoxLayout>

AppBarPage::AppBarPage(const QString& title, QWidget* body, QWidget* parent)
    : QWidget(parent), m_appBar(new AppBar(title, this)), m_body(body) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    m_body->setParent(this);
    layout->addWidget(m_body, 1);
}
