#pragma once

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

// The ready-made barcode field: a label, a text field with a barcode icon and, at its right, a
// camera button ("Scan via Kamera"), with a line under them telling that a hardware reader types
// straight into the field. A hardware reader types the code and presses Enter (main or keypad);
// every code that arrives, typed or read by the camera, is reported once by codeEntered, trimmed
// and never empty, and the field is left holding exactly that code with the focus in it.
class BarcodeInputField final : public QWidget {
    Q_OBJECT
public:
    using ScanCallback = std::function<void(const QString& code)>;
    // Opens a scanner over `parent` and calls `done` with a code when one was read.
    using ScanLauncher = std::function<void(QWidget* parent, ScanCallback done)>;

    // Labelled "Barcode"; the camera button opens the camera scanner page.
    explicit BarcodeInputField(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* cameraButton() const { return m_camera; }
    QString text() const;
    void setText(const QString& text);

    // The label above the field, also the field's accessible name. An empty label is not shown
    // (for forms that label their fields themselves).
    void setLabel(const QString& label);
    QString label() const;

    // Replaces the camera scanner; an empty launcher hides the camera button.
    void setScanLauncher(ScanLauncher launcher);

signals:
    void codeEntered(const QString& code);

private:
    void deliver(const QString& text);
    void scanWithCamera();

    QLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_camera = nullptr;
    QLabel* m_hint = nullptr;
    ScanLauncher m_launcher;
};

// The camera scanner page (openCameraScanner), under the name the barcode field's callers use.
QCoro::Task<std::optional<QString>> openBarcodeScanner(QWidget* context);

// openBarcodeScanner for callback-style callers (a BarcodeInputField::ScanLauncher): calls
// `done` with the code once the page closes with one, and not at all when it closes without.
void launchBarcodeScanner(QWidget* parent, BarcodeInputField::ScanCallback done);
