// The face list model over the engine host's test double, and the face
// and detection layers in a scene: eye clicks, edits that the engine or a
// neighbour refuses, accepted and dropped new faces, crops and markers
// that keep their size on screen.
#include "FDFacesLayer.h"
#include "SFBEyeItem.h"
#include "SFBFaceItem.h"
#include "SFBFacesLayer.h"
#include "SFBFacesModel.h"
#include "SceneTestUtils.h"

#include <gtest/gtest.h>

#include <QGraphicsRectItem>
#include <QSignalSpy>
#include <memory>

#include "FakeEngineHost.h"
#include "ImageModel.h"
#include "QVXMPlatform.h"
#include "VxmImage.h"

using scenetest::render;
using scenetest::sendMouse;

namespace {

// The box is a square of side size with its corner at (x, y), and the eyes are absolute image
// coordinates, not offsets into it: engineFace(1, 50, 50, 40, { 60, 65 }, { 80, 65 }) covers 50 to
// 90 both ways with both eyes inside.
VXM_FACE engineFace(int id, int x, int y, int size, VXM_POINT left, VXM_POINT right)
{
    // Value-initialised, so fields not set below are zero instead of indeterminate.
    VXM_FACE f {};
    f.id = id;
    f.x = x;
    f.y = y;
    f.width = size;
    f.height = size;
    f.eye1X = left.x;
    f.eye1Y = left.y;
    f.eye2X = right.x;
    f.eye2Y = right.y;
    return f;
}

// Shared setup for the tests below: a fake host with two faces, an image whose platform talks to
// that host, and a model and layer that are built when a test first asks for them.
class FaceMarkers : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_host.originalFull = FakeEngineHost::Picture::pattern(400, 300, 3);
        m_host.original = FakeEngineHost::Picture::pattern(200, 150, 3);
        // The two boxes span x 50 to 90 and 200 to 240 and leave a wide gap between them. Ids are
        // not list indices: face 3 sits at index 1.
        m_host.faceList = { engineFace(1, 50, 50, 40, { 60, 65 }, { 80, 65 }),
            engineFace(3, 200, 50, 40, { 210, 65 }, { 230, 65 }) };
        m_image = SharedVxmImage::create(QStringLiteral("/nowhere/faces.jpg"));
        m_image->setPlatform(new QVXMPlatform(&m_host, true, m_image.data()));
    }
    void TearDown() override
    {
        // The layer goes first because it was given a plain pointer to the model. The platform is
        // detached last, while the host it was built on is still alive.
        m_layer.reset();
        m_model.reset();
        m_image->setPlatform(nullptr);
    }

    // Built on the first call, so a test can still change m_host before the model exists. After
    // m_model.reset() the next call builds a fresh model from the host's current state.
    SFBFacesModel& model()
    {
        if (!m_model)
            m_model = std::make_unique<SFBFacesModel>(m_image);
        return *m_model;
    }

    // The face layer over a 400 × 300 image in a scene.
    SFBFacesLayer& layer(double zoom = 1.0)
    {
        // A second call replaces the earlier layer, so references from before it dangle. The scene
        // also counts an added item as its own, but a deleted item takes itself out of the scene,
        // so the unique_ptr may delete it as long as it does so before the scene goes.
        m_layer = std::make_unique<SFBFacesLayer>();
        m_scene.addItem(m_layer.get());
        m_layer->setTargetSize(QSizeF(400, 300));
        m_layer->setZoom(zoom);
        // Given last, so that target size and zoom are already in place when the layer receives
        // the model.
        m_layer->setSFBFacesModel(&model());
        return *m_layer;
    }

    // Members are destroyed in reverse order, so the host outlives the image and model, and the
    // scene outlives the layer in it. Keep this order when adding members.
    FakeEngineHost m_host;
    SharedVxmImage m_image;
    std::unique_ptr<SFBFacesModel> m_model;
    QGraphicsScene m_scene;
    std::unique_ptr<SFBFacesLayer> m_layer;
};

// Compares the four eye coordinates and nothing else; id and box play no part.
bool sameEyes(const VXM_FACE& a, const VXM_FACE& b)
{
    return a.eye1X == b.eye1X && a.eye1Y == b.eye1Y && a.eye2X == b.eye2X && a.eye2Y == b.eye2Y;
}

} // namespace

