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
class Ui_LooksViewWidget;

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
    // No source image: the grid's tiles show no thumbnail and no waiting
    // request is left for the grid's next showing.
    void dropThumbnails();
    // The main window's shortcut for the panel: it only brings the Looks
    // tab forward, the panel stays as it is. (In the product build the fold
    // button is hidden, so a fold from the keyboard could not be undone.)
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

    Ui_LooksViewWidget* ui;
};
