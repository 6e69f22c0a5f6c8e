#pragma once
// The bar that shows which open file is current and moves between them: a
// combo box of the open files' names, previous and next buttons and a
// counter ("%1 of %2"). It keeps its own copy of the open paths and knows
// nothing of documents or pages; the main window wires it to the
// open-file list. GUI thread.

#include <QStringList>
#include <QWidget>

class Ui_OpenFileBrowserWidget;

class OpenFileBrowserWidget : public QWidget {
    Q_OBJECT
public:
    explicit OpenFileBrowserWidget(QWidget* parent = nullptr);
    ~OpenFileBrowserWidget() override;

    QStringList openFiles() const { return m_openFiles; }

public slots:
    // Replaces the shown paths, or appends to them; relays nothing while
    // the combo box is rebuilt.
    void setOpenFiles(QStringList openFiles, bool bAppend);
    // Out-of-range indexes change nothing.
    void setCurrentFileIndex(int index);

signals:
    // The user picked an entry.
    void filenameComboBoxChanged(int index);
    // The combo box's current entry changed, by the user or the program.
    void requestSetCurrentFileIndex(int index);
    void requestNextPage();
    void requestPreviousPage();

private:
    void appendEntry(const QString& path);
    void showCounter(int position);

    Ui_OpenFileBrowserWidget* m_ui;
    QStringList m_openFiles;
};
