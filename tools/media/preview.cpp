// Renders every scene resource under a real GL window and writes screenshots,
// so the meshes, materials, sky box, particle templates and font can be looked
// at together. Run under Xvfb on a machine without a display:
//   xvfb-run -a -s "-screen 0 1024x768x24" ./media_preview [output folder] [media folder]
#include <sys/stat.h>
#include <cmath>
#include <cstdio>
#include <string>

#include <OGRE/Ogre.h>
#include <OGRE/Overlay/OgreOverlay.h>
#include <OGRE/Overlay/OgreOverlayContainer.h>
#include <OGRE/Overlay/OgreOverlayManager.h>
#include <OGRE/Overlay/OgreOverlaySystem.h>
#include <OGRE/Overlay/OgreTextAreaOverlayElement.h>

#include "MediaCatalogue.h"
#include "MediaRoot.h"

namespace {

// Builds every preview shot on one scene manager, camera and viewport attached to the MediaRoot
// window. Each shot method calls reset first, so no shot depends on what an earlier one placed,
// then places objects, aims the camera with look and saves the picture with shoot. The MediaRoot
// must outlive this object and must already have its resources initialised, as main arranges.
class Preview {
public:
    // The overlay system is registered as a render queue listener so the overlays shown by font()
    // are drawn into the same frames as the scene. The camera is made once here and is attached to
    // a new node in every reset.
    Preview(MediaRoot& media, std::string outDir) : media_(media), outDir_(std::move(outDir)) {
        Ogre::Root* root = media_.root();
        scene_ = root->createSceneManager();
        scene_->addRenderQueueListener(media_.overlaySystem());
        camera_ = scene_->createCamera("PreviewCam");
        camera_->setNearClipDistance(0.05F);
        camera_->setAutoAspectRatio(true);
        viewport_ = media_.window()->addViewport(camera_);
        viewport_->setBackgroundColour(Ogre::ColourValue(0.1F, 0.1F, 0.12F));
    }

    // The shots run in this order, and each one starts from reset. The two lineups share objects
    // and camera and differ only in lighting.
    void run() {
        lineup(false, "lineup_day.png");
        lineup(true, "lineup_night.png");
        closeUps();
        sky();
        fire();
        font();
    }

private:
    // Rebuilds the empty scene with a sky box and one of two lightings. Because clearScene also
    // destroys lights, the fixed names "scene light" and "sun" can be reused in every shot.
    void reset(bool night) {
        // Clearing the scene destroys every node, the camera's too.
        scene_->clearScene();
        // The camera's node has to be made again after clearScene. A fixed yaw axis keeps lookAt
        // from rolling the camera.
        cameraNode_ = scene_->getRootSceneNode()->createChildSceneNode();
        cameraNode_->setFixedYawAxis(true);
        cameraNode_->attachObject(camera_);
        // The sky box is drawn first, at distance 5000, so all scene geometry covers it.
        scene_->setSkyBox(true, MediaCatalogue::skyBoxMaterial(), 5000, true);
        if (night) {
            // The demo scene's own lighting: dim ambient, one bluish point light far away.
            scene_->setFog(Ogre::FOG_EXP, Ogre::ColourValue(0.2F, 0.2F, 0.2F), 0.001F, 10, 80);
            scene_->setAmbientLight(Ogre::ColourValue(0.05F, 0.05F, 0.05F));
            Ogre::Light* light = scene_->createLight("scene light");
            light->setType(Ogre::Light::LT_POINT);
            light->setDiffuseColour(0.6F, 0.6F, 0.8F);
            light->setSpecularColour(1, 1, 1);
            // The night light stands at (-80, 30, -10), far to the left of the lineup around the
            // origin, so the objects get only a dim, side-on light.
            lightNode(light, Ogre::Vector3(-80, 30, -10));
        } else {
            scene_->setFog(Ogre::FOG_NONE);
            scene_->setAmbientLight(Ogre::ColourValue(0.45F, 0.45F, 0.5F));
            Ogre::Light* sun = scene_->createLight("sun");
            sun->setType(Ogre::Light::LT_DIRECTIONAL);
            sun->setDiffuseColour(0.85F, 0.82F, 0.75F);
            sun->setSpecularColour(0.6F, 0.6F, 0.6F);
            Ogre::SceneNode* node = scene_->getRootSceneNode()->createChildSceneNode();
            // The sun shines along (-0.5, -1, -0.7) in world space, downward and toward -z. Faces
            // turned toward a camera placed at +z are therefore lit.
            node->setDirection(Ogre::Vector3(-0.5F, -1.0F, -0.7F).normalisedCopy(),
                               Ogre::Node::TS_WORLD);
            node->attachObject(sun);
        }
    }

