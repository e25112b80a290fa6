#include "gui/widgets/money_line_edit.h"

#include "core/utils/rupiah_input_formatter.h"

#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

namespace {

// Rewrites every proposed text through the formatter. Running as the field's validator means
// typing, pasting, dropping and undo all pass through it, and listeners of textChanged only ever
// see the grouped text.
class RupiahValidator final : public QValidator {
public:
    explicit RupiahValidator(QObject* parent) : QValidator(parent) {}

    State validate(QString& input, int& pos) const override {
        // The field already holds the proposed text here; the previous one is not needed by
        // the formatter, which looks only at what is proposed.
        const TextEditingValue proposed{input, pos, pos};
        const TextEditingValue shown = m_formatter.formatEditUpdate(proposed, proposed);
        input = shown.text;
        pos = shown.selectionExtent;
        return Acceptable;
    }

private:
    RupiahInputFormatter m_formatter;
};

} // namespace

MoneyLineEdit::MoneyLineEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new RupiahValidator(this));
    setInputMethodHints(Qt::ImhDigitsOnly);

    m_prefix = new QLabel(QStringLiteral("Rp "), this);
    m_prefix->setObjectName(QStringLiteral("moneyPrefix"));
    m_prefix->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_prefix->hide();
    m_baseMargins = textMargins();
}

qint64 MoneyLineEdit::value() const {
    return parseRupiah(text());
}

void MoneyLineEdit::setValue(qint64 amount) {
    // The field holds no minus sign; a negative amount shows as its magnitude, as typing would.
    setText(toRupiahText(amount));
    setCursorPosition(int(text().size()));
}

void MoneyLineEdit::setPrefixVisible(bool visible) {
    m_prefix->setVisible(visible);
    layoutPrefix();
}

bool MoneyLineEdit::isPrefixVisible() const {
    return !m_prefix->isHidden();
}

void MoneyLineEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    layoutPrefix();
}

void MoneyLineEdit::mousePressEvent(QMouseEvent* event) {
    if (m_clearsZeroOnTap && text() == QStringLiteral("0"))
        clear();
    QLineEdit::mousePressEvent(event);
}

void MoneyLineEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        layoutPrefix();
}

void MoneyLineEdit::layoutPrefix() {
    if (!m_prefix)
        return;
    if (m_prefix->isHidden()) {
        setTextMargins(m_baseMargins);
        return;
    }
    m_prefix->setFont(font());
    m_prefix->adjustSize();
    // Find where the text itself starts (after border and padding) and put the sign there.
    setTextMargins(m_baseMargins);
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect textRect = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int width = m_prefix->sizeHint().width();
    m_prefix->setGeometry(textRect.left() + 2, textRect.top(), width, textRect.height());
    setTextMargins(m_baseMargins.left() + width, m_baseMargins.top(), m_baseMargins.right(),
                   m_baseMargins.bottom());
}
