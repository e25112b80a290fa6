/*
 * Parses the arguments, then runs one of three paths: a store command handed to StoreCommands,
 * user-add, or the HTTP server when no command is given. Options declares every flag once. Its
 * serveOnly() and userAddOnly() groups let runCommandLine reject a flag that was given for the
 * wrong path before any work is done. serve checks port, bind address, TLS pairing, limits and TLS
 * files in that order, then opens the database, builds the server, optionally seeds demo data,
 * listens and runs the event loop until a signal stops it. userAdd validates the fields, reads the
 * password from standard input and inserts the user in one transaction.
 */
#include "app/command_line.h"

#include "app/demo_accounts.h"
#include "app/signal_watcher.h"
#include "app/store_commands.h"
#include "auth/email_address.h"
#include "auth/password_hasher.h"
#include "catalog/demo_catalog.h"
#include "common/system_clock.h"
#include "http/access_log.h"
#include "http/cloud_server.h"
#include "storage/account_store.h"
#include "storage/cloud_database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tarvo::cloud {

namespace {

// The program's default origin is http://127.0.0.1:8787, so that is where we serve by default.
constexpr quint16 defaultPort = 8787;

// Converts to UTF-8 and flushes after every line, so a process reading a pipe sees each line, such
// as the listening line, as soon as it is printed rather than when the buffer fills.
void printLine(std::FILE* stream, const QString& text) {
    std::fputs(qUtf8Printable(text + u'\n'), stream);
    std::fflush(stream);
}

// Returns the code unchanged so callers can report and exit in one statement, as in return
// fail(ExitUsage, ...).
int fail(ExitCode code, const QString& message) {
    printLine(stderr, QStringLiteral("tarvo-cloud: ") + message);
    return code;
}

// Holds one definition of every flag. The group functions return pointers into this object, and
// runCommandLine compares one of them by address (option != &options.store), so those pointers
// must come from the same Options instance that is passed around.
struct Options {
    // Used by every path. Serving and user-add fail without it; store commands receive its value
    // as given.
    QCommandLineOption db{
        QStringLiteral("db"),
        QStringLiteral("SQLite database file (created when missing), or a PostgreSQL database: "
                       "postgresql://user@host[:port]/dbname or a libpq key=value string."),
        QStringLiteral("file")};
    // 0 passes serve's range check (0 to 65535), and the port actually bound is read back from
    // listen.
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("Port to listen on; 0 picks a free one (default 8787)."),
                            QStringLiteral("n")};
    QCommandLineOption bind{
        QStringLiteral("bind"),
        QStringLiteral("Address to listen on (default 127.0.0.1). Any address other than "
                       "loopback needs TLS."),
        QStringLiteral("address")};
    QCommandLineOption tlsCert{QStringLiteral("tls-cert"),
                               QStringLiteral("PEM certificate (chain) for HTTPS."),
                               QStringLiteral("file")};
    QCommandLineOption tlsKey{QStringLiteral("tls-key"),
                              QStringLiteral("PEM private key for HTTPS."), QStringLiteral("file")};
    QCommandLineOption accessLog{
        QStringLiteral("access-log"),
        QStringLiteral("Append the access log (one JSON line per request) to this file instead "
                       "of standard error."),
        QStringLiteral("file")};
    // A plain switch with no value name; only parser.isSet is consulted for it.
    QCommandLineOption demo{
        QStringLiteral("demo"),
        QStringLiteral("Create the \"Toko Demo\" shop with demo@tarvo.local and kasir@tarvo.local; "
                       "password from TARVO_DEMO_PASSWORD, else a random one printed at start.")};
    QCommandLineOption maxConnections{
        QStringLiteral("max-connections"),
        QStringLiteral("Open connections at most, in all (default 128)."), QStringLiteral("n")};
    QCommandLineOption maxConnectionsPerAddress{
        QStringLiteral("max-connections-per-address"),
        QStringLiteral("Open connections at most from one client address (default 32)."),
        QStringLiteral("n")};
    QCommandLineOption headerTimeout{
        QStringLiteral("header-timeout"),
        QStringLiteral("Seconds a client has to send a request's headers (default 10)."),
        QStringLiteral("seconds")};
    QCommandLineOption bodyTimeout{
        QStringLiteral("body-timeout"),
        QStringLiteral("Seconds a client has to send a request's body (default 30)."),
        QStringLiteral("seconds")};
    QCommandLineOption idleTimeout{
        QStringLiteral("idle-timeout"),
        QStringLiteral("Seconds an idle kept-alive connection stays open (default 60)."),
        QStringLiteral("seconds")};
    QCommandLineOption hashWorkers{
        QStringLiteral("hash-workers"),
        QStringLiteral("Password checks run at once, off the main thread (default 2)."),
        QStringLiteral("n")};
    QCommandLineOption maxFailedLoginsPerAddress{
        QStringLiteral("max-failed-logins-per-address"),
        QStringLiteral("Failed logins from one client address within 15 minutes before it is "
                       "refused (default 30)."),
        QStringLiteral("n")};
    QCommandLineOption assistantUrl{
        QStringLiteral("assistant-url"),
        QStringLiteral("OpenAI-compatible chat endpoint (llama.cpp, Ollama) the assistant asks "
                       "first; http only on loopback. Without it: the built-in answers."),
        QStringLiteral("url")};
    QCommandLineOption assistantModel{
        QStringLiteral("assistant-model"),
        QStringLiteral("Model name sent to --assistant-url (default \"default\")."),
        QStringLiteral("name")};
    QCommandLineOption assistantTimeout{
        QStringLiteral("assistant-timeout"),
        QStringLiteral("Seconds the assistant waits for --assistant-url before it answers "
                       "itself (default 20)."),
        QStringLiteral("seconds")};
    // Fields from here to state belong to userAddOnly(). Serving and store commands reject them,
    // with store as the one exception.
    QCommandLineOption email{QStringLiteral("email"), QStringLiteral("user-add: e-mail address."),
                             QStringLiteral("email")};
    QCommandLineOption name{QStringLiteral("name"), QStringLiteral("user-add: display name."),
                            QStringLiteral("name")};
    QCommandLineOption level{QStringLiteral("level"),
                             QStringLiteral("user-add: user level (2 is the cashier)."),
                             QStringLiteral("level")};
    // Listed in userAddOnly(), yet also forwarded to store commands, which is why the
    // store-command check skips it.
    QCommandLineOption store{
        QStringLiteral("store"),
        QStringLiteral("user-add, store-set, product-add: store name, created when missing "
                       "(user-add without it: no store)."),
        QStringLiteral("store")};
    QCommandLineOption memberPosId{QStringLiteral("member-pos-id"),
                                   QStringLiteral("user-add: member_pos_id (default 1)."),
                                   QStringLiteral("id")};
    QCommandLineOption state{QStringLiteral("state"),
                             QStringLiteral("user-add: active (default), inactive or blocked."),
                             QStringLiteral("state")};

