#pragma once
// The Looks panel: one output look of the catalogue's look groups, shown
// as a list or as thumbnails of the current image, applied at a strength
// (and, in the product build, with its own saturation and contrast), plus
// the user's favourite looks in a group at the top. Both views show one
// LooksModel whose current look is the panel's choice. GUI thread.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>

#include "VXMParamsFill.h"

class DeselectableTreeView;
class Look;
class LookGroup;
class LooksFavoritesManager;
class LooksModel;
class LooksThumbnailCategoryView;
class QFrame;
class QItemSelection;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVXMPlatform;
class SliderWrapper;
class SpinBoxWrapper;
class StrengthWidget;

class LooksViewWidget : public QWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit LooksViewWidget(QWidget* parent = nullptr);
    // Deletes the favourites group it still holds.
    ~LooksViewWidget() override;

    // Layer 0 only; a stack without layer records is left alone.
    void fillParams(QVXMParams* params) override;
    void readParams(const QVXMParams* params) override;

    // The vertical size policy from the show button's state.
    void refreshExpandedState();
    int strength() const;
    // Gives the groups to the model and the list (once), opens the group
    // sorting last and restores the stored favourites.
    void setOutputLooks(QList<LookGroup*> groups);
    // Renders the thumbnails now, or when the thumbnail view is next shown
    // (only the latest waiting request is kept).
    void startThumbnailsProcessing(const QString& filePath, QVXMPlatform* platform);
    // The main window's shortcut: folds an unfolded panel and unfolds a
    // folded one.
    void pressOnKeyboard();
    LooksModel* model() const { return m_model; }
    void buyLook();

    // Favourites.
    bool favoritesGroupExists() const;
    void createFavoritesGroup();
    void addToFavorites(Look* look);
    void removeFromFavorites(Look* look);
    // Rewrites the settings group "favorite-looks".
    void saveFavorites() const;
    // Restores the stored favourites, reading every entry before adding
    // any and writing once at the end.
    void loadFavorites();

public slots:
    // Both views' selection follows the model's current look; emits
    // changed(false).
    void changeCurrentLook();
    // Sets the strength without its signals and emits changed(moving).
    void setStrength(int value, bool moving);

signals:
    void changed(bool moving);
    void appEventGenerated(std::string category, std::string name);
    void strengthChanged(int value, bool moving);

private slots:
    void addLookToFavorites(Look* look, bool checked);
    void on_thumbnailViewButton_clicked();
    void on_listViewButton_clicked();
    void on_showButton_toggled(bool checked);
    void on_resetParamsButton_clicked();

private:
    void buildForm();
    void currentLookReaction();
    void listCurrentChanged(const QModelIndex& current);
    void listSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    // The row of a look in its own group (or of a copy in the favourites).
    QModelIndex rowOf(Look* look) const;
    void addToFavorites(Look* look, bool save);
    void removeFavoritesGroupIfEmpty();

    LooksFavoritesManager* m_favoritesManager;
    LooksModel* m_model;
    // The favourites group the panel made; it frees it.
    QPointer<LookGroup> m_favoritesGroup;

    QFrame* m_groupBox1 = nullptr;
    QToolButton* m_showButton = nullptr;
    QPushButton* m_titleButton = nullptr;
    QToolButton* m_resetParamsButton = nullptr;
    QRadioButton* m_looksRadioButton = nullptr;
    QFrame* m_looksModeFrame = nullptr;
    QPushButton* m_thumbnailViewButton = nullptr;
    QPushButton* m_listViewButton = nullptr;
    QToolButton* m_looksMenuButton = nullptr;
    QRadioButton* m_placeholderRadioButton = nullptr;
    StrengthWidget* m_lookStrength = nullptr;
    QLabel* m_saturationLabel = nullptr;
    SliderWrapper* m_saturationSlider = nullptr;
    SpinBoxWrapper* m_saturationSpinBox = nullptr;
    QLabel* m_contrastLabel = nullptr;
    SliderWrapper* m_contrastSlider = nullptr;
    SpinBoxWrapper* m_contrastSpinBox = nullptr;
    DeselectableTreeView* m_looksTextView = nullptr;
    LooksThumbnailCategoryView* m_thumbnailCategoryView = nullptr;
    QPushButton* m_buyLooksButton = nullptr;
};
