// The assistant's chat screen driven as a user would: the reply formatting, the avatars, one
// question at a time, "Bersihkan chat", the keyboard; and pictures of it.

#include "ai_chat_replies.h"
#include "core/controllers/ai_chat_controller.h"
#include "core/controllers/auth_controller.h"
#include "core/controllers/navigation_controller.h"
#include "core/controllers/setting_controller.h"
#include "core/services/ai_chat_service.h"
#include "core/services/api_service.h"
#include "gui/app/navigator.h"
#include "gui/theme/theme.h"
#include "gui/views/ai_chat/ai_chat_view.h"
#include "gui/views/ai_chat/ai_fab.h"
#include "gui/views/ai_chat/chat_bubbles.h"
#include "gui/views/main_layout/main_layout.h"
#include "gui/views/main_layout/menu_bar.h"
#include "gui/widgets/app_bar.h"
#include "manual_app_lifecycle.h"
#include "stub_http_server.h"
#include "test_env.h"
#include "test_output.h"
#include "widget_test_helpers.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// Registers QList<TextPiece> so QTest::addColumn and QFETCH in replyFormatting can carry it as a
// data column.
Q_DECLARE_METATYPE(QList<TextPiece>)

namespace {

// Reads the "message" field of the JSON body the stub recorded; a body that is not a JSON object
// gives an empty string.
QString sentMessage(const StubHttpServer::Request& request) {
    return QJsonDocument::fromJson(request.body).object().value("message").toString();
}

// The JSON stored under auth_user. Level 2 is the cashier in cashierPictures, and level 1 is the
// account used by pictures.
QString storedUser(int level, const QString& name) {
    return QStringLiteral(R"({"email":"user@toko.id","name":"%1","level":%2,"member_pos_id":1})")
        .arg(name)
        .arg(level);
}

} // namespace

// QTest runs the private slots in order of declaration and calls init before each one and cleanup
// after it, so every test gets a new environment, stub server and window.
class TestAiChatView final : public QObject {
    Q_OBJECT
private slots:
    // Applied once to the whole application before any test, so sizes and pictures reflect the
    // application's theme.
    void initTestCase() { Theme::apply(*qApp); }
    void init();
    void cleanup();

    void replyFormatting_data();
    void replyFormatting();
    void formattedBubbleShowsNoAsterisks();
    void greetingSuggestionsAndTimes();
    void avatarOnlyOpensARunOfAssistantBubbles();
    void blankQuestionIsIgnored();
    void inputFieldKeepsItsHeightForOneLine();
    void secondQuestionWaitsForTheFirstAnswer();
    void suggestionSendsAndEmptiesTheField();
    void failureShowsAnErrorBubble();
    void bersihkanChatLeavesOneMessageAndAnEmptyContext();
    void keyboardOnly();
    void typingDotsPulseOneAfterAnother_data();
    void typingDotsPulseOneAfterAnother();
    void floatingButtonFollowsTheApplicationState();
    void pictures();
    void cashierPictures();

private:
    AiChatView* openChat();
    void ask(AiChatView* view, const QString& question, const QString& reply);
    MainLayout* showLayout(int level);

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<StubHttpServer> m_stub;
    std::unique_ptr<QMainWindow> m_window;
    Navigator* m_navigator = nullptr;
    AiChatService* m_service = nullptr;
};

void TestAiChatView::init() {
    m_env = std::make_unique<TestEnv>();
    m_stub = std::make_unique<StubHttpServer>();
    QVERIFY(m_stub->start());
    // ApiService is pointed at the stub's origin, so every chat request reaches the stub. It is
    // put in the registry before AiChatService is constructed from that registry.
    m_env->registry().put(std::make_unique<ApiService>(m_env->registry(), m_stub->origin()));
    m_service = &m_env->registry().put(std::make_unique<AiChatService>(m_env->registry()));
    m_window = std::make_unique<QMainWindow>();
    m_navigator = new Navigator(m_window.get());
    m_window->setCentralWidget(m_navigator);
    m_window->resize(1280, 800);
}

