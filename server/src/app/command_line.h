#pragma once

#include <QStringList>

namespace tarvo::cloud {

// Exit codes of tarvo-cloud.
enum ExitCode : int {
    ExitSuccess = 0,
    ExitFailure = 1, // the work could not be done (database, listening, duplicate e-mail)
    ExitUsage = 2,   // the command line was wrong or unsafe
};

// Runs tarvo-cloud with the given arguments (the first is the program name) and returns the
// exit code. Needs a QCoreApplication; when serving it runs the event loop until SIGTERM or
// SIGINT, then lets the requests under way finish (a second signal stops at once). Serving
// writes one JSON line per request to standard error, or to --access-log FILE. --db FILE is a
// SQLite file, or a PostgreSQL URI or key=value string (see CloudDatabase).
//
//   tarvo-cloud --help | --version
//   tarvo-cloud --db FILE [--port N] [--bind ADDR] [--tls-cert F --tls-key F]
//               [--access-log FILE] [--demo]
//               [--max-connections N] [--max-connections-per-address N] [--header-timeout S]
//               [--body-timeout S] [--idle-timeout S] [--hash-workers N]
//               [--max-failed-logins-per-address N] [--assistant-url URL]
//               [--assistant-model NAME] [--assistant-timeout S]
//   tarvo-cloud --db FILE user-add --email E --name N --level L [--store S]
//               [--member-pos-id M] [--state active|inactive|blocked]   (password on stdin)
int runCommandLine(const QStringList& arguments);

} // namespace tarvo::cloud
