#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class MemberController;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class ServiceRegistry;
class TransaksiController;

// The till's payment column: the total with the lines of the figures in use, member and
// promotion code, the money handed over or the discount typed on the numpad or the keyboard,
// the change, and BAYAR under the scrolling part.
//
// The panel keeps only the texts being typed (money, discount) and which of them the numpad
// fills; the controller holds the amounts and every rule. Its buttons never take the focus from
// the till's search field, where a barcode reader types.
class PaymentPanel final : public QWidget {
    Q_OBJECT
public:
    enum class Target { Bayar, Diskon };

    static constexpr int kMaxDigits = 12;

    explicit PaymentPanel(ServiceRegistry& registry, QWidget* parent = nullptr);
    ~PaymentPanel() override;

    // The controllers the panel follows; the till hands over a new one when the page that had
    // registered it releases it.
    void setTransaksiController(TransaksiController* transaksi);
    void setMemberController(MemberController* member);
    // The texts start empty and then follow what the controller already holds.
    void followController();

    Target target() const { return m_target; }
    QString uangText() const { return m_uangText; }
    QString diskonText() const { return m_diskonText; }
    // The texts as integers, 0 when empty.
    qint64 uangValue() const;
    qint64 diskonValue() const;
    // The narrowest the column may be without cutting its contents (the total, the quick
    // amounts), its scroll bar included.
    int minimumContentWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTotalPanel(QWidget* parent);
    QWidget* buildAmountDisplay(QWidget* parent);
    QWidget* buildQuickRow(QWidget* parent);
    QWidget* buildNumpad(QWidget* parent);
    QWidget* buildChangeBox(QWidget* parent);

    // Amounts.
    void setTarget(Target target);
    QString& targetText();
    // Makes `text` the current target's text, hands it to the controller and writes it into the
    // amount field.
    void setTargetText(const QString& text);
    void setUangText(const QString& text);
    void onAmountEdited(const QString& text);
    void tekanNumpad(const QString& key);
    void tambahUang(qint64 amount);
    void uangPas();
    void followUangBayar();
    void followDiskonPersen();

    // Redraws.
    void refreshCart();
    void refreshTotals();
    void refreshAmountDisplay();
    void refreshChange();
    void refreshMembers();
    void refreshMemberChoice();
    void refreshPaymentError();
    void refreshBayarButton();
    void refreshProcessing();

    void bayar();
    QCoro::Task<void> prosesBayar();

    ServiceRegistry& m_registry;
    QPointer<TransaksiController> m_transaksi;
    QPointer<MemberController> m_member;

    Target m_target = Target::Bayar;
    QString m_uangText;
    QString m_diskonText;

    QWidget* m_panel = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_totalAmount = nullptr;
    QWidget* m_totalLines = nullptr;
    QLabel* m_diskonLine = nullptr;
    QLabel* m_promoLine = nullptr;
    QLabel* m_ppnLine = nullptr;
    QComboBox* m_memberChoice = nullptr;
    QLineEdit* m_promoField = nullptr;
    QLabel* m_paymentError = nullptr;
    QPushButton* m_targetBayar = nullptr;
    QPushButton* m_targetDiskon = nullptr;
    QFrame* m_amountDisplay = nullptr;
    QLabel* m_amountText = nullptr;
    QLabel* m_amountKeyboard = nullptr;
    QLineEdit* m_amountField = nullptr;
    QWidget* m_quickRow = nullptr;
    QWidget* m_numpad = nullptr;
    QFrame* m_changeBox = nullptr;
    QLabel* m_changeLabel = nullptr;
    QLabel* m_changeAmount = nullptr;
    QPushButton* m_bayar = nullptr;
};