// Torn down in reverse order: the window and the views it holds go first, because they were built
// from the registry that m_env owns.
void TestAiChatView::cleanup() {
    m_window.reset();
    m_stub.reset();
    m_env.reset();
}

AiChatView* TestAiChatView::openChat() {
    // Something to go back to.
    m_navigator->push(std::make_unique<QWidget>());
    auto* view = m_navigator->push(std::make_unique<AiChatView>(m_env->registry(), *m_navigator));
    m_window->show();
    // QVERIFY returns from the function it is in on failure, which only works in a void function.
    // The lambda allows it here, but a failure only leaves the lambda and openChat still returns
    // the view.
    [&] { QVERIFY(QTest::qWaitForWindowExposed(m_window.get())); }();
    return view;
}

// Types the question and presses Enter; waits for the answer's bubble.
void TestAiChatView::ask(AiChatView* view, const QString& question, const QString& reply) {
    m_stub->setReply(kChatPath, 200, chatSuccessReply(reply));
    const qsizetype before = view->bubbles().size();
    typeInto(view->input(), question);
    QTest::keyClick(view->input(), Qt::Key_Return);
    // Two bubbles per exchange: one for the question and one for the answer.
    QTRY_COMPARE(view->bubbles().size(), before + 2);
    QVERIFY(!view->controller().isTyping());
}

// The token and the stored user give AuthController a session to restore. The layout is pushed
// only after its session check has finished.
MainLayout* TestAiChatView::showLayout(int level) {
    m_env->preferences().setValue(MainLayout::firstLaunchKey(), true);
    m_env->secureStore().values().insert("auth_token", "tok-1");
    m_env->secureStore().values().insert(
        "auth_user",
        storedUser(level, level == 2 ? QStringLiteral("Sari") : QStringLiteral("Budi")));
    m_env->registry().put(std::make_unique<SettingController>(m_env->registry()));
    auto& auth = m_env->registry().put(std::make_unique<AuthController>(m_env->registry()));
    [&] { QTRY_VERIFY(!auth.isCheckingSession()); }();
    auto* layout = m_navigator->push(std::make_unique<MainLayout>(m_env->registry(), *m_navigator));
    m_window->show();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(m_window.get())); }();
    return layout;
}

void TestAiChatView::replyFormatting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<TextPiece>>("pieces");
    QTest::newRow("bold, plain, italic")
        << "**Total** laba *hari ini*"
        << QList<TextPiece>{
               {"Total", true, false}, {" laba ", false, false}, {"hari ini", false, true}};
    // A lone asterisk is removed and splits the text around it, so the spaces on both sides
    // remain: "5 " and " 3 = 15".
    QTest::newRow("a lone asterisk is dropped")
        << "5 * 3 = 15" << QList<TextPiece>{{"5 ", false, false}, {" 3 = 15", false, false}};
    QTest::newRow("bold across a line break")
        << "**Kopi\nSusu**\n\u2022 stok 12"
        << QList<TextPiece>{{"Kopi\nSusu", true, false}, {"\n\u2022 stok 12", false, false}};
    // An opening ** with no closing pair is dropped and its text stays plain.
    QTest::newRow("unclosed bold") << "**Total" << QList<TextPiece>{{"Total", false, false}};
    QTest::newRow("plain text") << "Laba: Rp 10.000" << QList<TextPiece>{{"Laba: Rp 10.000"}};
    QTest::newRow("empty") << "" << QList<TextPiece>{};
}

void TestAiChatView::replyFormatting() {
    QFETCH(QString, text);
    QFETCH(QList<TextPiece>, pieces);
    // Checks the parser directly, with no widget involved.
    QCOMPARE(ChatText::_buildText(text), pieces);
}

