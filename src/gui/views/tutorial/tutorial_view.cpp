/*
 * Shows the user guide one topic at a time: a menu of topics and, beside it, the chosen topic's
 * numbered steps as cards. The constructor picks the topics for the signed-in user's level and
 * builds a fixed column menu plus a drawer copy of it. Every choice from either menu goes through
 * select, which stores the index and has showSection check the same entry in both menus and
 * rebuild the content. applyWidth switches between the wide layout, which shows the column, and
 * the narrow one, where a top bar's button opens the drawer.
 */
#include "gui/views/tutorial/tutorial_view.h"

#include "core/controllers/auth_controller.h"
#include "core/controllers/navigation_controller.h"
#include "core/registry/service_registry.h"
#include "gui/app/navigator.h"
#include "gui/theme/theme.h"
#include "gui/views/tutorial/tutorial_menu.h"
#include "gui/widgets/app_bar.h"
#include "gui/widgets/card.h"
#include "gui/widgets/scroll_area.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The topic's icon in its accent colour, as a pixmap of size by size pixels.
QPixmap sectionIcon(const TutorialSection& section, int size) {
    return Theme::namedIcon(section.icon, section.color, size).pixmap(size, size);
}

// Builds a style-sheet colour with the given alpha. For example, red (255, 0, 0) with alpha 36
// gives rgba(255, 0, 0, 36).
QString tinted(const QColor& color, int alpha) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha);
}

} // namespace

