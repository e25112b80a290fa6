#include "gui/widgets/dialog_answer.h"

#include <QCoroFuture>
#include <QDialog>
#include <QPromise>

#include <memory>

QCoro::Task<int> answerOf(QDialog* dialog) {
    // Awaiting the dialog's own signal would never resume once the dialog is gone, so the
    // answer goes through a promise that its destruction fulfils.
    struct Answer {
        QPromise<void> closed;
        int result = QDialog::Rejected;
    };
    auto answer = std::make_shared<Answer>();
    answer->closed.start();
    const QFuture<void> closed = answer->closed.future();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int result) {
        answer->result = result;
        dialog->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer->closed.finish(); });
    dialog->open();

    co_await closed;
    co_return answer->result;
}