    // A light gets its position from a node of its own.
    void lightNode(Ogre::Light* light, const Ogre::Vector3& at) {
        Ogre::SceneNode* node = scene_->getRootSceneNode()->createChildSceneNode(at);
        node->attachObject(light);
    }

    // The entry's material replaces the mesh's own. The node is returned so callers can read the
    // entity's bounding box. No entity name is passed, so the same mesh can be placed any number
    // of times.
    Ogre::SceneNode* place(const MeshEntry& entry, const Ogre::Vector3& at,
                           const Ogre::Quaternion& turn = Ogre::Quaternion::IDENTITY) {
        Ogre::Entity* entity = scene_->createEntity(entry.mesh);
        entity->setMaterialName(entry.material);
        Ogre::SceneNode* node = scene_->getRootSceneNode()->createChildSceneNode(at, turn);
        node->attachObject(entity);
        return node;
    }

    // Sets the field of view (50° by default), moves the camera node to `from` and turns it toward
    // `at` in world coordinates.
    void look(const Ogre::Vector3& from, const Ogre::Vector3& at, float fovDegrees = 50) {
        camera_->setFOVy(Ogre::Degree(fovDegrees));
        cameraNode_->setPosition(from);
        cameraNode_->lookAt(at, Ogre::Node::TS_WORLD);
    }

    void shoot(const std::string& name) {
        // Two frames: the first one loads resources and settles the buffers.
        media_.root()->renderOneFrame();
        media_.root()->renderOneFrame();
        // The image format follows the file extension, so every name here ends in ".png".
        const std::string path = outDir_ + "/" + name;
        media_.window()->writeContentsToFile(path);
        std::printf("wrote %s\n", path.c_str());
    }

    // Linear search of the catalogue by mesh file name. An unknown name falls back to the first
    // entry instead of failing, so the catalogue must not be empty.
    const MeshEntry& entry(const std::string& mesh) {
        for (const MeshEntry& e : MediaCatalogue::meshes()) {
            if (e.mesh == mesh) {
                return e;
            }
        }
        return MediaCatalogue::meshes().front();
    }

