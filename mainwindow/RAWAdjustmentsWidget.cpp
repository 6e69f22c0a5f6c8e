/*
 * Connects the panel's form to the image's RAW record and to the stored opening rule. Loading goes
 * through setRawProperties, which decides whether the RAW switch may be turned off, and
 * readParamsRaw; both block the panel's own signals, so a refresh does not look like an edit. A
 * user's toggle ends in changed(), after which fillParamsRaw can collect the two flags. The
 * opening rule takes no part in this and goes directly to the settings.
 */
#include "RAWAdjustmentsWidget.h"

#include <QAction>
#include <QActionGroup>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QSignalBlocker>
#include <QWidgetAction>

#include "Environment.h"
#include "VXMRecords.h"
#include "WheelEventFilter.h"
#include "ui_RAWAdjustmentsWidget.h"

namespace {

const char kShowKey[] = "ShowRawTool";
const char kOpenRuleKey[] = "AlwaysOpenRawEditor";
const char kInfoIcon[] = ":/Style/Images/info.svg";
const int kPanelWidth = 305;
// The rule used when none is stored; it must stay the index of m_askAction in the rules list.
const int kAsk = 2;

} // namespace

RAWAdjustmentsWidget::RAWAdjustmentsWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui_RAWAdjustmentsWidget)
    , m_rawFileActions(new QActionGroup(this))
    , m_openInRawEditorAction(new QAction(this))
    , m_openWithDefaultsAction(new QAction(this))
    , m_askAction(new QAction(this))
    , m_rawMenu(new QMenu)
    , m_showAction(new QAction(this))
{
    // requestEditor may cross a queued connection.
    qRegisterMetaType<RAWAdjustmentsWidget::EditorMode>();
    Ui_RAWAdjustmentsWidget* ui = m_ui;
    ui->setupUi(this);
    setFixedWidth(kPanelWidth);
    auto* wheelFilter = new WheelEventFilter(this);
    const QList<QWidget*> descendants = findChildren<QWidget*>();
    for (QWidget* w : descendants)
        w->installEventFilter(wheelFilter);

    setGroupEnabler(ui->RawRadioButton);
    addEnablerGroup({ ui->RawLensCheckBox });
    addEnablerGroup({ ui->reprocessButton });
    addEnablerGroup({ ui->reprocessAllButton });

    connect(ui->showButton, &QAbstractButton::toggled, ui->groupBox, &QWidget::setVisible);
    connect(ui->pushButton, &QAbstractButton::clicked, ui->showButton, &QAbstractButton::click);
    m_showAction->setShortcut(QKeySequence(Qt::Key_R));
    m_showAction->setShortcutContext(Qt::WindowShortcut);
    setupShowButton(QLatin1String(kShowKey), m_showAction, ui->showButton, true);
    // toggled comes only on a change, so the starting visibility is set by hand.
    ui->groupBox->setVisible(ui->showButton->isChecked());

    QSizePolicy keepPlace = ui->RawNotSupportedLabel->sizePolicy();
    // The label keeps its space while hidden, so the layout does not jump between supported and
    // unsupported images.
    keepPlace.setRetainSizeWhenHidden(true);
    ui->RawNotSupportedLabel->setSizePolicy(keepPlace);
    // Starts in the look of an unsupported image, matching the initial m_isRawSupported, until
    // setRawProperties is called.
    ui->RawNotSupportedLabel->show();
    for (QWidget* w : std::initializer_list<QWidget*>{ ui->RawCameraLabel, ui->RawLensLabel, ui->RawLensCheckBox,
                                                       ui->reprocessButton, ui->reprocessAllButton })
        w->hide();

    connect(ui->RawRadioButton, &QAbstractButton::toggled, this, &RAWAdjustmentsWidget::onGroupSwitch);
    connect(ui->helpButton, &QAbstractButton::clicked, this, &RAWAdjustmentsWidget::helpButtonClicked);
    ui->helpButton->hide();
    connect(ui->RawLensCheckBox, &QAbstractButton::toggled, this, [this] { emit changed(); });
    connect(ui->reprocessButton, &QAbstractButton::clicked, this, [this] { emit requestEditor(CURRENT_IMAGE); });
    connect(ui->reprocessAllButton, &QAbstractButton::clicked, this, [this] { emit requestEditor(ALL_RAW_IMAGES); });

    m_openInRawEditorAction->setText(tr("Open in Raw Editor"));
    m_openWithDefaultsAction->setText(Environment::isLumvane() ? tr("Open in Lumvane Photo") : tr("Open in Vexmoor"));
    m_askAction->setText(tr("Ask when I open Raw files"));
    const QList<QAction*> rules = { m_openInRawEditorAction, m_openWithDefaultsAction, m_askAction };
    m_rawMenu->setObjectName(QStringLiteral("rawMenu"));
    m_rawMenu->addAction(createTextSeparator(tr("Action to take when loading Raw files:")));
    // The number is an index into rules: 1 checks m_openWithDefaultsAction. A stored number
    // outside 0 to 2 leaves all three unchecked.
    const int stored = QSettings().value(QLatin1String(kOpenRuleKey), kAsk).toInt();
    for (int value = 0; value < rules.size(); ++value) {
        QAction* action = rules[value];
        action->setCheckable(true);
        m_rawFileActions->addAction(action);
        // triggered comes from the user's choice and not from setChecked, so checking the stored
        // rule below writes nothing back.
        connect(action, &QAction::triggered, this, [action, value] {
            action->setChecked(true);
            QSettings().setValue(QLatin1String(kOpenRuleKey), value);
        });
        m_rawMenu->addAction(action);
        action->setChecked(value == stored);
    }
    ui->rawMenuButton->setMenu(m_rawMenu);
}