    // The numeric server limits that readSettings turns into CloudServerSettings; assistantTimeout
    // is also read there but is grouped under serveOnly() directly.
    QList<const QCommandLineOption*> limits() const {
        return {
            &maxConnections, &maxConnectionsPerAddress, &headerTimeout, &bodyTimeout, &idleTimeout,
            &hashWorkers,    &maxFailedLoginsPerAddress};
    }
    // Flags that only make sense when serving. user-add and the store commands both refuse them,
    // with different messages.
    QList<const QCommandLineOption*> serveOnly() const {
        return QList<const QCommandLineOption*>{&port,         &bind,           &tlsCert,
                                                &tlsKey,       &accessLog,      &demo,
                                                &assistantUrl, &assistantModel, &assistantTimeout} +
               limits();
    }
    QList<const QCommandLineOption*> userAddOnly() const {
        return {&email, &name, &level, &store, &memberPosId, &state};
    }
};

// Returns nullopt for an empty string, non-digits, a value toLongLong cannot hold, zero or a
// negative value. For example, "0" gives nullopt and "12" gives 12. An unset option reads as
// empty, so it also yields nullopt.
std::optional<qint64> parsePositive(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

// Only "localhost" in any case is treated as a name and mapped to the IPv4 loopback address. Every
// other text must be a literal IPv4 or IPv6 address, because no host lookup is made.
std::optional<QHostAddress> parseBindAddress(const QString& text) {
    if (text.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return QHostAddress(QHostAddress::LocalHost);
    QHostAddress address;
    if (!address.setAddress(text))
        return std::nullopt;
    return address;
}

// Reads the certificate and key; a message on failure.
std::optional<QString> loadTls(const QString& certFile, const QString& keyFile,
                               QSslConfiguration& configuration) {
    // Checked first so a Qt build without an SSL backend gets a clear message instead of failing
    // on the files.
    if (!QSslSocket::supportsSsl())
        return QStringLiteral("TLS is not available in this Qt installation");
    // fromPath reads every PEM certificate in the file, in file order, and that list becomes the
    // chain presented to clients.
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certFile, QSsl::Pem);
    if (chain.isEmpty())
        return QStringLiteral("cannot read a PEM certificate from %1").arg(certFile);

    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the TLS key %1").arg(keyFile);
    const QByteArray pem = file.readAll();
    QSslKey key;
    // QSslKey needs the algorithm up front, so each one is tried in turn and the first key that
    // parses wins. If all three fail, the key stays null.
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        key = QSslKey(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            break;
    }
    if (key.isNull())
        return QStringLiteral("cannot read a PEM private key from %1").arg(keyFile);

    // The output parameter is written only after both certificate and key have loaded, so on any
    // failure the caller's configuration is left as it was.
    configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    // The server does not request client certificates.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return std::nullopt;
}

// The limits named on the command line over their defaults; a message for a bad value.
std::variant<CloudServerSettings, QString> readSettings(const QCommandLineParser& parser,
                                                        const Options& options) {
    // Starts from CloudServerSettings' defaults; only options that were given overwrite a field.
    CloudServerSettings settings;
    // An unset option keeps its default and counts as success. A given value must be a whole
    // number from 1 to 1,000,000. A std::chrono::milliseconds target takes the number as seconds,
    // so --header-timeout 10 stores 10000 ms; any other target is cast to its own type.
    const auto positive = [&](const QCommandLineOption& option, auto& target) -> bool {
        if (!parser.isSet(option))
            return true;
        const std::optional<qint64> value = parsePositive(parser.value(option));
        if (!value || *value > 1'000'000)
            return false;
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(target)>,
                                     std::chrono::milliseconds>)
            target = std::chrono::seconds(*value);
        else
            target = static_cast<std::remove_reference_t<decltype(target)>>(*value);
        return true;
    };
    // Every check runs while the array is built, in order, before any error is reported. The loop
    // then returns the first failure in this order, so with both --max-connections 0 and
    // --idle-timeout 0 the message names max-connections.
    const std::pair<const QCommandLineOption*, bool> checks[] = {
        {&options.maxConnections, positive(options.maxConnections, settings.http.maxConnections)},
        {&options.maxConnectionsPerAddress,
         positive(options.maxConnectionsPerAddress, settings.http.maxConnectionsPerAddress)},
        {&options.headerTimeout, positive(options.headerTimeout, settings.http.headerTimeout)},
        {&options.bodyTimeout, positive(options.bodyTimeout, settings.http.bodyTimeout)},
        {&options.idleTimeout, positive(options.idleTimeout, settings.http.idleTimeout)},
        {&options.hashWorkers, positive(options.hashWorkers, settings.passwordWorkers)},
        {&options.maxFailedLoginsPerAddress,
         positive(options.maxFailedLoginsPerAddress, settings.maxFailedLoginsPerAddress)},
        {&options.assistantTimeout, positive(options.assistantTimeout, settings.assistant.timeout)},
    };
    // names().constFirst() is the option's long name without dashes, such as "hash-workers", which
    // the message prefixes with "--".
    for (const auto& [option, ok] : checks) {
        if (!ok)
            return QStringLiteral("--%1 needs a whole number from 1 to 1000000")
                .arg(option->names().constFirst());
    }
    if (parser.isSet(options.assistantUrl)) {
        // StrictMode rejects malformed URLs outright. A URL must also carry a host and use http or
        // https in any letter case.
        const QUrl url(parser.value(options.assistantUrl), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return QStringLiteral("--assistant-url needs an http or https URL");
        // The store's figures go with every question: in clear text only to this machine.
        const QHostAddress host(url.host());
        const bool loopback = host.isLoopback() || url.host().compare(QLatin1String("localhost"),
                                                                      Qt::CaseInsensitive) == 0;
        if (scheme == QLatin1String("http") && !loopback)
            return QStringLiteral("--assistant-url: plain http only to a loopback address; use "
                                  "https for %1")
                .arg(url.host());
        settings.assistant.url = url;
    }
    // The model may be set without --assistant-url; it is stored either way.
    if (parser.isSet(options.assistantModel))
        settings.assistant.model = parser.value(options.assistantModel);
    return settings;
}

QString listeningUrl(bool tls, const QHostAddress& address, quint16 port) {
    QUrl url;
    url.setScheme(tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(address.toString());
    url.setPort(port);
    return url.toString();
}

// The first line of standard input, without its line ending.
QString readPasswordLine() {
    // Returns an empty string when standard input cannot be opened or is empty; userAdd treats
    // empty as a usage error.
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return {};
    QByteArray line = input.readLine();
    // Strips every trailing CR and LF, so input with Windows line endings ("secret\r\n") yields
    // "secret".
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

int serve(const QCommandLineParser& parser, const Options& options) {
    // Without --port the default is used. With --port, any value from 0 to 65535 is accepted,
    // where 0 asks for a free port.
    quint16 port = defaultPort;
    if (parser.isSet(options.port)) {
        bool ok = false;
        const uint value = parser.value(options.port).toUInt(&ok);
        if (!ok || value > 65535)
            return fail(ExitUsage, QStringLiteral("--port needs a number from 0 to 65535"));
        port = static_cast<quint16>(value);
    }

    // The default bind address is loopback, so serving without TLS works out of the box.
    const QString bindText =
        parser.isSet(options.bind) ? parser.value(options.bind) : QStringLiteral("127.0.0.1");
    const std::optional<QHostAddress> address = parseBindAddress(bindText);
    if (!address)
        return fail(ExitUsage, QStringLiteral("--bind: not an IP address: %1").arg(bindText));

    // Giving only one of the pair is a usage error; TLS is on exactly when both are given.
    if (parser.isSet(options.tlsCert) != parser.isSet(options.tlsKey))
        return fail(ExitUsage, QStringLiteral("--tls-cert and --tls-key go together"));
    const bool tls = parser.isSet(options.tlsCert);

    // Tokens and passwords cross this connection: in clear text they may only stay on this
    // machine.
    if (!tls && !address->isLoopback())
        return fail(ExitUsage,
                    QStringLiteral("refusing to serve on %1 without TLS: tokens and passwords "
                                   "would cross the network in clear text. Give --tls-cert and "
                                   "--tls-key, or bind to a loopback address such as 127.0.0.1.")
                        .arg(address->toString()));

    // Limits are checked after the address and TLS rules but before any certificate file is read,
    // so a bad number is reported without touching the disk.
    const auto settings = readSettings(parser, options);
    if (const auto* problem = std::get_if<QString>(&settings))
        return fail(ExitUsage, *problem);

    // Stays empty for plain HTTP, and listen receives it as is.
    std::optional<QSslConfiguration> tlsConfiguration;
    if (tls) {
        QSslConfiguration configuration;
        if (const auto problem =
                loadTls(parser.value(options.tlsCert), parser.value(options.tlsKey), configuration))
            return fail(ExitUsage, *problem);
        tlsConfiguration = configuration;
    }

    // Declared before serverOwner, so it is destroyed after the server that holds its raw pointer
    // via setAccessLog.
    std::unique_ptr<AccessLog> accessLog;
    if (parser.isSet(options.accessLog)) {
        QString problem;
        accessLog = AccessLog::toFile(parser.value(options.accessLog), &problem);
        if (!accessLog)
            return fail(ExitFailure, QStringLiteral("cannot open the access log %1: %2")
                                         .arg(parser.value(options.accessLog), problem));
    } else {
        accessLog = AccessLog::toStandardError();
    }

    // Like the clock and hasher, declared before serverOwner, so these outlive the server built
    // from them.
    CloudDatabase database(parser.value(options.db));
    const SystemClock clock;
    const PasswordHasher hasher = PasswordHasher::fromEnvironment();
    // Only DatabaseError is caught here. The message goes to standard error with ExitFailure.
    try {
        database.open();
    } catch (const DatabaseError& error) {
        return fail(ExitFailure, QString::fromStdString(error.what()));
    }

    // Construction can throw; any std::exception becomes ExitFailure with its message.
    std::unique_ptr<CloudServer> serverOwner;
    try {
        serverOwner = std::make_unique<CloudServer>(database, hasher, clock,
                                                    std::get<CloudServerSettings>(settings));
    } catch (const std::exception& error) {
        return fail(ExitFailure, QString::fromStdString(error.what()));
    }
    CloudServer& server = *serverOwner;
    server.setAccessLog(accessLog.get());

    // A non-empty TARVO_DEMO_PASSWORD is used as given; otherwise one is generated. The generated
    // one is printed only after setup succeeds.
    if (parser.isSet(options.demo)) {
        QString password = qEnvironmentVariable("TARVO_DEMO_PASSWORD");
        const bool generated = password.isEmpty();
        if (generated)
            password = generateDemoPassword();
        try {
            // Accounts are set up first, then the demo catalog, and the catalog only if a store
            // named "Toko Demo" exists afterwards.
            ensureDemoAccounts(server.accounts(), hasher, password, clock.now());
            const std::optional<StoreRecord> store =
                server.accounts().findStoreByName(QStringLiteral("Toko Demo"));
            if (store)
                DemoCatalog::ensure(server.catalog(), store->id, clock.now());
        } catch (const std::exception& error) {
            return fail(ExitFailure,
                        QStringLiteral("cannot set up the demo accounts: %1").arg(error.what()));
        }
        // Shown once, for the person who started the service; never written anywhere else.
        if (generated)
            printLine(stdout, QStringLiteral("tarvo-cloud demo password: %1").arg(password));
    }

    // A return of 0 means failure and errorString explains it. Otherwise it is the bound port,
    // which differs from port when 0 was asked for.
    const quint16 listeningPort = server.listen(*address, port, tlsConfiguration);
    if (listeningPort == 0)
        return fail(ExitFailure, QStringLiteral("cannot listen on %1 port %2: %3")
                                     .arg(address->toString())
                                     .arg(port)
                                     .arg(server.errorString()));

    // The first SIGTERM or SIGINT lets the requests under way finish (a till's push is answered,
    // not cut off halfway); a second one stops at once.
    SignalWatcher signalWatcher;
    // Caps the graceful stop at the time one request may take to arrive: with the defaults named
    // in the help, 10 + 30 = 40 seconds.
    const HttpLimits& limits = std::get<CloudServerSettings>(settings).http;
    const auto finishLimit = limits.headerTimeout + limits.bodyTimeout;
    // Captured by reference together with server; both live in this frame until exec returns.
    bool stopping = false;
    QObject::connect(&signalWatcher, &SignalWatcher::terminationRequested,
                     QCoreApplication::instance(), [&server, &stopping, finishLimit] {
                         // exchange returns the old value: false on the first signal, which starts
                         // the graceful stop, and true on any later one, which quits at once.
                         if (std::exchange(stopping, true)) {
                             QCoreApplication::quit();
                             return;
                         }
                         printLine(stdout, QStringLiteral("tarvo-cloud stopping: finishing %1 open "
                                                          "connection(s)")
                                               .arg(server.openConnections()));
                         // The event loop ends when the server reports that it has finished or the
                         // limit has run out.
                         server.finishAndStop(finishLimit, [] { QCoreApplication::quit(); });
                     });

    // Scripts and test helpers wait for exactly this line.
    printLine(stdout, QStringLiteral("tarvo-cloud listening on %1")
                          .arg(listeningUrl(tls, *address, listeningPort)));

    // Only a zero result from the event loop maps to ExitSuccess.
    const int loopResult = QCoreApplication::exec();
    return loopResult == 0 ? ExitSuccess : ExitFailure;
}

int userAdd(const QCommandLineParser& parser, const Options& options) {
    // Unset options read as empty strings. Trimming stops stray spaces from slipping into the
    // stored e-mail or name.
    const QString email = parser.value(options.email).trimmed();
    const QString name = parser.value(options.name).trimmed();
    // An unset --email is empty and fails here too, so the flag is required.
    if (!isPlausibleEmail(email))
        return fail(ExitUsage, QStringLiteral("user-add needs --email with an e-mail address"));
    if (name.isEmpty())
        return fail(ExitUsage, QStringLiteral("user-add needs --name"));
    // --level has no default: unset, zero or negative all end in this error.
    const std::optional<qint64> level = parsePositive(parser.value(options.level));
    if (!level)
        return fail(ExitUsage, QStringLiteral("user-add needs --level with a positive number"));

    // Defaults to 1. A given value that is not positive turns into nullopt and is reported below.
    std::optional<qint64> memberPosId = 1;
    if (parser.isSet(options.memberPosId))
        memberPosId = parsePositive(parser.value(options.memberPosId));
    if (!memberPosId)
        return fail(ExitUsage, QStringLiteral("--member-pos-id needs a positive number"));

    // Defaults to Active. An unrecognised --state text makes parseAccountState's result empty,
    // which leads to the error below.
    std::optional<AccountState> state = AccountState::Active;
    if (parser.isSet(options.state))
        state = parseAccountState(parser.value(options.state));
    if (!state)
        return fail(ExitUsage, QStringLiteral("--state must be active, inactive or blocked"));

    // Empty means the user is created with no store.
    const QString storeName = parser.value(options.store).trimmed();

    // Read only after every argument check, so a usage error is reported without waiting on
    // standard input.
    const QString password = readPasswordLine();
    if (password.isEmpty())
        return fail(ExitUsage,
                    QStringLiteral("user-add reads the password from the first line of standard "
                                   "input, and that line was empty"));

    CloudDatabase database(parser.value(options.db));
    const SystemClock clock;
    try {
        database.open();
        AccountStore accounts(database);
        UserRecord user;
        user.email = email;
        user.name = name;
        user.level = *level;
        user.memberPosId = *memberPosId;
        user.state = *state;
        // Hashed before the transaction starts, so the slow hash does not run while the
        // transaction is open.
        user.passwordHash = PasswordHasher::fromEnvironment().hash(password);

        // Store creation and user insertion run inside the same inTransaction call, and its result
        // is insertUser's id.
        const std::optional<qint64> id = database.inTransaction([&] {
            if (!storeName.isEmpty())
                user.storeId = accounts.ensureStore(storeName, clock.now());
            return accounts.insertUser(user, clock.now());
        });
        // An empty id is reported as an existing account with this e-mail.
        if (!id)
            return fail(ExitFailure,
                        QStringLiteral("an account with the e-mail %1 already exists").arg(email));
    } catch (const std::exception& error) {
        // Any exception from opening, hashing or the transaction ends here with ExitFailure.
        return fail(ExitFailure, QString::fromStdString(error.what()));
    }

    printLine(stdout, QStringLiteral("tarvo-cloud: added %1").arg(email));
    return ExitSuccess;
}

} // namespace

// Returns an exit code instead of exiting, after dispatching to the store commands, user-add or
// serve.
int runCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tarvo POS reference cloud service: serves the account API, or adds a "
                       "user with the user-add command."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const Options options;
    // Every option is registered for every command, so parsing accepts them all. Which ones fit
    // which command is enforced only by the checks after parsing.
    parser.addOptions({options.db,
                       options.port,
                       options.bind,
                       options.tlsCert,
                       options.tlsKey,
                       options.accessLog,
                       options.demo,
                       options.maxConnections,
                       options.maxConnectionsPerAddress,
                       options.headerTimeout,
                       options.bodyTimeout,
                       options.idleTimeout,
                       options.hashWorkers,
                       options.maxFailedLoginsPerAddress,
                       options.assistantUrl,
                       options.assistantModel,
                       options.assistantTimeout,
                       options.email,
                       options.name,
                       options.level,
                       options.store,
                       options.memberPosId,
                       options.state});
    const QList<QCommandLineOption> storeOptions = StoreCommands::options();
    parser.addOptions(storeOptions);
    parser.addOption(StoreCommands::jsonOption());
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("user-add: add a user (password on standard input); store-set: set a "
                       "store's tax and promotion; product-add: add products to a store; "
                       "demo-products: print the demo products. Without a command: serve."),
        QStringLiteral("[user-add|store-set|product-add|demo-products]"));

    // Unknown options and missing option values are rejected here with the parser's own message.
    if (!parser.parse(arguments))
        return fail(ExitUsage, parser.errorText());
    // Help is checked before version, so when both are given only the help is printed.
    if (parser.isSet(helpOption)) {
        printLine(stdout, parser.helpText());
        return ExitSuccess;
    }
    if (parser.isSet(versionOption)) {
        printLine(stdout, QCoreApplication::applicationName() + u' ' +
                              QCoreApplication::applicationVersion());
        return ExitSuccess;
    }

    const QStringList positional = parser.positionalArguments();
    // value(0) is empty when no positional argument was given, which means serve.
    const QString command = positional.value(0);
    // For store commands, serve and user-add flags are refused except --store. --db is in neither
    // group and is passed through unchecked.
    if (StoreCommands::handles(command)) {
        for (const QCommandLineOption* option : options.serveOnly() + options.userAddOnly()) {
            if (option != &options.store && parser.isSet(*option))
                return fail(ExitUsage, QStringLiteral("--%1 does not apply to %2")
                                           .arg(option->names().constFirst(), command));
        }
        // Arguments after the command name go to the store command as its own positional
        // arguments.
        return StoreCommands::run(command, parser, positional.mid(1), parser.value(options.db),
                                  parser.value(options.store).trimmed());
    }

    // Only the exact single word user-add counts. "user-add extra" falls through to unknown
    // command.
    const bool adding = positional == QStringList{QStringLiteral("user-add")};
    if (!positional.isEmpty() && !adding)
        return fail(ExitUsage, QStringLiteral("unknown command: %1").arg(positional.join(u' ')));
    // Both serving and user-add need a non-empty --db; an empty value counts as missing.
    if (!parser.isSet(options.db) || parser.value(options.db).isEmpty())
        return fail(ExitUsage, QStringLiteral("--db FILE is required"));
    // Store-command options, including the JSON switch, are refused for serve and user-add.
    for (const QCommandLineOption& option : storeOptions + QList{StoreCommands::jsonOption()}) {
        if (parser.isSet(option))
            return fail(ExitUsage, QStringLiteral("--%1 applies to store-set, product-add and "
                                                  "demo-products only")
                                       .arg(option.names().constFirst()));
    }

    // user-add refuses serve flags, and serve refuses user-add flags, including --store.
    const auto misplaced = adding ? options.serveOnly() : options.userAddOnly();
    for (const QCommandLineOption* option : misplaced) {
        if (parser.isSet(*option))
            return fail(ExitUsage,
                        QStringLiteral("--%1 does not apply %2")
                            .arg(option->names().constFirst(),
                                 adding ? QStringLiteral("to user-add")
                                        : QStringLiteral("without the user-add command")));
    }

    // Every option check has passed by now, so only the chosen path's own values remain to be
    // validated.
    return adding ? userAdd(parser, options) : serve(parser, options);
}

} // namespace tarvo::cloud