// As the steps show, addEye returns 0 when the press set the left eye, 1 when it set the right eye
// and 2 when the press was not used.
TEST_F(FaceMarkers, EyeClicksOfAnAddition)
{
    SFBFacesModel& m = model();
    EXPECT_EQ(m.addEye({ 300, 200 }), 2); // no addition under way

    QSignalSpy creating(&m, &SFBFacesModel::requestFaceCreationChange);
    m.startFaceCreation();
    const int id = m.currentlyAddedFaceId();
    // The temporary id is negative, which keeps it apart from the engine's ids 1 and 3.
    EXPECT_EQ(id, -11);
    ASSERT_EQ(creating.count(), 1);

    struct Step {
        const char* name;
        VXM_POINT press;
        int code;
        VXM_POINT left;
        VXM_POINT right;
    };
    // The steps share one model, so each starts from the eyes the previous one left and their
    // order matters. The first press, (70, 70), lies in face 1's box of 50 to 90 and leaves both
    // eyes at (0, 0), the value for unset.
    const Step steps[] = {
        { "inside another face's box", { 70, 70 }, 2, { 0, 0 }, { 0, 0 } },
        { "first eye", { 300, 200 }, 0, { 300, 200 }, { 0, 0 } },
        { "second eye", { 320, 200 }, 1, { 300, 200 }, { 320, 200 } },
        { "third press", { 340, 200 }, 2, { 300, 200 }, { 320, 200 } },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(m.addEye(s.press), s.code);
        const VXM_FACE f = m.face(id).face;
        EXPECT_EQ(f.eye1X, s.left.x);
        EXPECT_EQ(f.eye1Y, s.left.y);
        EXPECT_EQ(f.eye2X, s.right.x);
        EXPECT_EQ(f.eye2Y, s.right.y);
    }
    const VXM_FACE boxed = m.face(id).face;
    EXPECT_GT(boxed.width, 0); // box computed from the two eyes
    // (310, 200) is halfway between the eyes at x 300 and 320, so the box has to enclose the space
    // between them.
    EXPECT_TRUE(QRectF(boxed.x, boxed.y, boxed.width, boxed.height).contains(QPointF(310, 200)));

    // A press inside the box of the face being added is taken.
    m.moveEye(id, false, { 0, 0 });
    // Moving the right eye to (0, 0) made it unset again. The left eye is still placed, so this
    // press fills the right one and returns 1, not 0.
    EXPECT_EQ(m.addEye({ 312, 205 }), 1);
    EXPECT_EQ(m.face(id).face.eye2X, 312);
}

TEST_F(FaceMarkers, TheEyeJustPlacedFollowsThePointer)
{
    SFBFacesLayer& l = layer();
    // This is the instance that layer() created and handed to the layer, so changes made here show
    // up in the layer's items.
    model().startFaceCreation();
    const int id = model().currentlyAddedFaceId();
    ASSERT_NE(l.item(id), nullptr); // an empty item for the new face
    EXPECT_FALSE(l.item(id)->leftEye()->isVisible());

    EXPECT_TRUE(sendMouse(m_scene, QEvent::GraphicsSceneMousePress, QPointF(300, 200)));
    sendMouse(m_scene, QEvent::GraphicsSceneMouseMove, QPointF(305.5, 201.4));
    // The scene position is rounded to whole image pixels: 305.5 becomes 306 and 201.4 becomes
    // 201.
    EXPECT_EQ(model().face(id).face.eye1X, 306); // halves away from zero
    EXPECT_EQ(model().face(id).face.eye1Y, 201);
    EXPECT_TRUE(l.item(id)->leftEye()->isVisible());
    EXPECT_EQ(l.item(id)->leftEye()->pos(), QPointF(306, 201));
    sendMouse(m_scene, QEvent::GraphicsSceneMouseRelease, QPointF(305.5, 201.4));

    // With the left eye set, the second press places the right eye, and the drag then moves that
    // one from x 340 to 345.
    EXPECT_TRUE(sendMouse(m_scene, QEvent::GraphicsSceneMousePress, QPointF(340, 200)));
    sendMouse(m_scene, QEvent::GraphicsSceneMouseMove, QPointF(345, 210));
    sendMouse(m_scene, QEvent::GraphicsSceneMouseRelease, QPointF(345, 210));
    EXPECT_EQ(model().face(id).face.eye1X, 306); // the first eye stays
    EXPECT_EQ(model().face(id).face.eye2X, 345);
    // After the release the accepted copy holds the dragged position too, not the place of the
    // press.
    EXPECT_EQ(model().face(id).acceptedFace.eye2X, 345);
    EXPECT_TRUE(m_host.replacedFaces.empty()); // a new face does not reach the engine here

    // Outside an addition the layer takes no click.
    model().endFaceCreation(id, false);
    // (300, 250) is clear of both faces' boxes and eyes, so no existing marker can take the press
    // in the layer's place.
    EXPECT_FALSE(sendMouse(m_scene, QEvent::GraphicsSceneMousePress, QPointF(300, 250)));
}

