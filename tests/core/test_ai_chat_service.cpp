// The assistant's chat service: which questions get the last product appended and which name
// is found, the request it sends, the history it keeps, and its failures.

#include "ai_chat_replies.h"
#include "core/exceptions/app_exceptions.h"
#include "core/registry/service_registry.h"
#include "core/services/ai_chat_service.h"
#include "core/services/api_service.h"
#include "stub_http_server.h"
#include "task_outcome.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Parses the raw body the stub recorded for a request; a body that is not a JSON object comes back
// as an empty object, so a comparison with the expected object fails instead of throwing.
QJsonObject bodyOf(const StubHttpServer::Request& request) {
    return QJsonDocument::fromJson(request.body).object();
}

// A history written as "u:question" and "a:reply" lines, oldest first.
QList<ChatMessage> historyOf(const QStringList& lines) {
    QList<ChatMessage> history;
    for (const QString& line : lines) {
        // Only the "u:" prefix is tested: any other line, not just "a:", becomes an assistant
        // message, and mid(2) drops the first two characters whatever they are. For example
        // "u:halo" gives {"user", "halo"}.
        const QString role = line.startsWith("u:") ? "user" : "assistant";
        history.append(ChatMessage{role, line.mid(2)});
    }
    return history;
}

// Builds the array the chat request is expected to carry under "history": one toJson object per
// message, in list order, so comparing it with a sent body also checks the order.
QJsonArray jsonOf(const QList<ChatMessage>& history) {
    QJsonArray array;
    for (const ChatMessage& message : history)
        array.append(message.toJson());
    return array;
}

// Wires a registry for one test. With no origin it starts the local stub and points ApiService at
// it; otherwise it points ApiService at the given origin and leaves the stub unstarted. A token is
// stored so every chat request carries "Bearer tok-ai", and the chat service is put into the same
// registry after ApiService.
struct Fixture {
    explicit Fixture(const QUrl& origin = {}) {
        if (origin.isEmpty())
            QVERIFY(stub.start());
        env.secureStore().values().insert("auth_token", "tok-ai");
        env.registry().put(std::make_unique<ApiService>(env.registry(),
                                                        origin.isEmpty() ? stub.origin() : origin));
        // put takes ownership through the unique_ptr; the raw pointer is taken from the reference
        // it returns and is usable while env lives.
        service = &env.registry().put(std::make_unique<AiChatService>(env.registry()));
    }

    // Asks `question` and waits for the outcome.
    std::shared_ptr<TaskOutcome<QString>> ask(const QString& question) {
        auto outcome = track(service->sendMessage(question));
        // QTRY_VERIFY returns from the enclosing function on failure, and a bare return cannot
        // compile in a function returning a shared_ptr, so it runs inside a void lambda. On
        // failure the lambda ends, the test is marked failed, and the unfinished outcome is still
        // returned.
        [&] { QTRY_VERIFY(outcome->done); }();
        return outcome;
    }

    // Builds a history by real exchanges: every "u:" line asked, answered by the next "a:" one.
    void talk(const QStringList& lines) {
        // Walks the lines in pairs: with four lines i takes 0 and 2, and a trailing unpaired line
        // is never asked. The prefixes are cut off without being checked, so the list must
        // alternate question and answer.
        for (int i = 0; i + 1 < lines.size(); i += 2) {
            // The reply is set before each question so the stub answers it with the paired text,
            // which the service then records as the assistant's message.
            stub.setReply(kChatPath, 200, chatSuccessReply(lines.at(i + 1).mid(2)));
            auto outcome = ask(lines.at(i).mid(2));
            // Each exchange must succeed; a failed one would leave that pair out of the history
            // and later comparisons would mismatch.
            QVERIFY(outcome->value);
        }
    }

    TestEnv env;
    StubHttpServer stub;
    // Owned by env's registry; set in the constructor and not null afterwards.
    AiChatService* service = nullptr;
};

} // namespace