    // Ground at the origin, the wall 6 units back with the door in front of it, and small props in
    // between. The second crate at y 1.5 sits one unit above the first, stacked on it.
    void lineupObjects() {
        place(entry("ground.mesh"), Ogre::Vector3::ZERO);
        place(entry("wall.mesh"), Ogre::Vector3(0, 1.5F, -6));
        place(entry("door.mesh"), Ogre::Vector3(2.5F, 1.2F, -5.7F));
        place(entry("bigcrate.mesh"), Ogre::Vector3(-4.5F, 1, -3));
        place(entry("crate.mesh"), Ogre::Vector3(-2.5F, 0.5F, -2.5F),
              Ogre::Quaternion(Ogre::Degree(25), Ogre::Vector3::UNIT_Y));
        place(entry("crate.mesh"), Ogre::Vector3(-2.7F, 1.5F, -2.6F));
        place(entry("post.mesh"), Ogre::Vector3(4.5F, 1.5F, -3.5F));
        place(entry("plank.mesh"), Ogre::Vector3(-0.5F, 0.1F, -0.5F),
              Ogre::Quaternion(Ogre::Degree(-15), Ogre::Vector3::UNIT_Y));
        // Logs, barrels and links are modelled along z; stand the barrel up.
        place(entry("log.mesh"), Ogre::Vector3(1.5F, 0.3F, -1.5F),
              Ogre::Quaternion(Ogre::Degree(70), Ogre::Vector3::UNIT_Y));
        // Rotating -90° about x turns the barrel's z axis into +y, so it stands upright. The
        // second barrel is only yawed, so it lies on its side.
        place(entry("barrel.mesh"), Ogre::Vector3(0.2F, 0.6F, -3.2F),
              Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
        place(entry("barrel.mesh"), Ogre::Vector3(-1.0F, 0.5F, -3.8F),
              Ogre::Quaternion(Ogre::Degree(30), Ogre::Vector3::UNIT_Y));
        place(entry("ball.mesh"), Ogre::Vector3(1.2F, 0.5F, 0.2F));
        place(entry("wheel.mesh"), Ogre::Vector3(3.0F, 0.4F, -0.8F),
              Ogre::Quaternion(Ogre::Degree(20), Ogre::Vector3::UNIT_Y));
        place(entry("slab.mesh"), Ogre::Vector3(3.2F, 0.15F, 1.2F));
        // Three chain links along z at 0.5, 1.35 and 2.2. The middle one (i = 1) is rolled 90°
        // about z, so alternate links stand crosswise.
        for (int i = 0; i < 3; ++i) {
            Ogre::Quaternion turn(Ogre::Degree(i % 2 != 0 ? 90.0F : 0.0F), Ogre::Vector3::UNIT_Z);
            place(entry("link.mesh"), Ogre::Vector3(3.2F, 0.45F, 0.5F + 0.85F * i), turn);
        }
    }

    void lineup(bool night, const std::string& name) {
        reset(night);
        lineupObjects();
        // The camera stands at (0.5, 3.2, 7.5), in front of and above the lineup, and looks at (0,
        // 0.6, -2) near its middle.
        look(Ogre::Vector3(0.5F, 3.2F, 7.5F), Ogre::Vector3(0, 0.6F, -2.0F));
        shoot(name);
    }

    // One picture per catalogue mesh, alone at the origin under day light, taken from a distance
    // scaled by its size.
    void closeUps() {
        for (const MeshEntry& e : MediaCatalogue::meshes()) {
            reset(false);
            Ogre::SceneNode* node = place(e, Ogre::Vector3::ZERO);
            // The bounding box is in the mesh's own space. That equals world space here because
            // the node is at the origin and unrotated.
            const Ogre::AxisAlignedBox box = node->getAttachedObject(0)->getBoundingBox();
            // The radius is the half-diagonal of the box. For a 1×1×1 box it is about 0.87, so the
            // camera below stands about 2.25 units away.
            const float radius = box.getHalfSize().length();
            // The ground's box is wide and flat, so it is seen from eye height looking across it
            // rather than from outside.
            if (e.mesh == "ground.mesh") {
                look(Ogre::Vector3(0, 1.6F, 0), Ogre::Vector3(0, 0, -8), 60);
            } else {
                const Ogre::Vector3 dir = Ogre::Vector3(0.8F, 0.55F, 1.0F).normalisedCopy();
                look(dir * radius * 2.6F, Ogre::Vector3::ZERO, 45);
            }
            // The file name is the text before the first dot: "bigcrate.mesh" gives
            // "mesh_bigcrate.png". A name without a dot is used whole, because substr to npos
            // takes the rest.
            std::string base = e.mesh.substr(0, e.mesh.find('.'));
            shoot("mesh_" + base + ".png");
        }
    }

    void sky() {
        // The sky is shot under night lighting, from the origin, with a 75° view in four
        // directions.
        reset(true);
        struct View {
            const char* name;
            Ogre::Vector3 dir;
        };
        const View views[] = {
            {"sky_front.png", Ogre::Vector3(0, 0.1F, -1)},
            {"sky_corner.png", Ogre::Vector3(1, 0.2F, -1)},
            {"sky_up.png", Ogre::Vector3(0.3F, 1.0F, -0.35F)},
            {"sky_back_left.png", Ogre::Vector3(-1, 0.45F, 1)},
        };
        for (const View& v : views) {
            look(Ogre::Vector3::ZERO, v.dir, 75);
            shoot(v.name);
        }
    }

    // One node carries one particle system per catalogue template. Their names get the index
    // appended, so two fires can exist at once.
    void burn(const Ogre::Vector3& at, int index) {
        Ogre::SceneNode* node = scene_->getRootSceneNode()->createChildSceneNode(at);
        for (const std::string& templ : MediaCatalogue::particleTemplates()) {
            Ogre::ParticleSystem* system =
                scene_->createParticleSystem(templ + std::to_string(index), templ);
            node->attachObject(system);
            // The systems are advanced 4 seconds in 0.02 s steps, so the shot shows a burning fire
            // rather than emitters that have only just started.
            system->fastForward(4.0F, 0.02F);
        }
        Ogre::Light* light = scene_->createLight("fire light " + std::to_string(index));
        light->setType(Ogre::Light::LT_POINT);
        light->setDiffuseColour(Ogre::ColourValue(1.0F, 0.5F, 0.0F));
        light->setSpecularColour(Ogre::ColourValue(1.0F, 0.5F, 0.0F));
        // Range 300, constant 0, linear 1, quadratic 0: the light falls off as 1/distance, half
        // strength at 2 units.
        light->setAttenuation(300, 0, 1, 0);
        lightNode(light, at + Ogre::Vector3(0, 1, 0));
    }

    // A crate and a crosswise log on the ground, each with a fire, shot from afar and close to the
    // crate's fire.
    void fire() {
        reset(true);
        place(entry("ground.mesh"), Ogre::Vector3::ZERO);
        place(entry("crate.mesh"), Ogre::Vector3(-1.2F, 0.5F, 0));
        Ogre::Quaternion across(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
        place(entry("log.mesh"), Ogre::Vector3(1.4F, 0.3F, 0), across);
        // The demo places a fire at (-0.1, 0, -1) in the burning solid's frame.
        burn(Ogre::Vector3(-1.2F, 0.5F, 0), 1);
        // Turning (-0.1, 0, -1) by 90° about y gives (-1, 0, 0.1), so the log's fire sits at (0.4,
        // 0.3, 0.1).
        burn(Ogre::Vector3(1.4F, 0.3F, 0) + across * Ogre::Vector3(-0.1F, 0, -1), 2);
        look(Ogre::Vector3(0, 1.6F, 4.5F), Ogre::Vector3(0, 1.2F, 0), 55);
        shoot("fire.png");
        look(Ogre::Vector3(-1.2F, 1.2F, 2.2F), Ogre::Vector3(-1.2F, 1.3F, 0), 55);
        shoot("fire_close.png");
    }

    // Draws font samples as a pixel-sized overlay over a night scene. The first three lines cover
    // printable ASCII from space to tilde; the last two are shaped like the debug readouts.
    void font() {
        reset(true);
        place(entry("ground.mesh"), Ogre::Vector3::ZERO);
        look(Ogre::Vector3(0, 1.6F, 0), Ogre::Vector3(0, 3, -8), 60);
        auto& overlays = Ogre::OverlayManager::getSingleton();
        // The overlay and element names are fixed, so font() can run only once per process.
        Ogre::Overlay* overlay = overlays.create("Preview/FontSample");
        auto* panel = static_cast<Ogre::OverlayContainer*>(
            overlays.createOverlayElement("Panel", "Preview/FontPanel"));
        panel->setMetricsMode(Ogre::GMM_PIXELS);
        panel->setPosition(20, 20);
        panel->setDimensions(980, 400);
        const char* lines[] = {
            " !\"#$%&'()*+,-./0123456789:;<=>?",
            "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_",
            "`abcdefghijklmnopqrstuvwxyz{|}~",
            "Average FPS: 59.8312   Triangle Count: 10824",
            "P: Vector3(5, 1.2, 15) O: Quaternion(1, 0, 0, 0)",
        };
        // Each line starts at the previous top plus its height plus 8, which gives tops 0, 32, 64,
        // 96 and 120.
        const float heights[] = {24, 24, 24, 16, 16};
        float top = 0;
        for (int i = 0; i < 5; ++i) {
            auto* text = static_cast<Ogre::TextAreaOverlayElement*>(
                overlays.createOverlayElement("TextArea", "Preview/FontLine" + std::to_string(i)));
            text->setMetricsMode(Ogre::GMM_PIXELS);
            text->setPosition(0, top);
            text->setDimensions(960, heights[i]);
            text->setFontName(MediaCatalogue::fontName());
            text->setCharHeight(heights[i]);
            // The three character-set lines are white and the two readout lines pale yellow.
            text->setColour(i < 3 ? Ogre::ColourValue::White : Ogre::ColourValue(1, 1, 0.7F));
            text->setCaption(lines[i]);
            panel->addChild(text);
            top += heights[i] + 8;
        }
        overlay->add2D(panel);
        overlay->show();
        // The core debug overlay is shown when the media defines it, so its use of the font
        // appears in the same picture.
        Ogre::Overlay* debug = overlays.getByName("Core/DebugOverlay");
        if (debug != nullptr) {
            debug->show();
        }
        shoot("font.png");
        // Overlays are not scene objects, so clearScene would leave them. They are hidden
        // explicitly here.
        overlay->hide();
        if (debug != nullptr) {
            debug->hide();
        }
    }

    MediaRoot& media_;
    std::string outDir_;
    Ogre::SceneManager* scene_ = nullptr;
    Ogre::Camera* camera_ = nullptr;
    Ogre::SceneNode* cameraNode_ = nullptr;
    Ogre::Viewport* viewport_ = nullptr;
};

}  // namespace

// Exit status: 0 when everything rendered cleanly, 1 when setup failed or the engine threw, 2 when
// rendering finished but the engine reported broken or missing resources.
int main(int argc, char** argv) {
    const std::string outDir = argc > 1 ? argv[1] : "media_preview";
    const std::string mediaDir = argc > 2 ? argv[2] : VOSTREL_MEDIA_DIR;
    // The result is ignored, so an existing folder is simply reused.
    mkdir(outDir.c_str(), 0755);
    MediaRoot media(mediaDir, outDir + "/preview.log", 1024, 768);
    if (!media.initialiseResources()) {
        std::printf("media_preview: %s\n", media.error().c_str());
        return 1;
    }
    try {
        // Preview is built inside the try because its constructor already calls into the engine.
        Preview(media, outDir).run();
    } catch (const Ogre::Exception& e) {
        std::printf("media_preview: %s\n", e.getFullDescription().c_str());
        return 1;
    }
    // MediaRoot's log listener collects problems across every shot, so they are printed once at
    // the end.
    for (const std::string& problem : media.problems()) {
        std::printf("engine reported: %s\n", problem.c_str());
    }
    return media.problems().empty() ? 0 : 2;
}
