#include "core/logging/log_redaction.h"

#include <QRegularExpression>

namespace {

// A field name that holds a secret: password, saved_password, auth_token, api_key, secret ...
constexpr auto secretName =
    R"([A-Za-z_\-]*(?:password|passwd|token|secret|api[_\-]?key)[A-Za-z_\-]*)";

struct Rule {
    QRegularExpression pattern;
    QString replacement;
};

const QList<Rule>& rules() {
    static const QList<Rule> list = [] {
        const auto rx = [](const QString& pattern) {
            return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
        };
        const QString name = QString::fromLatin1(secretName);
        return QList<Rule>{
            // Authorization: Bearer <token>
            {rx(QStringLiteral(R"(\b(Bearer)\s+[^\s",;]+)")), QStringLiteral("\\1 ***")},
            // "password": "..." and "token": 123 in JSON.
            {rx(QStringLiteral(R"(("%1"\s*:\s*)("(?:[^"\\]|\\.)*"|[^\s,}\]]+))").arg(name)),
             QStringLiteral("\\1\"***\"")},
            // ("password", QVariant(QString, "...")): a QVariantMap written with qDebug.
            {rx(QStringLiteral(R"(("%1"\s*,\s*QVariant\(\s*\w+\s*,\s*)("(?:[^"\\]|\\.)*"|[^)]*))")
                    .arg(name)),
             QStringLiteral("\\1\"***\"")},
            // password=..., token: ... in plain text and query strings.
            {rx(QStringLiteral(R"(\b(%1)(\s*[=:]\s*)(?!\*\*\*)("(?:[^"\\]|\\.)*"|[^\s&,;]+))")
                    .arg(name)),
             QStringLiteral("\\1\\2***")},
        };
    }();
    return list;
}

} // namespace

QString LogRedaction::redact(const QString& line) {
    QString text = line;
    for (const Rule& rule : rules())
        text.replace(rule.pattern, rule.replacement);
    return text;
}
