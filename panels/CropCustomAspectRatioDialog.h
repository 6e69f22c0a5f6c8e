#pragma once
// The modal dialog in which the user types a crop aspect ratio of their own
// as width and height. GUI thread.

#include <QDialog>
#include <QSize>

class QDoubleValidator;
namespace Ui {
class CropCustomAspectRatioDialog;
}

class CropCustomAspectRatioDialog : public QDialog {
    Q_OBJECT
public:
    CropCustomAspectRatioDialog(int width, int height, QWidget* parent = nullptr);
    ~CropCustomAspectRatioDialog() override;

    // (width, height) when both texts are whole numbers; otherwise (0, 0).
    QSize aspectSize() const;
    // Width / height as typed (decimals included); 1.0 when either does not
    // read as a number above 0.
    double aspectRatio() const;
    // Both texts acceptable to the validator and the ratio in 0.01 .. 999.9.
    bool validateInputs() const;

private slots:
    void updateOkButton();

private:
    Ui::CropCustomAspectRatioDialog* ui;
    QDoubleValidator* m_validator;
};
