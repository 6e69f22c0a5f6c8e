/*
 * Asks for a width and a height and offers their ratio as a crop shape. Each edit runs
 * validateInputs, which enables the OK button only for two acceptable numbers with a ratio in
 * range. The caller reads aspectRatio, which accepts decimals, or aspectSize, which needs whole
 * numbers.
 */
#include "CropCustomAspectRatioDialog.h"

#include "ui_CropCustomAspectRatioDialog.h"

#include <Environment.h>

#include <QDoubleValidator>
#include <QLocale>
#include <QPushButton>

#include <cmath>
#include <limits>

namespace {
// Leaves the validator without an upper limit; validateInputs bounds the ratio instead.
const double kInfinity = qInf();

// A typed number above 0, or 0 when the text is none.
double positiveNumber(const QString& text)
{
    // Tries the user's locale first, so 1,5 works where the comma is the decimal sign, then the
    // plain form with a point. Infinity and NaN count as no number.
    bool ok = false;
    double v = QLocale().toDouble(text, &ok);
    if (!ok)
        v = text.toDouble(&ok);
    return ok && std::isfinite(v) && v > 0 ? v : 0.0;
}
}  // namespace

CropCustomAspectRatioDialog::CropCustomAspectRatioDialog(int width, int height, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::CropCustomAspectRatioDialog)
    , m_validator(new QDoubleValidator(0.00001, kInfinity, 5, this))
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setStyleSheet(Environment::dialogStyleSheet());
    ui->okButton->setEnabled(false);
    ui->aspectRatioWidthLineEdit->setText(QString::number(width));
    ui->aspectRatioHeightLineEdit->setText(QString::number(height));
    ui->aspectRatioWidthLineEdit->setValidator(m_validator);
    ui->aspectRatioHeightLineEdit->setValidator(m_validator);
    // The texts were set before textChanged is connected, so the first check is made by hand.
    ui->okButton->setEnabled(validateInputs());
    connect(ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->aspectRatioWidthLineEdit, &QLineEdit::textChanged, this,
            &CropCustomAspectRatioDialog::updateOkButton);
    connect(ui->aspectRatioHeightLineEdit, &QLineEdit::textChanged, this,
            &CropCustomAspectRatioDialog::updateOkButton);
}

CropCustomAspectRatioDialog::~CropCustomAspectRatioDialog()
{
    delete ui;
}

// Both texts must be whole numbers: 1.5 by 1 gives 0 x 0.
QSize CropCustomAspectRatioDialog::aspectSize() const
{
    bool okW = false;
    bool okH = false;
    const int w = ui->aspectRatioWidthLineEdit->text().toInt(&okW, 10);
    const int h = ui->aspectRatioHeightLineEdit->text().toInt(&okH, 10);
    return okW && okH ? QSize(w, h) : QSize(0, 0);
}

double CropCustomAspectRatioDialog::aspectRatio() const
{
    // The validator lets decimals through, so the ratio is read from the
    // texts as numbers, not from the whole-number size.
    const double w = positiveNumber(ui->aspectRatioWidthLineEdit->text());
    const double h = positiveNumber(ui->aspectRatioHeightLineEdit->text());
    // Avoids a division by zero; unusable input counts as square.
    if (w <= 0 || h <= 0)
        return 1.0;
    return w / h;
}

bool CropCustomAspectRatioDialog::validateInputs() const
{
    QString w = ui->aspectRatioWidthLineEdit->text();
    QString h = ui->aspectRatioHeightLineEdit->text();
    // validate takes its arguments by non-const reference, hence the copies and the reset
    // position. Both texts are checked first, because aspectRatio turns unusable input into 1.0,
    // which would pass the range.
    int pos = 0;
    if (m_validator->validate(w, pos) != QValidator::Acceptable)
        return false;
    pos = 0;
    if (m_validator->validate(h, pos) != QValidator::Acceptable)
        return false;
    const double r = aspectRatio();
    // 1 by 100 gives 0.01 and passes; 1000 by 1 is refused.
    return r >= 0.01 && r <= 999.9;
}

void CropCustomAspectRatioDialog::updateOkButton()
{
    ui->okButton->setEnabled(validateInputs());
}