void TestAiChatView::formattedBubbleShowsNoAsterisks() {
    AiChatView* view = openChat();
    ask(view, "Laba hari ini", "**Total** laba *hari ini*: Rp 5 * 2");
    ChatText* text = view->bubbles().last()->text();
    // The lone asterisk in "5 * 2" is removed, which leaves two spaces between the numbers.
    QCOMPARE(text->shownText(), QStringLiteral("Total laba hari ini: Rp 5  2"));
    // Bold and italic reach the drawn document, not only the pieces.
    QCOMPARE(text->pieces().first(), (TextPiece{"Total", true, false}));
    // Index 1 is the plain " laba " between the bold and the italic piece.
    QCOMPARE(text->pieces().at(2), (TextPiece{"hari ini", false, true}));
}

void TestAiChatView::greetingSuggestionsAndTimes() {
    AiChatView* view = openChat();
    QCOMPARE(view->bubbles().size(), 1);
    QCOMPARE(view->bubbles().first()->text()->shownText(), AiChatController::greeting());
    QVERIFY(view->bubbles().first()->showsAvatar());
    QCOMPARE(view->bubbles().first()->findChild<QLabel*>("bubbleTime")->text(),
             QStringLiteral("14:03"));
    QStringList chips;
    // The six suggestion buttons are found by object name and must carry the controller's list, in
    // the same order.
    for (int i = 0; i < 6; ++i)
        chips << view->findChild<QPushButton*>(QStringLiteral("quickReply_%1").arg(i))->text();
    QCOMPARE(chips, AiChatController::quickReplies());
    QCOMPARE(view->findChild<QLabel*>("chatSubtitle")->text(),
             QStringLiteral("Asisten Tarvo POS \u2022 Data Real-time"));
    auto* clear = view->findChild<QToolButton*>("clearChatButton");
    QCOMPARE(clear->toolTip(), QStringLiteral("Bersihkan chat"));
    QCOMPARE(view->input()->placeholderText(), QStringLiteral("Tanya stok, laba, penjualan..."));
    QVERIFY(view->typingBubble()->isHidden());
}

void TestAiChatView::avatarOnlyOpensARunOfAssistantBubbles() {
    // The rule on a run of two assistant bubbles (a flow the screen no longer produces since a
    // cleared chat drops late answers, but any later one must follow it).
    const auto msg = [](const char* role) {
        return AiChatController::Msg{QString::fromLatin1(role), QStringLiteral("x"), {}, false};
    };
    // Traced through opensRun: index 0 opens; index 1 follows another assistant bubble, so false;
    // index 2, a user bubble after an assistant one, opens; index 3, an assistant bubble after a
    // user one, opens. Indexes 4 and 5 give true, including the user bubble after another user
    // bubble.
    const QList<AiChatController::Msg> run{msg("assistant"), msg("assistant"), msg("user"),
                                           msg("assistant"), msg("user"),      msg("user")};
    QList<bool> rule;
    for (qsizetype i = 0; i < run.size(); ++i)
        rule << AiChatView::opensRun(run, i);
    QCOMPARE(rule, (QList<bool>{true, false, true, true, true, true}));

    // On the screen: greeting, question, answer.
    AiChatView* view = openChat();
    ask(view, "berapa stoknya?", "Stok **Kopi Susu**: 12");
    QList<bool> avatars;
    QStringList roles;
    for (BubbleTile* tile : view->bubbles()) {
        avatars << tile->showsAvatar();
        roles << tile->message().role;
    }
    QCOMPARE(roles, (QStringList{"assistant", "user", "assistant"}));
    // The roles alternate, so each of the three bubbles opens a run and shows an avatar.
    QCOMPARE(avatars, (QList<bool>{true, true, true}));
    QVERIFY(view->bubbles().at(1)->findChild<QWidget*>("userAvatar"));
    QVERIFY(view->bubbles().at(2)->findChild<QWidget*>("assistantAvatar"));

    // The empty place keeps the bubbles of a run in one line.
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    auto* opening = new BubbleTile(msg("assistant"), true, &column);
    auto* following = new BubbleTile(msg("assistant"), false, &column);
    layout->addWidget(opening);
    layout->addWidget(following);
    column.resize(400, 300);
    column.show();
    QVERIFY(!following->findChild<QWidget*>("assistantAvatar"));
    QWidget* first = opening->findChild<QWidget*>("bubble");
    QWidget* second = following->findChild<QWidget*>("bubble");
    // QTRY because the layout places the widgets only after show. The following tile keeps an
    // empty place where the avatar would be, so both bubbles start at the same x.
    QTRY_COMPARE(second->mapTo(&column, QPoint()).x(), first->mapTo(&column, QPoint()).x());
    QVERIFY(first->mapTo(&column, QPoint()).x() >= ChatAvatar::kSize);
}