TutorialView::TutorialView(ServiceRegistry& registry, Navigator& navigator, QWidget* parent)
    : QWidget(parent), m_navigator(navigator) {
    setObjectName(QStringLiteral("tutorialView"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(Theme::css(QStringLiteral("#tutorialView { background: @background; }")));
    // Without an AuthController the view falls back to the cashier level, so the topics meant for
    // administrators stay hidden.
    const auto* auth = registry.find<AuthController>();
    m_sections = TutorialContent::visibleSections(auth ? auth->levelUser()
                                                       : NavigationController::kCashierLevel);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Panduan Penggunaan"), this);
    connect(m_appBar->addBackButton(), &QToolButton::clicked, this, &TutorialView::goBack);
    column->addWidget(m_appBar);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("tutorialBody"));
    auto* row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addWidget(m_body, 1);

    m_columnFrame = new QWidget(m_body);
    m_columnFrame->setObjectName(QStringLiteral("tutorialMenuColumn"));
    m_columnFrame->setFixedWidth(kMenuWidth);
    auto* frame = new QHBoxLayout(m_columnFrame);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    m_column = new TutorialMenu(m_sections, QStringLiteral("tutorialEntry"), false, m_columnFrame);
    frame->addWidget(m_column, 1);
    auto* divider = new QWidget(m_columnFrame);
    divider->setFixedWidth(1);
    divider->setAttribute(Qt::WA_StyledBackground, true);
    divider->setStyleSheet(Theme::css(QStringLiteral("background: @outlineVariant;")));
    frame->addWidget(divider);
    row->addWidget(m_columnFrame);

    auto* main = new QVBoxLayout();
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    m_topBar = new QWidget(m_body);
    m_topBar->setObjectName(QStringLiteral("tutorialTopBar"));
    m_topBar->setAttribute(Qt::WA_StyledBackground, true);
    m_topBar->setStyleSheet(Theme::css(QStringLiteral(
        "#tutorialTopBar { background: white; border-bottom: 1px solid @outlineVariant; }")));
    auto* top = new QHBoxLayout(m_topBar);
    top->setContentsMargins(4, 6, 16, 6);
    top->setSpacing(8);
    auto* menuButton = new QToolButton(m_topBar);
    menuButton->setObjectName(QStringLiteral("pilihTopikButton"));
    menuButton->setToolTip(QStringLiteral("Pilih Topik"));
    menuButton->setAccessibleName(QStringLiteral("Pilih Topik"));
    menuButton->setIcon(
        Theme::tintedIcon(QStringLiteral(":/icons/menu.svg"), Theme::onSurface(), 24));
    menuButton->setIconSize(QSize(24, 24));
    menuButton->setAutoRaise(true);
    menuButton->setCursor(Qt::PointingHandCursor);
    connect(menuButton, &QToolButton::clicked, this, &TutorialView::openDrawer);
    top->addWidget(menuButton);
    m_topIcon = new QLabel(m_topBar);
    top->addWidget(m_topIcon);
    m_topTitle = new QLabel(m_topBar);
    m_topTitle->setObjectName(QStringLiteral("tutorialTopTitle"));
    m_topTitle->setFont(Theme::font(15, QFont::DemiBold));
    top->addWidget(m_topTitle, 1);
    m_position = new QLabel(m_topBar);
    m_position->setObjectName(QStringLiteral("tutorialPosition"));
    m_position->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceVariant;")));
    top->addWidget(m_position);
    main->addWidget(m_topBar);

    m_content = new ScrollArea(m_body);
    m_content->setObjectName(QStringLiteral("tutorialContent"));
    m_content->setFrameShape(QFrame::NoFrame);
    m_content->setWidgetResizable(true);
    m_content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content->viewport()->setAutoFillBackground(false);
    main->addWidget(m_content, 1);
    row->addLayout(main, 1);

    // The drawer is a child of the body but is kept out of its layout, so it floats over the
    // column and the content. applyWidth and openDrawer set its geometry by hand.
    m_drawer = new TutorialMenu(m_sections, QStringLiteral("drawerEntry"), true, m_body);
    m_drawer->setObjectName(QStringLiteral("tutorialDrawer"));
    m_drawer->hide();
    connect(m_drawer, &TutorialMenu::closeRequested, this, &TutorialView::closeDrawer);

    connect(m_column, &TutorialMenu::selected, this, &TutorialView::select);
    // Picking a topic in the drawer also closes the drawer, while picking one in the column leaves
    // the layout as it is.
    connect(m_drawer, &TutorialMenu::selected, this, [this](int index) {
        select(index);
        closeDrawer();
    });

    // This fills the top bar and the content for topic 0 and shows either the column or the top
    // bar for the current width. Later width changes arrive through resizeEvent.
    showSection();
    applyWidth();
}

void TutorialView::select(int index) {
    // Indexes out of range, which with an empty list means every index, are ignored and the
    // current topic stays.
    if (index < 0 || index >= m_sections.size())
        return;
    m_selectedIndex = index;
    showSection();
}

void TutorialView::showSection() {
    // Both menus are synced first, so the menu that was not clicked shows the same selection. With
    // no topics, nothing more is drawn.
    m_column->setSelectedIndex(m_selectedIndex);
    m_drawer->setSelectedIndex(m_selectedIndex);
    if (m_sections.isEmpty())
        return;
    const TutorialSection& section = m_sections.at(m_selectedIndex);
    m_topIcon->setPixmap(sectionIcon(section, 22));
    m_topTitle->setText(section.title);
    m_position->setText(QStringLiteral("%1/%2").arg(m_selectedIndex + 1).arg(m_sections.size()));
    // takeWidget detaches the old page from the scroll area without deleting it. deleteLater then
    // frees it once control is back in the event loop rather than at once.
    QWidget* old = m_content->takeWidget();
    if (old)
        old->deleteLater();
    m_content->setWidget(buildSectionContent(section));
}

QWidget* TutorialView::buildSectionContent(const TutorialSection& section) {
    // The page is built without a parent; setWidget in showSection gives it to the scroll area.
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("sectionContent"));
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->setSpacing(14);
    auto* square = new QLabel(content);
    square->setFixedSize(52, 52);
    square->setAlignment(Qt::AlignCenter);
    square->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 12px;").arg(tinted(section.color, 36)));
    square->setPixmap(sectionIcon(section, 28));
    header->addWidget(square);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    auto* title = new QLabel(section.title, content);
    title->setObjectName(QStringLiteral("sectionTitle"));
    title->setFont(Theme::font(22, QFont::Bold));
    title->setStyleSheet(Theme::css(QStringLiteral("color: @onSurface;")));
    names->addWidget(title);
    auto* count = new QLabel(
        QString::number(section.steps.size()) + QStringLiteral(" langkah panduan"), content);
    count->setObjectName(QStringLiteral("sectionStepCount"));
    count->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceVariant; font-size: 13px;")));
    names->addWidget(count);
    header->addLayout(names, 1);
    column->addLayout(header);
    column->addSpacing(8);

    for (int i = 0; i < section.steps.size(); ++i) {
        const TutorialStep& step = section.steps.at(i);
        auto* card = new Card(content);
        card->setObjectName(QStringLiteral("stepCard_%1").arg(i));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 16, 20, 16);
        row->setSpacing(14);
        // Steps are numbered from 1 inside a coloured circle: a 30 px square with a 15 px radius.
        auto* number = new QLabel(QString::number(i + 1), card);
        number->setObjectName(QStringLiteral("stepNumber"));
        number->setFixedSize(30, 30);
        number->setAlignment(Qt::AlignCenter);
        number->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 15px; "
                                             "font-weight: 700; font-size: 13px;")
                                  .arg(section.color.name()));
        row->addWidget(number, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(4);
        auto* stepTitle = new QLabel(step.title, card);
        stepTitle->setObjectName(QStringLiteral("stepTitle"));
        // Plain text, so the guide texts are shown as written and are never read as rich text.
        stepTitle->setTextFormat(Qt::PlainText);
        stepTitle->setWordWrap(true);
        stepTitle->setFont(Theme::font(15, QFont::Bold));
        stepTitle->setStyleSheet(QStringLiteral("color: %1;").arg(section.color.name()));
        texts->addWidget(stepTitle);
        auto* body = new QLabel(step.body, card);
        body->setObjectName(QStringLiteral("stepBody"));
        body->setTextFormat(Qt::PlainText);
        body->setWordWrap(true);
        // Only the body can be selected with the mouse, so its words can be copied.
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        body->setStyleSheet(QStringLiteral("color: #44474E; font-size: 14px;"));
        texts->addWidget(body);
        row->addLayout(texts, 1);
        column->addWidget(card);
    }
    // The stretch keeps the cards at the top when the steps do not fill the view.
    column->addStretch(1);
    return content;
}

