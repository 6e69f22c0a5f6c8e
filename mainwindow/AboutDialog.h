#pragma once
// The about box: the product name in the title, the version with the
// processor suffix, the product logo and the partner credit. Fixed at
// 700 x 500, modal, closed by the window's close control or Escape.

#include <QDialog>
#include <QString>

class Ui_AboutDialog;

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(const QString& name, const QString& version, QWidget* parent = nullptr);
    ~AboutDialog() override;

    // ".a" for "arm64", ".i" then ".a" for "x86_64", nothing otherwise.
    static QString architectureSuffix(const QString& architecture);

private:
    void updateUi(const QString& name, const QString& version);

    Ui_AboutDialog* ui;
};