// Runs one successful edit through the mouse, then two refused ones through the model, and checks
// that the face and its marker return to the last accepted state.
TEST_F(FaceMarkers, EditsThatOverlapOrThatTheEngineRefusesSnapBack)
{
    SFBFacesLayer& l = layer();
    QSignalSpy updated(&model(), &SFBFacesModel::facesUpdated);

    // Dragging face 1's left eye marker through the scene.
    EXPECT_TRUE(sendMouse(m_scene, QEvent::GraphicsSceneMousePress, QPointF(60, 65)));
    // The press on the marker opens the edit and the release closes it, just as startFaceEdit and
    // endFaceEdit do in the cases below.
    EXPECT_TRUE(model().face(1).editing);
    sendMouse(m_scene, QEvent::GraphicsSceneMouseMove, QPointF(62, 66));
    sendMouse(m_scene, QEvent::GraphicsSceneMouseRelease, QPointF(62, 66));
    // The whole drag amounts to one engine call, carrying the final position.
    ASSERT_EQ(m_host.replacedFaces.size(), 1u);
    EXPECT_EQ(m_host.replacedFaces[0].eye1X, 62);
    EXPECT_EQ(model().face(1).acceptedFace.eye1X, 62);
    EXPECT_FALSE(model().face(1).editing);
    EXPECT_EQ(updated.count(), 1);

    struct Case {
        const char* name;
        VXM_POINT right;
        int engineStatus;
        size_t engineCalls;
    };
    // engineCalls is a running total that includes the drag above. With the left eye at 62 and the
    // right at 215, the box reaches into face 3's 200 to 240 and the edit is dropped before the
    // engine is asked, so the total stays 1. The second edit does reach the engine, which makes it
    // 2, and is undone by the status -2.
    const Case cases[] = {
        { "box over face 3", { 215, 65 }, 0, 1 },
        { "engine refuses", { 84, 66 }, -2, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.replaceFaceStatus = c.engineStatus;
        // Copied before the edit starts, as the state that a refusal has to bring back.
        const VXM_FACE accepted = model().face(1).acceptedFace;
        model().startFaceEdit(1);
        model().moveEye(1, false, c.right);
        // The marker follows the move at once; whether the edit is accepted is decided in
        // endFaceEdit.
        EXPECT_EQ(l.item(1)->rightEye()->pos(), QPointF(c.right.x, c.right.y));
        model().endFaceEdit(1);
        EXPECT_EQ(m_host.replacedFaces.size(), c.engineCalls);
        EXPECT_TRUE(sameEyes(model().face(1).face, accepted));
        EXPECT_EQ(l.item(1)->rightEye()->pos(), QPointF(accepted.eye2X, accepted.eye2Y)); // jumped back
    }

    // Unknown ids change nothing.
    model().startFaceEdit(42);
    model().moveEye(42, true, { 1, 1 });
    model().endFaceEdit(42);
    // Looking up an id that is not in the list yields an empty face, so callers test isEmpty().
    EXPECT_TRUE(model().face(42).isEmpty());
}

// Ends an addition with the accept flag set in three situations. The temporary face disappears in
// each, and what differs is whether a face with an engine id takes its place.
TEST_F(FaceMarkers, AcceptedNewFacesGetAnEngineIdAndIncompleteOnesAreDropped)
{
    struct Case {
        const char* name;
        bool bothEyes;
        int engineStatus;
        bool added;
    };
    const Case cases[] = {
        { "accepted", true, 0, true },
        { "an eye unset", false, 0, false },
        { "engine refuses", true, -1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's layer is still in the scene here and outlives its model until
        // layer() replaces it. A fresh model is needed so that the face added by the first case
        // does not count in the next.
        m_model.reset();
        m_host.addedFaces.clear();
        m_host.addFacesStatus = c.engineStatus;
        SFBFacesLayer& l = layer();
        // Created anew in each pass, after the model, so the counts below cover one addition.
        QSignalSpy deleted(&model(), &SFBFacesModel::requestFaceDelete);
        QSignalSpy updated(&model(), &SFBFacesModel::facesUpdated);
        model().startFaceCreation();
        const int temporary = model().currentlyAddedFaceId();
        model().addEye({ 300, 200 });
        if (c.bothEyes)
            model().addEye({ 330, 200 });
        model().endFaceCreation(temporary, true);

        // These checks hold for success and failure alike: the addition is over, the temporary id
        // is gone from model and layer, and its removal is announced once.
        EXPECT_FALSE(model().isAddingFaces());
        EXPECT_TRUE(model().face(temporary).isEmpty());
        EXPECT_EQ(l.item(temporary), nullptr);
        ASSERT_EQ(deleted.count(), 1);
        EXPECT_EQ(deleted.at(0).at(0).toInt(), temporary);
        ASSERT_EQ(updated.count(), 1);
        // The signal carries the face list as its first argument, which lets the test compare what
        // listeners receive with what the model holds.
        const auto shown = updated.at(0).at(0).value<QList<VXM_FACE>>();
        if (c.added) {
            ASSERT_EQ(m_host.addedFaces.size(), 1u);
            const int id = m_host.addedFaces[0].id;
            // Larger than the highest id in use, 3, so the new face cannot clash with an existing
            // one.
            EXPECT_GT(id, 3);
            EXPECT_GT(m_host.addedFaces[0].width, 0);
            EXPECT_TRUE(model().face(id).inPlatform);
            EXPECT_NE(l.item(id), nullptr);
            // The two faces from SetUp plus the new one, which comes last.
            ASSERT_EQ(shown.size(), 3);
            EXPECT_EQ(shown.last().id, id);
        } else {
            EXPECT_EQ(model().faces().size(), 2);
            EXPECT_EQ(shown.size(), 2);
            EXPECT_EQ(l.itemIds().size(), 2);
        }
    }
}

// One eye inside the crop is enough to show a face. The crop ends at x 200: face 5 has eyes at 190
// and 210 and stays, while face 3 has both eyes beyond it, at 210 and 230, and goes.
TEST_F(FaceMarkers, ACropShowsFacesWithAnEyeInsideAndRebuildsTheItems)
{
    m_host.faceList.push_back(engineFace(5, 180, 120, 40, { 190, 140 }, { 210, 140 })); // across the edge
    ImageModel geometry(nullptr);
    geometry.setSize(QSize(200, 150), QSize(400, 300));
    SFBFacesLayer& l = layer();
    model().setImageModel(&geometry);
    EXPECT_EQ(l.itemIds().size(), 3);

    geometry.setCrop(QRectF(0, 0, 0.5, 1)); // the left half: (0, 0, 200, 300)
    QList<int> shown;
    for (const VXM_FACE& f : model().visibleVXMFaces())
        shown << f.id;
    // The visible faces keep the order of the full list.
    EXPECT_EQ(shown, (QList<int> { 1, 5 }));
    EXPECT_EQ(l.item(3), nullptr); // rebuilt without it
    EXPECT_NE(l.item(5), nullptr);

    QSignalSpy updated(&model(), &SFBFacesModel::facesUpdated);
    model().loadFromPlatform();
    ASSERT_EQ(updated.count(), 1);
    // A reload under a crop announces the two visible faces, not the three that the host lists.
    EXPECT_EQ(updated.at(0).at(0).value<QList<VXM_FACE>>().size(), 2);

    // An empty rectangle lifts the crop, and the item of face 3 comes back.
    geometry.setCrop(QRectF());
    EXPECT_EQ(l.itemIds().size(), 3);
}

TEST_F(FaceMarkers, ResetDropsManualEditsAndAddedFaces)
{
    SFBFacesModel& m = model();
    m.startFaceEdit(1);
    m.moveEye(1, true, { 58, 64 });
    m.endFaceEdit(1);
    m.startFaceCreation();
    m.addEye({ 300, 200 });
    m.addEye({ 330, 200 });
    m.endFaceCreation(m.currentlyAddedFaceId(), true);
    // Stops the test if the addition failed; otherwise the count of two after the reset would
    // prove nothing.
    ASSERT_EQ(m.faces().size(), 3);

    QSignalSpy relisted(&m, &SFBFacesModel::requestFacelistChange);
    m.reset();
    EXPECT_EQ(m_host.resetFacesCalls, 1);
    EXPECT_EQ(relisted.count(), 1);
    ASSERT_EQ(m.faces().size(), 2);
    // The host's list still has the left eye at 60, so the edit to 58 must be gone from both the
    // shown and the accepted copy. If the accepted copy kept it, a later refused edit would bring
    // it back.
    EXPECT_EQ(m.face(1).face.eye1X, 60);
    EXPECT_EQ(m.face(1).acceptedFace.eye1X, 60);
}

TEST_F(FaceMarkers, MarkersKeepTheirSizeOnScreenAndHideUnsetEyes)
{
    // Has to come before layer(), which creates the model from this list. Index 1 is the face with
    // id 3.
    m_host.faceList[1].eye2X = 0;
    m_host.faceList[1].eye2Y = 0;
    SFBFacesLayer& l = layer(4.0);
    EXPECT_TRUE(l.item(3)->leftEye()->isVisible());
    EXPECT_FALSE(l.item(3)->rightEye()->isVisible()); // an eye at (0, 0) is unset

    SFBEyeItem* eye = l.item(1)->leftEye();
    // Item width times scale times zoom is the size on screen. For 20 pixels the marker measures 5
    // scene units at zoom 4 and 40 at zoom 0.5.
    EXPECT_DOUBLE_EQ(eye->rect().width() * eye->scale() * 4.0, 20);
    l.setZoom(0.5);
    EXPECT_DOUBLE_EQ(eye->rect().width() * eye->scale() * 0.5, 20);
    l.setZoom(4.0);

    // The box of face 1 at zoom 4: its top edge is one pixel thick.
    const QImage out = render(m_scene, QRectF(0, 0, 400, 300), 4.0);
    const QRgb box = qRgb(63, 169, 245);
    // The box's top edge, y 50, falls on output row 200, inside the scanned rows 190 to 209.
    // Column 280 is x 70, midway between the eyes, and their 20-pixel markers around row 260 do
    // not reach these rows.
    int thickness = 0;
    for (int y = 190; y < 210; ++y)
        if (scenetest::sameRgb(out.pixel(4 * 70, y), box, 8))
            ++thickness;
    EXPECT_EQ(thickness, 1);
}

TEST_F(FaceMarkers, TheDetectionLayerDrawsBoxesByTheFlags)
{
    VXM_FACE_FD detected {};
    // Three rectangles, each as x, y, width and height: (10, 10, 100, 100), (20, 30, 10, 10) and
    // (60, 30, 10, 10).
    const int coords[12] = { 10, 10, 100, 100, 20, 30, 10, 10, 60, 30, 10, 10 };
    std::copy(coords, coords + 12, detected.coords);
    detected.flag1 = true;
    detected.flag2 = false;
    // Same coordinates with the two flags swapped, so a difference in colour can come from the
    // flags alone.
    VXM_FACE_FD rejected = detected;
    rejected.flag1 = false;
    rejected.flag2 = true;
    m_host.faceListFD = { detected, rejected };

    QVXMPlatform* platform = m_image->platform();
    FDFacesLayer layer(platform);
    const QList<QGraphicsItem*> boxes = layer.childItems();
    // Two detections with three rectangles each. They follow the list order, so the first three
    // belong to the detection with flag1 set.
    ASSERT_EQ(boxes.size(), 6);
    auto colour = [](QGraphicsItem* item) {
        auto* rect = dynamic_cast<QGraphicsRectItem*>(item);
        EXPECT_NE(rect, nullptr);
        // A cosmetic pen keeps its width on screen whatever the zoom.
        EXPECT_TRUE(rect->pen().isCosmetic());
        EXPECT_EQ(rect->brush().style(), Qt::NoBrush);
        return rect->pen().color();
    };
    const QColor expected[6] = { Qt::green, Qt::green, Qt::green, Qt::red, Qt::red, Qt::red };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(colour(boxes.at(i)), expected[i]) << i;
    EXPECT_EQ(static_cast<QGraphicsRectItem*>(boxes.at(1))->rect(), QRectF(20, 30, 10, 10));

    m_host.faceListFDStatus = -1; // no analysis
    EXPECT_TRUE(FDFacesLayer(platform).childItems().isEmpty());
    // Restored so that the missing picture is the one reason left for the next layer to be empty.
    m_host.faceListFDStatus = 0;
    m_host.originalFull = FakeEngineHost::Picture(); // no image
    EXPECT_TRUE(FDFacesLayer(platform).childItems().isEmpty());
}

TEST_F(FaceMarkers, AModelOwnedByItsDocumentLetsTheDocumentGo)
{
    // Declared before the image, so the host is still there when the image and its platform are
    // destroyed.
    FakeEngineHost host;
    auto image = SharedVxmImage::create(QStringLiteral("/nowhere/owned.jpg"));
    image->setPlatform(new QVXMPlatform(&host, true, image.data()));
    // The model is a child of the image and is also built from the shared pointer to it. Were it
    // to keep a strong reference, the two would hold each other alive.
    auto* owned = new SFBFacesModel(image, image.data());
    EXPECT_NE(owned->platform(), nullptr);
    const QWeakPointer<VxmImage> weak = image;
    // Drops the test's own strong reference. The weak pointer does not keep the image alive, so it
    // turns null if nobody else holds one.
    image.reset();
    EXPECT_TRUE(weak.isNull());
}