void TutorialView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidth();
}

void TutorialView::applyWidth() {
    // At kWideWidth or wider, the column shows and the top bar hides; below that width it is the
    // other way round.
    m_wide = width() >= kWideWidth;
    m_columnFrame->setVisible(m_wide);
    m_topBar->setVisible(!m_wide);
    // Widening closes an open drawer, since the column then lists the topics. While the view is
    // narrow, an open drawer is resized to follow the view.
    if (m_wide)
        closeDrawer();
    else if (m_drawer->isVisible())
        m_drawer->setGeometry(drawerRect());
}

// The body's area, taken from the view itself: during a resize the body has not been laid out
// yet.
QRect TutorialView::drawerRect() const {
    // The full width and the height below the app bar; qMax keeps the height at 0 when the view is
    // shorter than the bar.
    return QRect(0, 0, width(), qMax(0, height() - AppBar::kHeight));
}

bool TutorialView::isDrawerOpen() const {
    // isHidden reads the drawer's own flag, so the answer holds even while the view itself is not
    // shown, unlike isVisible.
    return !m_drawer->isHidden();
}

void TutorialView::openDrawer() {
    // A wide view gets no drawer, because its column already lists the topics.
    if (m_wide)
        return;
    m_drawer->setGeometry(drawerRect());
    m_drawer->show();
    // raise puts the drawer above its siblings in the body: the column frame, the top bar and the
    // content.
    m_drawer->raise();
}

void TutorialView::closeDrawer() {
    m_drawer->hide();
}

void TutorialView::goBack() {
    // As on a phone: the back button first closes the open drawer.
    if (isDrawerOpen()) {
        closeDrawer();
        return;
    }
    // The view pops only when it is the top page, so a back press that arrives after another page
    // was pushed does not remove that page.
    if (m_navigator.top() == this)
        m_navigator.pop();
}
