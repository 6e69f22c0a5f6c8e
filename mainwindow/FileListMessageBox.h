#pragma once
// A message box whose informative text is a list, one entry a line (files
// and why they were not saved): the list is shown, as plain text, in a
// read-only field that scrolls, sized to its lines but within a share of
// the available area of the screen the box opens on, so that the box and
// its buttons stay on that screen however long the list is. text() and
// informativeText() are those of QMessageBox; set them before showing.

#include <QMessageBox>

class QPlainTextEdit;

class FileListMessageBox : public QMessageBox {
    Q_OBJECT
public:
    FileListMessageBox(Icon icon, const QString& title, const QString& text, const QString& list,
        StandardButtons buttons = NoButton, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The field takes the place where the box lays out its informative
    // label; without that label (another layout) the label shows the list.
    void placeList();

    QPlainTextEdit* m_list;
};
