#pragma once

#include <QWidget>

class BusySpinner;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class ServiceRegistry;
class SettingController;

// The settings page: the store's name, telephone and address in a card, then the automatic
// backup and synchronisation sections, in a centred column at most 600 wide that scrolls as a
// whole. The fields follow SettingController::setting(), refilled on every change of it.
class SettingView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 600;

    explicit SettingView(ServiceRegistry& registry, QWidget* parent = nullptr);

    // Places for the sections that sit under the store card, in this order.
    QVBoxLayout* backupSectionSlot() const { return m_backupSlot; }
    QVBoxLayout* syncSectionSlot() const { return m_syncSlot; }

    // What "Simpan Pengaturan" does: validates, then saves through the controller.
    void submit();

private:
    QWidget* buildStoreCard();
    void fillFromSetting();
    void showLoading();
    bool validate();

    SettingController& m_controller;
    QLineEdit* m_nama = nullptr;
    QLabel* m_namaError = nullptr;
    QLineEdit* m_telepon = nullptr;
    QPlainTextEdit* m_alamat = nullptr;
    QPushButton* m_simpan = nullptr;
    BusySpinner* m_spinner = nullptr;
    QWidget* m_form = nullptr;
    QVBoxLayout* m_backupSlot = nullptr;
    QVBoxLayout* m_syncSlot = nullptr;
};
