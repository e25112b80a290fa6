// The chat screen's state: the greeting, one question at a time, replies and failures as
// bubbles, clearing the conversation.

#include "ai_chat_replies.h"
#include "core/controllers/ai_chat_controller.h"
#include "core/registry/service_registry.h"
#include "core/services/ai_chat_service.h"
#include "core/services/api_service.h"
#include "stub_http_server.h"
#include "task_outcome.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

// Registers the API service aimed at the stub server first, then the chat service, then the
// controller, each given the registry.
struct Fixture {
    Fixture() {
        QVERIFY(stub.start());
        env.registry().put(std::make_unique<ApiService>(env.registry(), stub.origin()));
        service = &env.registry().put(std::make_unique<AiChatService>(env.registry()));
        controller = &env.registry().put(std::make_unique<AiChatController>(env.registry()));
    }
    TestEnv env;
    StubHttpServer stub;
    // Point into objects the registry owns; they stay valid only while env lives and nothing
    // removes them.
    AiChatService* service = nullptr;
    AiChatController* controller = nullptr;
};

} // namespace

class TestAiChatController final : public QObject {
    Q_OBJECT
private slots:
    // The greeting's time must equal the test clock's current time, so it is stamped from the
    // environment's clock.
    void startsWithTheGreeting() {
        Fixture f;
        QCOMPARE(f.controller->messages().size(), 1);
        const AiChatController::Msg& greeting = f.controller->messages().first();
        QCOMPARE(greeting.role, QStringLiteral("assistant"));
        QVERIFY(greeting.text.startsWith("Halo! Saya Velbo, asisten AI sistem POS Anda.\n\n"));
        QVERIFY(greeting.text.endsWith("\"Cara pakai kasir?\" atau \"Bagaimana cetak nota?\""));
        QCOMPARE(greeting.time, f.env.clock().now());
        QVERIFY(!greeting.isError);
        QVERIFY(!f.controller->isTyping());
        QCOMPARE(AiChatController::quickReplies(),
                 (QStringList{"Laba hari ini", "Penjualan bulan ini", "Produk terlaris",
                              "Stok menipis", "Hutang supplier", "Analisis lengkap"}));
    }

    void oneQuestionAtATime() {
        Fixture f;
        // Hold keeps the request unanswered until answer() is called, so the controller stays in
        // its typing state meanwhile.
        f.stub.setReply(kChatPath, 200, {}, StubHttpServer::Behaviour::Hold);
        // Padded input checks that the question is stored trimmed and the field is emptied as soon
        // as it is sent.
        f.controller->setInputText("  Laba hari ini  ");
        QSignalSpy scrolls(f.controller, &AiChatController::scrollBottomRequested);
        auto first = track(f.controller->send(f.controller->inputText()));
        QVERIFY(f.controller->isTyping());
        QCOMPARE(f.controller->inputText(), QString());
        QCOMPARE(f.controller->messages().size(), 2);
        QCOMPARE(f.controller->messages().last().text, QStringLiteral("Laba hari ini"));
        QCOMPARE(f.controller->messages().last().role, QStringLiteral("user"));

        // Another question, typed or tapped, is ignored while the answer is on its way; the
        // field keeps what was typed.
        f.controller->setInputText("Stok menipis");
        // A send refused while busy finishes at once, without waiting on the event loop, and adds
        // no bubble.
        auto second = track(f.controller->send("Produk terlaris"));
        QVERIFY(second->done);
        QCOMPARE(f.controller->messages().size(), 2);
        QCOMPARE(f.controller->inputText(), QStringLiteral("Stok menipis"));

        // The held request must have reached the stub before it can be answered.
        QTRY_COMPARE(f.stub.pending(), 1);
        // The list is asked to scroll to the question shortly after it was added.
        QTRY_COMPARE(scrolls.size(), 1);
        f.stub.answer(0, R"({"status":"success","data":{"reply":"Laba **Rp 10.000**"}})");
        QTRY_VERIFY(first->done);
        QVERIFY(!f.controller->isTyping());
        QCOMPARE(f.controller->messages().size(), 3);
        QCOMPARE(f.controller->messages().last().text, QStringLiteral("Laba **Rp 10.000**"));
        QVERIFY(!f.controller->messages().last().isError);
        // One request only: the refused send never reached the server.
        QCOMPARE(f.stub.count(kChatPath), 1);
        // And again for the answer.
        QTRY_COMPARE(scrolls.size(), 2);
    }

    void blankQuestionSendsNothing() {
        Fixture f;
        f.controller->setInputText("   ");
        // Whitespace and newlines alone count as blank. Nothing is sent and the typed field is
        // left as it was.
        auto outcome = track(f.controller->send("   \n "));
        QVERIFY(outcome->done);
        QCOMPARE(f.controller->messages().size(), 1);
        QCOMPARE(f.controller->inputText(), QStringLiteral("   "));
        QVERIFY(!f.controller->isTyping());
        QCOMPARE(f.stub.requests().size(), 0);
    }

