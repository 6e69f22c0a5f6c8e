#pragma once
// The background-balancing panel of a job: it does not edit the current
// image's correction itself but emits jobPostprocessingAction, upon which
// the main window fills a stack from the panel and balances all images or
// the current one. The synchronisation state:
//   0 not synchronised yet, 1 synchronised (APPLY ALL),
//   2 switched off with the enable switch after a synchronisation,
//  -1 switched off with DISABLE ALL.
// GUI thread; the window's connection is direct.

#include <QMetaType>

#include "GenericToolWidget.h"
#include "VXMParamsFill.h"

class QAction;
class QSlider;
class Ui_JobPostprocessingWidget;

enum JobPostrpocessAction {
    SYNC_ALL_TO_CURRENT = 0,
    SYNC_ALL_TO_AVERAGE = 2,
    DISABLE_ALL = 3,
    APPLY_TO_CURRENT = 4,
    REMOVE_FROM_CURRENT = 5,
};
Q_DECLARE_METATYPE(JobPostrpocessAction)

class JobPostprocessingWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit JobPostprocessingWidget(QWidget* parent = nullptr);
    ~JobPostprocessingWidget() override;

    // Layer 0 becomes the engine defaults with the four background values
    // and the balancing flag of the panel.
    void fillParams(QVXMParams* params) override;
    // Without a stack the controls are disabled.
    void readParams(const QVXMParams* params) override;
    void postApply(QVXMParams* params, VXMDetector* detector) override;

    void enableControls(bool on);
    void toDefaultBGMParamsForMethod(QVXMParams* params, int method);
    int syncState() const { return m_syncState; }

signals:
    void jobPostprocessingAction(JobPostrpocessAction action);

public slots:
    void on_btnToDefaultParametersClicked();

private slots:
    void on_SyncAllBGButton_clicked();
    void on_UnSyncAllBGButton_clicked();
    void on_jobPostprocessingRadioButton_toggled(bool checked);
    void on_BGSlider_valueChanged(int value);
    void on_FGSlider_valueChanged(int value);
    void on_BGEnablecheckBox_clicked(bool checked);

private:
    void showDisabled();

    Ui_JobPostprocessingWidget* m_ui;
    int m_syncState;
    QAction* m_showAction;
    QAction* m_haloAction;
};
