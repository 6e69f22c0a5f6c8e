#pragma once
// The modal "Select Hue" dialog: one hue slider with its spin box. The
// caller runs it and reads hue() once it was accepted.

#include <QDialog>

class Ui_HueDialog;

class HueDialog : public QDialog {
    Q_OBJECT
public:
    explicit HueDialog(int hue, QWidget* parent = nullptr);
    ~HueDialog() override;

    // 0..359: 360 reads as 0.
    int hue() const;

private:
    Ui_HueDialog* m_ui;
};
