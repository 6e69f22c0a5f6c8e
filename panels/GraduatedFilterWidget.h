#pragma once
// The graduated-filter panel (Finishing tab, second; layers 1 and 2): so
// far only what the editing window calls, with empty bodies. GUI thread.

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

#include <QList>

class GlobalOperationsManager;
class ImageArea;
class LookGroup;
class QToolButton;

class GraduatedFilterWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit GraduatedFilterWidget(QWidget* parent = nullptr);
    ~GraduatedFilterWidget() override;

    void fillParams(QVXMParams* params) override;
    void readParams(const QVXMParams* params) override;

    void setGlobalOpsManager(GlobalOperationsManager* manager);
    void activeImageAreaChanged(int idxOnPage, ImageArea* area);
    void setBuiltinLooksSky(QList<LookGroup*> groups);
    void setBuiltinLooksFoliage(QList<LookGroup*> green, QList<LookGroup*> brown);
    // Expands a collapsed panel and collapses an expanded one; the header
    // button follows and the state is stored under "ShowGraduatedFilterTool".
    void pressOnKeyboard();

signals:
    void changed(bool moving);

private:
    QToolButton* m_showButton;
};