void TestAiChatView::blankQuestionIsIgnored() {
    AiChatView* view = openChat();
    typeInto(view->input(), "   ");
    QTest::keyClick(view->input(), Qt::Key_Return);
    // Neither Enter nor the send button sends whitespace, and the typed text is left in the field.
    QTest::mouseClick(view->sendButton(), Qt::LeftButton);
    QCOMPARE(view->bubbles().size(), 1);
    QCOMPARE(view->input()->toPlainText(), QStringLiteral("   "));
    QVERIFY(!view->controller().isTyping());
    // Gives any stray request time to reach the stub before counting zero requests.
    QTest::qWait(50);
    QCOMPARE(m_stub->requests().size(), 0);
}

// The field is as high for the hint as for a typed line, before and after a question: the bar
// must not jump when the first key is pressed.
void TestAiChatView::inputFieldKeepsItsHeightForOneLine() {
    AiChatView* view = openChat();
    QPlainTextEdit* input = view->input();
    const int empty = input->height();
    typeInto(input, "Laba");
    QCOMPARE(input->height(), empty);
    input->clear();
    ask(view, "berapa laba hari ini?", "Laba bersih **Rp 30.205**");
    QCOMPARE(input->toPlainText(), QString());
    QCOMPARE(input->height(), empty);
    // Two lines are higher; four still show whole, a fifth scrolls.
    input->setPlainText(QStringLiteral("satu\ndua"));
    const int two = input->height();
    QVERIFY(two > empty);
    input->setPlainText(QStringLiteral("satu\ndua\ntiga\nempat"));
    QVERIFY(input->height() > two);
    // QTRY because the scroll bar's range is updated only after the editor lays out the new text.
    QTRY_COMPARE(input->verticalScrollBar()->maximum(), 0);
    const int four = input->height();
    input->setPlainText(QStringLiteral("satu\ndua\ntiga\nempat\nlima"));
    // The height stops growing at four lines; the fifth line makes the text scroll instead.
    QCOMPARE(input->height(), four);
    QTRY_VERIFY(input->verticalScrollBar()->maximum() > 0);
}

void TestAiChatView::secondQuestionWaitsForTheFirstAnswer() {
    AiChatView* view = openChat();
    // Hold keeps the request unanswered, so the waiting state can be inspected.
    m_stub->setReply(kChatPath, 200, {}, StubHttpServer::Behaviour::Hold);
    typeInto(view->input(), "Laba hari ini");
    QTest::mouseClick(view->sendButton(), Qt::LeftButton);
    QCOMPARE(view->input()->toPlainText(), QString());
    QVERIFY(view->typingBubble()->isVisible());
    QVERIFY(view->typingBubble()->isAnimating());
    QVERIFY(!view->sendButton()->isEnabled());
    QVERIFY(view->sendButton()->findChild<QWidget*>("sendSpinner")->isVisible());

    // Enter and a suggestion do nothing meanwhile; the typed text stays.
    typeInto(view->input(), "Stok menipis");
    QTest::keyClick(view->input(), Qt::Key_Return);
    QTest::mouseClick(view->findChild<QPushButton*>("quickReply_2"), Qt::LeftButton);
    QCOMPARE(view->bubbles().size(), 2);
    QCOMPARE(view->input()->toPlainText(), QStringLiteral("Stok menipis"));
    // pending 1 shows that the first request has arrived. The wait then gives a second request
    // time to appear, which the count of one rules out.
    QTRY_COMPARE(m_stub->pending(), 1);
    QTest::qWait(50);
    QCOMPARE(m_stub->requests().size(), 1);

    // Answers the held request at index 0, which ends the waiting state.
    m_stub->answer(0, chatSuccessReply("Laba hari ini **Rp 75.000**"));
    QTRY_COMPARE(view->bubbles().size(), 3);
    QVERIFY(view->typingBubble()->isHidden());
    QVERIFY(view->sendButton()->isEnabled());
    QVERIFY(view->sendButton()->findChild<QWidget*>("sendSpinner")->isHidden());
    // The list has scrolled to the answer.
    QScrollBar* bar = view->messageList()->verticalScrollBar();
    QTRY_COMPARE(bar->value(), bar->maximum());
}