    void failureBecomesAnErrorBubble_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // The server's message becomes the bubble text. Only the first "Exception: " marker is
        // removed; later ones stay.
        QTest::newRow("server message")
            << QByteArray(R"({"status":"error","message":"Kuota habis"})") << "Kuota habis";
        QTest::newRow("first Exception: removed")
            << QByteArray(R"({"status":"error","message":"Gagal. Exception: A Exception: B"})")
            << "Gagal. A Exception: B";
    }
    void failureBecomesAnErrorBubble() {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        Fixture f;
        f.stub.setReply(kChatPath, 200, body);
        auto outcome = track(f.controller->send("Laba hari ini"));
        QTRY_VERIFY(outcome->done);
        // A failed answer does not fail the task; it turns into an error bubble instead.
        QVERIFY(!outcome->error);
        const AiChatController::Msg& bubble = f.controller->messages().last();
        QCOMPARE(bubble.role, QStringLiteral("assistant"));
        QVERIFY(bubble.isError);
        QCOMPARE(bubble.text, text);
        QVERIFY(!f.controller->isTyping());
        // A failed exchange is not added to the service's history.
        QVERIFY(f.service->history().isEmpty());
    }

    void clearChatForgetsTheConversation() {
        Fixture f;
        f.stub.setReply(kChatPath, 200,
                        R"({"status":"success","data":{"reply":"**Kopi Susu** paling laku"}})");
        auto outcome = track(f.controller->send("Produk terlaris"));
        QTRY_VERIFY(outcome->done);
        // One successful exchange gives two history entries, the question and the reply.
        QCOMPARE(f.service->history().size(), 2);

        f.controller->clearChat();
        QCOMPARE(f.controller->messages().size(), 1);
        QCOMPARE(f.controller->messages().first().text,
                 QStringLiteral("Chat dibersihkan. Ada yang bisa saya bantu?"));
        QVERIFY(f.service->history().isEmpty());

        auto next = track(f.controller->send("berapa stoknya?"));
        QTRY_VERIFY(next->done);
        const QJsonObject body = QJsonDocument::fromJson(f.stub.last().body).object();
        // After clearing, the next request carries an empty history, so the cleared exchange is
        // not sent as context.
        QCOMPARE(body.value("history").toArray(), QJsonArray{});
        QCOMPARE(body.value("message").toString(), QStringLiteral("berapa stoknya?"));
    }

    void clearWhileWaitingDropsTheLateAnswer_data() {
        QTest::addColumn<QByteArray>("late");
        // A late reply and a late failure must both be dropped in the same way.
        QTest::newRow("a reply") << QByteArray(R"({"status":"success","data":{"reply":"Laba 0"}})");
        QTest::newRow("a failure") << QByteArray(R"({"status":"error","message":"Kuota habis"})");
    }
    void clearWhileWaitingDropsTheLateAnswer() {
        QFETCH(QByteArray, late);
        Fixture f;
        f.stub.setReply(kChatPath, 200, {}, StubHttpServer::Behaviour::Hold);
        auto before = track(f.controller->send("Laba hari ini"));
        QTRY_COMPARE(f.stub.pending(), 1);
        QVERIFY(f.controller->isTyping());

        f.controller->clearChat();
        QVERIFY(!f.controller->isTyping());
        const QList<AiChatController::Msg> cleared = f.controller->messages();
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(cleared.first().text, AiChatController::clearedText());

        // A question of the fresh chat is on its way when the late answer comes.
        auto after = track(f.controller->send("Stok menipis"));
        // Both requests are held. answer(0) goes to the older, cleared one first; after it is
        // answered, the fresh one becomes index 0 for the second answer(0).
        QTRY_COMPARE(f.stub.pending(), 2);
        f.stub.answer(0, late);
        QTRY_VERIFY(before->done);
        QVERIFY(!before->error);
        QCOMPARE(f.controller->messages().size(), 2);
        QCOMPARE(f.controller->messages().last().text, QStringLiteral("Stok menipis"));
        // Still typing because the fresh question has no answer yet. The late answer must not end
        // the typing state or add a bubble.
        QVERIFY(f.controller->isTyping());
        // The dropped answer leaves the history empty.
        QVERIFY(f.service->history().isEmpty());

        f.stub.answer(0, R"({"status":"success","data":{"reply":"Stok aman"}})");
        QTRY_VERIFY(after->done);
        QVERIFY(!f.controller->isTyping());
        QCOMPARE(f.controller->messages().size(), 3);
        QCOMPARE(f.controller->messages().last().text, QStringLiteral("Stok aman"));
        QCOMPARE(f.service->history(),
                 (QList<ChatMessage>{{"user", "Stok menipis"}, {"assistant", "Stok aman"}}));
        // The fresh question went without the cleared one in its context.
        QCOMPARE(QJsonDocument::fromJson(f.stub.requests().last().body)
                     .object()
                     .value("history")
                     .toArray(),
                 QJsonArray{});
    }

    void closingWhileWaitingDropsTheAnswer() {
        Fixture f;
        f.stub.setReply(kChatPath, 200, {}, StubHttpServer::Behaviour::Hold);
        auto outcome = track(f.controller->send("Laba hari ini"));
        QTRY_COMPARE(f.stub.pending(), 1);
        // Removing the controller from the registry while its request is held returns true because
        // one was registered.
        QVERIFY(f.env.registry().remove<AiChatController>());
        f.stub.answer(0, R"({"status":"success","data":{"reply":"Laba Rp 0"}})");
        // The task still completes without error after its controller is gone.
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->error);
        // The service still remembers the exchange for the next visit.
        QCOMPARE(f.service->history().size(), 2);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestAiChatController)
#include "test_ai_chat_controller.moc"