RAWAdjustmentsWidget::~RAWAdjustmentsWidget()
{
    // The menu has no parent, and the button showing it does not take ownership.
    delete m_rawMenu;
    delete m_ui;
}

QAction* RAWAdjustmentsWidget::createTextSeparator(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(
        QStringLiteral("color:rgba(155,155,155,255); font-size: 13px; font-family: 'Open Sans';padding: 0 6px 3px 6px"));
    auto* action = new QWidgetAction(this);
    // The action takes ownership of the label and itself belongs to the panel.
    action->setDefaultWidget(label);
    return action;
}

void RAWAdjustmentsWidget::fillParamsRaw(QSharedPointer<VXMRAWParams> params)
{
    if (!params)
        return;
    params->bUseRawParams = m_ui->RawRadioButton->isChecked();
    params->bLensCorrection = m_ui->RawLensCheckBox->isChecked();
}

void RAWAdjustmentsWidget::readParamsRaw(QSharedPointer<VXMRAWParams> params)
{
    // Blocks the panel's signals, not those of its switches, so onGroupSwitch still runs. On a
    // supported image a record with bUseRawParams false therefore ends with the switch on,
    // silently.
    const QSignalBlocker blockSelf(this);
    if (!params)
        return;
    m_ui->RawRadioButton->setChecked(params->bUseRawParams);
    m_ui->RawLensCheckBox->setChecked(params->bLensCorrection);
}

void RAWAdjustmentsWidget::postApplyRaw(QSharedPointer<VXMRAWParams> params)
{
    Q_UNUSED(params);
}

void RAWAdjustmentsWidget::setRawProperties(bool supported, QString camera, QString lens)
{
    const QSignalBlocker blockSelf(this);
    Ui_RAWAdjustmentsWidget* ui = m_ui;
    // Must be stored before the switch is set below. The toggle runs onGroupSwitch, which reads
    // this flag; with the old value true, turning the switch off for an unsupported image would
    // turn it straight on again.
    m_isRawSupported = supported;
    const QList<QWidget*> rawOnly = { ui->RawCameraLabel, ui->RawLensLabel, ui->reprocessButton,
                                      ui->reprocessAllButton, ui->RawLensCheckBox };
    ui->RawRadioButton->setChecked(supported);
    ui->RawNotSupportedLabel->setVisible(!supported);
    for (QWidget* w : rawOnly)
        w->setVisible(supported);
    if (supported) {
        ui->RawCameraLabel->setText(camera);
        ui->RawLensLabel->setText(lens);
    }
    m_acceptClicksOnDisabled = supported;
    ui->groupBox->setEnabled(supported && ui->RawRadioButton->isChecked());
}

// Turning the switch off on a supported image sets it on again, which re-enters this method
// through toggled. That inner call emits changed(), and the return keeps the outer one from
// emitting it twice.
void RAWAdjustmentsWidget::onGroupSwitch()
{
    if (m_isRawSupported) {
        m_ui->groupBox->setEnabled(true);
        // A supported RAW image is always developed with its RAW settings;
        // checking the switch again comes back here and reports the change.
        if (!m_ui->RawRadioButton->isChecked()) {
            m_ui->RawRadioButton->setChecked(true);
            return;
        }
    }
    emit changed();
}

// Connected by Qt through its name, so the slot and the button have to be renamed together.
void RAWAdjustmentsWidget::on_RawRadioButton_toggled(bool checked)
{
    Q_UNUSED(checked);
    m_ui->helpButton->setIcon(QIcon(QLatin1String(kInfoIcon)));
}

void RAWAdjustmentsWidget::helpButtonClicked()
{
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("raw")));
}