void TestAiChatView::suggestionSendsAndEmptiesTheField() {
    AiChatView* view = openChat();
    m_stub->setReply(kChatPath, 200, chatSuccessReply("**Kopi Susu** 40 pcs"));
    typeInto(view->input(), "setengah ketik");
    // The suggestion replaces the half-typed text: only the chip's own text is sent, and the field
    // is emptied.
    QTest::mouseClick(view->findChild<QPushButton*>("quickReply_2"), Qt::LeftButton);
    QCOMPARE(view->input()->toPlainText(), QString());
    QTRY_COMPARE(view->bubbles().size(), 3);
    QCOMPARE(sentMessage(m_stub->last()), QStringLiteral("Produk terlaris"));
    QCOMPARE(view->bubbles().at(1)->text()->shownText(), QStringLiteral("Produk terlaris"));
}

void TestAiChatView::failureShowsAnErrorBubble() {
    AiChatView* view = openChat();
    // HTTP 200 with status "error" still ends as an error bubble that shows the server's message.
    m_stub->setReply(kChatPath, 200, R"({"status":"error","message":"Kuota AI habis"})");
    typeInto(view->input(), "Laba hari ini");
    QTest::keyClick(view->input(), Qt::Key_Return);
    QTRY_COMPARE(view->bubbles().size(), 3);
    BubbleTile* error = view->bubbles().last();
    QVERIFY(error->message().isError);
    QCOMPARE(error->text()->shownText(), QStringLiteral("Kuota AI habis"));
    // The failed exchange is not added to the context sent with later questions.
    QVERIFY(m_service->history().isEmpty());
    QVERIFY(view->sendButton()->isEnabled());
}

void TestAiChatView::bersihkanChatLeavesOneMessageAndAnEmptyContext() {
    AiChatView* view = openChat();
    ask(view, "Produk terlaris", "**Kopi Susu** paling laku");
    // Two entries: the question and its answer.
    QCOMPARE(m_service->history().size(), 2);
    QTest::mouseClick(view->findChild<QToolButton*>("clearChatButton"), Qt::LeftButton);
    QCOMPARE(view->bubbles().size(), 1);
    QCOMPARE(view->bubbles().first()->text()->shownText(),
             QStringLiteral("Chat dibersihkan. Ada yang bisa saya bantu?"));
    QVERIFY(m_service->history().isEmpty());
    ask(view, "berapa stoknya?", "Stok produk apa?");
    const QJsonObject body = QJsonDocument::fromJson(m_stub->last().body).object();
    // After the chat is cleared, the next request carries an empty history array.
    QCOMPARE(body.value("history").toArray(), QJsonArray{});
    QCOMPARE(body.value("message").toString(), QStringLiteral("berapa stoknya?"));
}