class TestAiChatService final : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the history built by real exchanges, the question, and the exact text the
    // service should send: the question unchanged, or followed by " (produk: NAME)" with the name
    // found in the newest assistant reply that yields one.
    void referringQuestionsGetTheLastProduct_data() {
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("sent");

        // Reused where only the question varies: its reply names Kopi Susu in bold, so the rows
        // using it show which questions take the context.
        const QStringList kopi{"u:Produk terlaris?", "a:Produk terlaris: **Kopi Susu** (40 pcs)."};
        QTest::newRow("trigger phrase, bold name") << kopi << "berapa stoknya?"
                                                   << "berapa stoknya? (produk: Kopi Susu)";
        QTest::newRow("empty history") << QStringList{} << "berapa stoknya?"
                                       << "berapa stoknya?";
        QTest::newRow("no pattern in any reply")
            << QStringList{"u:halo", "a:Halo juga, ada yang bisa dibantu?"} << "berapa stoknya?"
            << "berapa stoknya?";
        QTest::newRow("quoted name wins over bold")
            << QStringList{"u:x", "a:Stok **Teh Manis** habis, \"Kopi Susu\" tinggal 3."}
            << "harganya?"
            << "harganya? (produk: Kopi Susu)";
        QTest::newRow("guillemets before bold")
            << QStringList{"u:x", "a:**Teh Manis** dan «Roti Bakar» laris."} << "kodenya?"
            << "kodenya? (produk: Roti Bakar)";
        // The name runs after "PRODUK:" and its blanks up to the comma, so "Gula Pasir 1kg" is
        // taken whole and the rest of the sentence is not.
        QTest::newRow("after produk, any case, up to the first other character")
            << QStringList{"u:x", "a:Data PRODUK:  Gula Pasir 1kg, stok 12."} << "sisa stok?"
            << "sisa stok? (produk: Gula Pasir 1kg)";
        // The match stops only at the period, so the following word "berlaku" becomes part of the
        // name.
        QTest::newRow("after untuk, with an optional quote")
            << QStringList{"u:x", "a:Diskon untuk: Mie Goreng berlaku."} << "ada diskon?"
            << "ada diskon? (produk: Mie Goreng berlaku)";
        // "  Es " trims to two characters, too short to count, so the search goes on to the bold
        // pattern in the same reply.
        QTest::newRow("a name of two characters is skipped for the next pattern")
            << QStringList{"u:x", "a:Lihat \"  Es \" dan **Kopi Susu**."} << "stoknya?"
            << "stoknya? (produk: Kopi Susu)";
        QTest::newRow("a name of two characters is skipped for an older reply")
            << QStringList{"u:x", "a:Harga **Teh Botol** Rp 5.000", "u:y", "a:Cek \" Es \" ya"}
            << "stoknya?"
            << "stoknya? (produk: Teh Botol)";
        // The quoted pattern stops at its first match " Es ", which is too short; the later quoted
        // "Kopi Susu" is never tried and no other pattern matches, so nothing is appended.
        QTest::newRow("only the first match of a pattern counts")
            << QStringList{"u:x", "a:Antara \" Es \" dan \"Kopi Susu\"."} << "stoknya?"
            << "stoknya?";
        QTest::newRow("the newest reply wins")
            << QStringList{"u:x", "a:**Teh Botol** laris", "u:y", "a:**Kopi Susu** laris"}
            << "stoknya?"
            << "stoknya? (produk: Kopi Susu)";
        // The quoted name sits in a user line and the only assistant reply names nothing, so the
        // question goes unchanged.
        QTest::newRow("questions are not searched")
            << QStringList{"u:stok \"Gula Aren\"?", "a:Maaf, saya tidak paham."} << "stoknya?"
            << "stoknya?";
        // Five words and no trigger still take the context; the next row shows that six do not.
        QTest::newRow("five words without a trigger")
            << kopi << "cek penjualan bulan lalu dong"
            << "cek penjualan bulan lalu dong (produk: Kopi Susu)";
        QTest::newRow("six words without a trigger") << kopi << "cek penjualan bulan lalu dong ya"
                                                     << "cek penjualan bulan lalu dong ya";
        // Four words with double blanks: split on single blanks they give seven parts, more than
        // five, so no context is added.
        QTest::newRow("runs of blanks count as words") << kopi << "cek  penjualan  bulan  lalu"
                                                       << "cek  penjualan  bulan  lalu";
        // Trimmed, the question has five words and takes the context, but the appended text
        // follows the question as typed, trailing blanks included.
        QTest::newRow("blanks at the ends are not counted, but sent as typed")
            << kopi << "   cek penjualan bulan lalu dong  "
            << "   cek penjualan bulan lalu dong   (produk: Kopi Susu)";
        // Seven words, yet "itu" inside "hitung" acts as a trigger, so the trigger is matched as a
        // substring, not as a whole word.
        QTest::newRow("itu inside a longer word")
            << kopi << "tolong hitung total penjualan seminggu kemarin ya"
            << "tolong hitung total penjualan seminggu kemarin ya (produk: Kopi Susu)";
        // The trigger is matched regardless of case, and the question is sent in its original
        // capitals.
        QTest::newRow("trigger in capitals, case kept")
            << kopi << "BERAPA STOKNYA sekarang di gudang toko kita"
            << "BERAPA STOKNYA sekarang di gudang toko kita (produk: Kopi Susu)";
        // Seven words and no trigger, not even inside a word, so the question stays as it is.
        QTest::newRow("long question without a trigger")
            << kopi << "tolong tampilkan laporan penjualan bulan lalu lengkap"
            << "tolong tampilkan laporan penjualan bulan lalu lengkap";
    }
    // Checks the rule twice: directly through _enrichMessageWithContext on the recorded history,
    // and in the body of a real request.
    void referringQuestionsGetTheLastProduct() {
        QFETCH(QStringList, history);
        QFETCH(QString, question);
        QFETCH(QString, sent);
        Fixture f;
        f.talk(history);
        // The history must equal the lines exactly before enrichment runs, so a failure below lies
        // in the name search and not in how the history was built.
        QCOMPARE(f.service->history(), historyOf(history));
        QCOMPARE(f.service->_enrichMessageWithContext(question), sent);

        // What goes over the wire is the same text, with the history before the question.
        f.stub.setReply(kChatPath, 200, chatSuccessReply("ok"));
        auto outcome = f.ask(question);
        QVERIFY(outcome->value);
        const QJsonObject body = bodyOf(f.stub.last());
        QCOMPARE(body.value("message").toString(), sent);
        // The current question is not part of the history sent with it.
        QCOMPARE(body.value("history").toArray(), jsonOf(historyOf(history)));
    }

    // A first question with an empty history is sent unchanged; its reply is handed back as typed,
    // and both messages are then recorded in order.
    void requestAndReply() {
        Fixture f;
        f.stub.setReply(kChatPath, 200, chatSuccessReply("Laba hari ini **Rp 150.000**."));
        auto outcome = f.ask("Laba hari ini");
        QVERIFY(!outcome->error);
        QCOMPARE(*outcome->value, QStringLiteral("Laba hari ini **Rp 150.000**."));

        const StubHttpServer::Request request = f.stub.last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, kChatPath);
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-ai"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // Exactly the two keys, the first question with an empty history.
        QCOMPARE(bodyOf(request),
                 (QJsonObject{{"message", "Laba hari ini"}, {"history", QJsonArray{}}}));
        QCOMPARE(f.service->history(),
                 historyOf({"u:Laba hari ini", "a:Laba hari ini **Rp 150.000**."}));
        // The wire shape of one history entry: only role and content.
        QCOMPARE(ChatMessage({"user", "Halo"}).toJson(),
                 (QJsonObject{{"role", "user"}, {"content", "Halo"}}));
    }

    // Eleven exchanges make 22 messages; the test expects kMaxHistory to be 20, so the two oldest,
    // the first question and its answer, are dropped. No reply names a product, so the five-word
    // questions are stored and sent without context.
    void historyKeepsTheNewestTwentyMessages() {
        Fixture f;
        QStringList lines;
        for (int i = 1; i <= 11; ++i)
            lines << QStringLiteral("u:Pertanyaan nomor %1 tentang toko").arg(i)
                  << QStringLiteral("a:Jawaban %1").arg(i);
        f.talk(lines);
        QCOMPARE(f.service->history().size(), AiChatService::kMaxHistory);
        // The first exchange went; the second question is now the oldest entry.
        QCOMPARE(f.service->history(), historyOf(lines.mid(2)));

        // The next request carries those twenty.
        f.stub.setReply(kChatPath, 200, chatSuccessReply("Jawaban 12"));
        auto outcome = f.ask("Pertanyaan nomor 12 tentang toko");
        QVERIFY(outcome->value);
        QCOMPARE(bodyOf(f.stub.last()).value("history").toArray(), jsonOf(historyOf(lines.mid(2))));
        // The twelfth exchange adds two messages to the twenty and the oldest two go, the second
        // question and its answer, leaving question 3 first.
        QCOMPARE(f.service->history().first().content,
                 QStringLiteral("Pertanyaan nomor 3 tentang toko"));
    }

    // Each row gives a reply status and body and the message the resulting AppError must carry;
    // fallback is the service's own text, used whenever the body offers no usable string message.
    void refusedRepliesFailWithTheServersMessage_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        const QString fallback = AiChatService::defaultFailureText();
        QTest::newRow("200 with another status")
            << 200 << QByteArray(R"({"status":"error","message":"Kuota AI hari ini habis"})")
            << "Kuota AI hari ini habis";
        QTest::newRow("200 with another status, no message")
            << 200 << QByteArray(R"({"status":"failed"})") << fallback;
        QTest::newRow("500 with a message")
            << 500 << QByteArray(R"({"status":"error","message":"Server sibuk"})")
            << "Server sibuk";
        QTest::newRow("401 with a message")
            << 401 << QByteArray(R"({"status":"error","message":"Token tidak valid"})")
            << "Token tidak valid";
        // A success body counts only with status 200; with 202 its reply text is ignored and the
        // fallback is reported.
        QTest::newRow("success with another HTTP status")
            << 202 << chatSuccessReply("Jawaban") << fallback;
        // The data holds "answer" instead of the reply text the service reads, so the reply is
        // treated as a failure.
        QTest::newRow("success without a reply text")
            << 200 << QByteArray(R"({"status":"success","data":{"answer":"x"}})") << fallback;
        // A message that is a number is not used; the fallback replaces it.
        QTest::newRow("message that is not a text")
            << 200 << QByteArray(R"({"status":"error","message":42})") << fallback;
        QTest::newRow("body that is not JSON") << 200 << QByteArray("OK") << fallback;
    }
    // A refused reply must fail the task, leave the history as it was and not record the question,
    // so asking again sends an identical body.
    void refusedRepliesFailWithTheServersMessage() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        Fixture f;
        const QStringList before{"u:Produk terlaris?", "a:**Kopi Susu** paling laku."};
        f.talk(before);

        f.stub.setReply(kChatPath, status, body);
        auto outcome = f.ask("berapa stoknya?");
        const auto error = outcome->errorAs<AppError>();
        QVERIFY(error);
        QCOMPARE(error->message(), text);
        QCOMPARE(f.service->history(), historyOf(before));

        // Asked again, the question goes with the same context.
        const QJsonObject failedBody = bodyOf(f.stub.last());
        f.stub.setReply(kChatPath, 200, chatSuccessReply("Stok Kopi Susu: 12"));
        QVERIFY(f.ask("berapa stoknya?")->value);
        QCOMPARE(bodyOf(f.stub.last()), failedBody);
        QCOMPARE(failedBody.value("message").toString(),
                 QStringLiteral("berapa stoknya? (produk: Kopi Susu)"));
    }

    // The stub accepts the request and never answers. The timeout is cut to 300 ms so the test
    // ends quickly, after first checking that the default is kTimeout. The failure text is the
    // chat prefix plus ApiService's time-out description, and the earlier exchange stays the whole
    // history.
    void noReplyFailsWithTheTransportText() {
        Fixture f;
        f.talk({"u:Halo", "a:Halo juga"});
        f.stub.setReply(kChatPath, 200, chatSuccessReply("x"),
                        StubHttpServer::Behaviour::NeverReply);
        QCOMPARE(f.service->timeout(), AiChatService::kTimeout);
        f.service->setTimeout(300ms);
        auto outcome = f.ask("Laba hari ini");
        const auto error = outcome->errorAs<AppError>();
        QVERIFY(error);
        QCOMPARE(error->message(),
                 QStringLiteral("Terjadi kesalahan pada AI: ") + ApiService::timeoutDescription());
        QCOMPARE(f.service->history(), historyOf({"u:Halo", "a:Halo juga"}));
    }

    // With the closed origin no connection is made; the message must be the prefix followed by
    // some transport text, and a failed first question leaves the history empty.
    void unreachableServiceFailsWithTheTransportText() {
        Fixture f(StubHttpServer::closedOrigin());
        auto outcome = f.ask("Laba hari ini");
        const auto error = outcome->errorAs<AppError>();
        QVERIFY(error);
        QVERIFY2(error->message().startsWith("Terjadi kesalahan pada AI: "),
                 qPrintable(error->message()));
        QVERIFY(error->message().size() > QString("Terjadi kesalahan pada AI: ").size());
        QVERIFY(f.service->history().isEmpty());
    }

    // After clearHistory the next question goes with an empty history and, with no reply left to
    // search, without any product appended.
    void clearHistoryStartsAFreshConversation() {
        Fixture f;
        f.talk({"u:Produk terlaris?", "a:**Kopi Susu** paling laku."});
        f.service->clearHistory();
        QVERIFY(f.service->history().isEmpty());
        f.stub.setReply(kChatPath, 200, chatSuccessReply("Stok apa?"));
        QVERIFY(f.ask("berapa stoknya?")->value);
        QCOMPARE(bodyOf(f.stub.last()),
                 (QJsonObject{{"message", "berapa stoknya?"}, {"history", QJsonArray{}}}));
    }

    // Two requests are held open at once, one sent before clearHistory and one after. Waiting for
    // pending() to reach 1 ensures the first is in flight when the history is cleared. The second
    // is answered first, then the first; the late reply reaches its own caller but does not join
    // the new history.
    void replyToAQuestionBeforeTheClearIsNotKept() {
        Fixture f;
        f.talk({"u:Produk terlaris?", "a:**Kopi Susu** paling laku."});
        f.stub.setReply(kChatPath, 200, {}, StubHttpServer::Behaviour::Hold);
        auto before = track(f.service->sendMessage("berapa stoknya?"));
        QTRY_COMPARE(f.stub.pending(), 1);
        f.service->clearHistory();
        auto after = track(f.service->sendMessage("Laba hari ini"));
        QTRY_COMPARE(f.stub.pending(), 2);

        f.stub.answer(1, chatSuccessReply("Laba Rp 0"));
        QTRY_VERIFY(after->done);
        f.stub.answer(0, chatSuccessReply("Stok **Kopi Susu**: 3"));
        QTRY_VERIFY(before->done);
        // Its caller still gets it; the fresh conversation does not.
        QCOMPARE(before->value, std::optional<QString>("Stok **Kopi Susu**: 3"));
        QCOMPARE(f.service->history(), historyOf({"u:Laba hari ini", "a:Laba Rp 0"}));
    }
};

// Builds a main that runs this class's slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestAiChatService)
#include "test_ai_chat_service.moc"
