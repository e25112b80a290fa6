#pragma once

#include <QCoroTask>

class QDialog;

// Opens `dialog` without a nested event loop and completes with its result once it has been
// answered (QDialog::Accepted or Rejected). The dialog is deleted afterwards. A dialog deleted
// before it was answered (its window closed with it) counts as rejected, so the waiting
// coroutine always resumes.
QCoro::Task<int> answerOf(QDialog* dialog);