void TestAiChatView::keyboardOnly() {
    AiChatView* view = openChat();
    // Ready to type as soon as the screen is up.
    QTRY_VERIFY(view->input()->hasFocus());
    m_stub->setReply(kChatPath, 200, chatSuccessReply("**Kopi Susu** paling laku"));
    QTest::keyClicks(view->input(), "Produk");
    // Shift+Enter starts a second line instead of sending, and the field grows with it.
    const int oneLine = view->input()->height();
    QTest::keyClick(view->input(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(view->input(), "terlaris");
    QCOMPARE(view->bubbles().size(), 1);
    QVERIFY(view->input()->height() > oneLine);
    QTest::keyClick(view->input(), Qt::Key_Return);
    QTRY_COMPARE(view->bubbles().size(), 3);
    QCOMPARE(sentMessage(m_stub->last()), QStringLiteral("Produk\nterlaris"));
    QCOMPARE(view->input()->height(), oneLine);
    QVERIFY(view->input()->hasFocus());

    // Tab reaches the send button, which Space presses.
    m_stub->setReply(kChatPath, 200, chatSuccessReply("Stok Kopi Susu: 12"));
    QTest::keyClicks(view->input(), "berapa stoknya?");
    QTest::keyClick(view->input(), Qt::Key_Tab);
    QTRY_VERIFY(view->sendButton()->hasFocus());
    QTest::keyClick(view->sendButton(), Qt::Key_Space);
    QTRY_COMPARE(view->bubbles().size(), 5);
    // The follow-up question is sent with the product named in bold in the earlier answer
    // appended. Five bubbles: the greeting plus two exchanges.
    QCOMPARE(sentMessage(m_stub->last()), QStringLiteral("berapa stoknya? (produk: Kopi Susu)"));

    // Escape leaves the screen.
    QTest::keyClick(view->input(), Qt::Key_Escape);
    // openChat pushed a placeholder widget below the chat, so Escape pops only the chat and leaves
    // depth 1.
    QCOMPARE(m_navigator->depth(), 1);
}

void TestAiChatView::typingDotsPulseOneAfterAnother_data() {
    QTest::addColumn<qreal>("phase");
    QTest::addColumn<QList<qreal>>("opacity");
    QTest::newRow("start") << 0.0 << QList<qreal>{0.25, 0.25, 0.25};
    // The first dot halfway through its window, the second just started, the third waiting.
    QTest::newRow("first halfway") << 250.0 / 900 << QList<qreal>{0.625, 0.2582, 0.25};
    QTest::newRow("first full") << 500.0 / 900 << QList<qreal>{1.0, 0.86, 0.3159};
    QTest::newRow("end of the cycle") << 1.0 << QList<qreal>{1.0, 1.0, 1.0};
}

void TestAiChatView::typingDotsPulseOneAfterAnother() {
    QFETCH(qreal, phase);
    QFETCH(QList<qreal>, opacity);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(qAbs(TypingBubble::dotOpacity(i, phase) - opacity.at(i)) < 0.005,
                 qPrintable(QString::number(TypingBubble::dotOpacity(i, phase))));
}

void TestAiChatView::floatingButtonFollowsTheApplicationState() {
    ManualAppLifecycle lifecycle;
    QWidget page;
    page.resize(400, 300);
    // The widget is larger than its resting round button to leave room for the pulse; restingRect
    // is the round part alone.
    auto* fab = new AiFab(false, &lifecycle, &page);
    QCOMPARE(fab->restingRect().size(), QSize(AiFab::kRoundSize, AiFab::kRoundSize));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(fab->isAnimating());
    // QTRY because the pulse only grows as the animation advances.
    QTRY_VERIFY(fab->pulse() > 1.0);
    // The animation stops when the application is suspended or hidden and resumes when it is
    // active again.
    lifecycle.setState(Qt::ApplicationSuspended);
    QVERIFY(!fab->isAnimating());
    lifecycle.setState(Qt::ApplicationActive);
    QVERIFY(fab->isAnimating());
    lifecycle.setState(Qt::ApplicationHidden);
    QVERIFY(!fab->isAnimating());
    // Tapped, it runs its action.
    lifecycle.setState(Qt::ApplicationActive);
    int taps = 0;
    connect(fab, &AiFab::clicked, this, [&taps] { ++taps; });
    QTest::mouseClick(fab, Qt::LeftButton, {}, fab->restingRect().center());
    QCOMPARE(taps, 1);
    // Its corner (room for the pulse) is not the button.
    QTest::mouseClick(fab, Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(taps, 1);
}

void TestAiChatView::pictures() {
    PICTURES_ONLY();
    // Put in the registry before showLayout builds the layout.
    m_env->registry().put<AppLifecycle>(std::make_unique<ManualAppLifecycle>());
    MainLayout* layout = showLayout(1);
    QTRY_VERIFY(layout->assistantButton()->isVisible());
    QVERIFY(grabTo(m_window.get(), "ai_fab_dashboard.png"));
    QVERIFY(grabTo(layout->assistantButton(), "ai_fab_closeup.png"));

    layout->openAssistant();
    auto* view = qobject_cast<AiChatView*>(m_navigator->top());
    QVERIFY(view);
    // Waits until the chat view has settled at the navigator's top-left corner, so the picture is
    // not taken while it is still moving.
    QTRY_COMPARE(view->pos(), QPoint(0, 0));
    QVERIFY(grabTo(m_window.get(), "ai_chat_greeting.png"));
    ask(view, "berapa laba hari ini?",
        "\U0001F4CA **Laba Hari Ini** (15 Mar 2024)\n\n\u2022 Penjualan: Rp 1.250.000\n\u2022 "
        "HPP: Rp 820.000\n\u2022 Pengeluaran: Rp 50.000\n\n*Laba bersih:* **Rp 380.000**");
    ask(view, "produk apa yang paling laku bulan ini?",
        "\U0001F3C6 Produk terlaris bulan ini:\n1. **Kopi Susu Gula Aren** \u2014 142 terjual\n2. "
        "Teh Manis \u2014 97 terjual\n3. Roti Bakar Coklat \u2014 64 terjual");
    ask(view, "berapa stoknya?", "Stok **Kopi Susu Gula Aren** saat ini: **18 pcs**.");
    // Gives the screen time to settle before the picture is grabbed.
    QTest::qWait(450);
    QVERIFY(grabTo(m_window.get(), "ai_chat_owner.png"));
    QCOMPARE(sentMessage(m_stub->last()),
             QStringLiteral("berapa stoknya? (produk: Kopi Susu Gula Aren)"));

    // The held request lets the typing bubble be photographed; answer(0) then ends it with an
    // error reply for the error picture.
    m_stub->setReply(kChatPath, 200, {}, StubHttpServer::Behaviour::Hold);
    typeInto(view->input(), "Hutang supplier");
    QTest::keyClick(view->input(), Qt::Key_Return);
    QTest::qWait(400);
    QVERIFY(grabTo(m_window.get(), "ai_chat_typing.png"));
    m_stub->answer(0, R"({"status":"error","message":"Layanan AI sedang sibuk, coba lagi."})");
    QTRY_VERIFY(!view->controller().isTyping());
    QTest::qWait(450);
    QVERIFY(grabTo(m_window.get(), "ai_chat_error.png"));
}

void TestAiChatView::cashierPictures() {
    PICTURES_ONLY();
    // The cashier opens it from the menu, on a small window.
    m_window->resize(800, 600);
    MainLayout* cashier = showLayout(2);
    // The floating assistant button is hidden at level 2, so the chat is opened through the menu
    // bar's button.
    QVERIFY(cashier->assistantButton()->isHidden());
    QVERIFY(grabTo(m_window.get(), "ai_cashier_menu.png"));
    QTest::mouseClick(cashier->menuBar()->findChild<QToolButton*>("menuVelboAi"), Qt::LeftButton);
    auto* view = qobject_cast<AiChatView*>(m_navigator->top());
    QVERIFY(view);
    QTRY_COMPARE(view->pos(), QPoint(0, 0));
    ask(view, "Stok menipis",
        "\u26A0\uFE0F Produk dengan stok menipis:\n\u2022 **Gula Pasir 1kg** \u2014 sisa 3\n\u2022 "
        "Minyak Goreng 2L \u2014 sisa 4\n\u2022 Telur Ayam \u2014 *habis*");
    ask(view, "harganya berapa?", "Harga **Gula Pasir 1kg**: Rp 16.500");
    QTest::qWait(450);
    QVERIFY(grabTo(m_window.get(), "ai_chat_cashier_800x600.png"));
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestAiChatView)
#include "test_ai_chat_view.moc"
