// Every engine resource the scene names (meshes, materials, sky box, particle
// templates, font) loaded and exercised in the real engine with a real window.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <OGRE/Ogre.h>
#include <OGRE/OgreEdgeListBuilder.h>
#include <OGRE/Overlay/OgreFont.h>
#include <OGRE/Overlay/OgreFontManager.h>
#include <gtest/gtest.h>

#include "MediaCatalogue.h"
#include "MediaRoot.h"

namespace {

// One engine for the whole run: creating GL windows again and again is slow
// under software rendering, and resources are read-only here.
MediaRoot* media = nullptr;
// These are the problems media reported while loading resources at start-up. They are saved before
// the list is cleared, so one test can report them while every fixture starts from an empty list.
std::vector<std::string> startupProblems;

class MediaEnvironment : public testing::Environment {
public:
    // This runs once before all tests: it builds a 320 by 240 engine window, loads every resource,
    // keeps the start-up problems and clears the list.
    void SetUp() override {
        // VOSTREL_MEDIA_DIR in the environment points the test at another copy of the media.
        const char* dir = std::getenv("VOSTREL_MEDIA_DIR");
        // When the environment variable is unset, the VOSTREL_MEDIA_DIR value given at build time
        // is used instead.
        media = new MediaRoot(dir != nullptr ? dir : VOSTREL_MEDIA_DIR, "media_resources_test.log",
                              320, 240);
        media->initialiseResources();
        startupProblems = media->problems();
        media->clearProblems();
    }
    void TearDown() override {
        // Every test runs between SetUp and this TearDown, so media stays valid for the whole run.
        delete media;
        media = nullptr;
    }
};

// Initialising a namespace-scope constant registers the environment before main runs the tests;
// gtest takes ownership of the object.
const testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new MediaEnvironment);

// Joins the problem lines into one failure message, with a newline after each line.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

class EngineFixture : public testing::Test {
protected:
    // Each test first checks that the shared engine started, then clears earlier problems, so
    // TearDown sees only what this test caused.
    void SetUp() override {
        ASSERT_NE(media, nullptr);
        ASSERT_TRUE(media->ok()) << media->error();
        media->clearProblems();
    }
    void TearDown() override {
        // Any problem the engine reported during the test fails it, even when all of the test's
        // own expectations held.
        EXPECT_TRUE(media->problems().empty()) << joined(media->problems());
        // scene() creates the scene manager only on request, so a test that never asks creates
        // none. One that was created is destroyed here, so each test gets a fresh scene.
        if (scene_ != nullptr) {
            media->root()->destroySceneManager(scene_);
        }
    }
    // The first call in a test creates the scene manager, and later calls return that same one.
    Ogre::SceneManager* scene() {
        if (scene_ == nullptr) {
            scene_ = media->root()->createSceneManager();
        }
        return scene_;
    }

private:
    Ogre::SceneManager* scene_ = nullptr;
};

// ------------------------------------------------------------------ start-up

TEST(MediaStartup, EngineStartsAndEveryScriptParsesCleanly) {
    ASSERT_NE(media, nullptr);
    ASSERT_TRUE(media->ok()) << media->error();
    EXPECT_TRUE(startupProblems.empty()) << joined(startupProblems);
}

TEST(MediaStartup, EveryCatalogueResourceIsInTheDefaultGroup) {
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const MeshEntry& entry : MediaCatalogue::meshes()) {
        EXPECT_TRUE(groups.resourceExists(Ogre::RGN_DEFAULT, entry.mesh)) << entry.mesh;
    }
    for (const std::string& name : MediaCatalogue::materials()) {
        // getByName yields an empty pointer for an unknown name, which converts to false.
        auto material = Ogre::MaterialManager::getSingleton().getByName(name, Ogre::RGN_DEFAULT);
        EXPECT_TRUE(material) << name;
    }
    for (const std::string& name : MediaCatalogue::particleTemplates()) {
        EXPECT_NE(Ogre::ParticleSystemManager::getSingleton().getTemplate(name), nullptr) << name;
    }
    EXPECT_TRUE(
        Ogre::FontManager::getSingleton().getByName(MediaCatalogue::fontName(), Ogre::RGN_DEFAULT));
}

// ------------------------------------------------------------------ meshes

struct MeshGeometry {
    std::vector<Ogre::Vector3> positions;
    std::vector<Ogre::Vector3> normals;
    std::vector<Ogre::Vector2> uvs;
    std::vector<unsigned> indices;
};

// Reads one submesh back from the shadow buffers the mesh was loaded with.
MeshGeometry readGeometry(const Ogre::SubMesh* sub) {
    MeshGeometry g;
    // A submesh either uses the mesh's shared vertex data or has its own; its index data is always
    // its own.
    const Ogre::VertexData* data =
        sub->useSharedVertices ? sub->parent->sharedVertexData : sub->vertexData;
    const Ogre::VertexDeclaration* decl = data->vertexDeclaration;
    const Ogre::VertexElement* pos = decl->findElementBySemantic(Ogre::VES_POSITION);
    const Ogre::VertexElement* nrm = decl->findElementBySemantic(Ogre::VES_NORMAL);
    const Ogre::VertexElement* tex = decl->findElementBySemantic(Ogre::VES_TEXTURE_COORDINATES);
    // A declaration lacking position, normal or texture coordinates yields empty geometry, which
    // the caller's ASSERT on positions turns into a failure.
    if (pos == nullptr || nrm == nullptr || tex == nullptr) {
        return g;
    }
    // The helper locks the buffer that holds one element and starts vertexStart vertices in. It
    // steps one vertex size at a time, and baseVertexPointerToElement finds the element inside
    // each vertex. store then receives a float pointer and the component count.
    auto readElement = [&](const Ogre::VertexElement* element, int count, auto store) {
        Ogre::HardwareVertexBufferSharedPtr buffer =
            data->vertexBufferBinding->getBuffer(element->getSource());
        // The guard unlocks when the lambda returns, before the next element locks its buffer,
        // which may be the same buffer.
        Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
        auto* base =
            static_cast<unsigned char*>(lock.pData) + data->vertexStart * buffer->getVertexSize();
        for (size_t v = 0; v < data->vertexCount; ++v) {
            float* values = nullptr;
            element->baseVertexPointerToElement(base + v * buffer->getVertexSize(), &values);
            store(values, count);
        }
    };
    readElement(pos, 3, [&](float* f, int) { g.positions.emplace_back(f[0], f[1], f[2]); });
    readElement(nrm, 3, [&](float* f, int) { g.normals.emplace_back(f[0], f[1], f[2]); });
    readElement(tex, 2, [&](float* f, int) { g.uvs.emplace_back(f[0], f[1]); });

    const Ogre::IndexData* indexData = sub->indexData;
    Ogre::HardwareIndexBufferSharedPtr ib = indexData->indexBuffer;
    Ogre::HardwareBufferLockGuard lock(ib, Ogre::HardwareBuffer::HBL_READ_ONLY);
    // indexStart offsets into the buffer. The index width is read per buffer, either 32 or 16
    // bits.
    for (size_t i = 0; i < indexData->indexCount; ++i) {
        const size_t at = indexData->indexStart + i;
        if (ib->getType() == Ogre::HardwareIndexBuffer::IT_32BIT) {
            g.indices.push_back(static_cast<const uint32_t*>(lock.pData)[at]);
        } else {
            g.indices.push_back(static_cast<const uint16_t*>(lock.pData)[at]);
        }
    }
    return g;
}

Ogre::MeshPtr loadReadable(const std::string& name) {
    // Shadow buffers keep a readable copy of the geometry; a mesh that an
    // earlier test loaded without them is read in again.
    auto& meshes = Ogre::MeshManager::getSingleton();
    Ogre::MeshPtr mesh = meshes.getByName(name, Ogre::RGN_DEFAULT);
    // A mesh already loaded without shadow buffers gets shadowed policies and is reloaded in
    // place, so the same pointer is returned.
    if (mesh && mesh->isLoaded() && !mesh->isVertexBufferShadowed()) {
        mesh->setVertexBufferPolicy(Ogre::HardwareBuffer::HBU_STATIC, true);
        mesh->setIndexBufferPolicy(Ogre::HardwareBuffer::HBU_STATIC, true);
        mesh->reload();
        return mesh;
    }
    // The two trailing true arguments ask for shadowed vertex and index buffers, which
    // readGeometry locks for reading.
    return meshes.load(name, Ogre::RGN_DEFAULT, Ogre::HardwareBuffer::HBU_STATIC,
                       Ogre::HardwareBuffer::HBU_STATIC, true, true);
}

class MeshTest : public EngineFixture, public testing::WithParamInterface<MeshEntry> {};

TEST_P(MeshTest, IsCentredAndSizedLikeItsPhysicsShape) {
    const MeshEntry& e = GetParam();
    Ogre::MeshPtr mesh = loadReadable(e.mesh);
    ASSERT_TRUE(mesh);
    const Ogre::AxisAlignedBox& box = mesh->getBounds();
    const Ogre::Vector3 size = box.getSize();
    const Ogre::Vector3 centre = box.getCenter();
    EXPECT_NEAR(size.x, e.sizeX, 1e-3) << e.mesh;
    EXPECT_NEAR(size.y, e.sizeY, 1e-3) << e.mesh;
    EXPECT_NEAR(size.z, e.sizeZ, 1e-3) << e.mesh;
    // The catalogue sizes are matched within 1e-3. A bounding-box centre at the origin means the
    // mesh is centred as its physics shape is.
    EXPECT_NEAR(centre.length(), 0.0F, 1e-3) << e.mesh;
}

TEST_P(MeshTest, CarriesItsDefaultMaterialAndThatMaterialExists) {
    const MeshEntry& e = GetParam();
    Ogre::MeshPtr mesh = loadReadable(e.mesh);
    ASSERT_GE(mesh->getNumSubMeshes(), 1U);
    for (const Ogre::SubMesh* sub : mesh->getSubMeshes()) {
        EXPECT_EQ(sub->getMaterialName(), e.material) << e.mesh;
    }
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().getByName(e.material, Ogre::RGN_DEFAULT));
}

// Unit normals that point away from the centre (every mesh is convex) and
// triangles wound counter-clockwise as seen from outside, so no face is
// culled or lit from the wrong side.
TEST_P(MeshTest, HasOutwardUnitNormalsUvsAndFrontFacingTriangles) {
    const MeshEntry& e = GetParam();
    Ogre::MeshPtr mesh = loadReadable(e.mesh);
    for (const Ogre::SubMesh* sub : mesh->getSubMeshes()) {
        MeshGeometry g = readGeometry(sub);
        ASSERT_FALSE(g.positions.empty()) << e.mesh << ": no positions, normals or uvs";
        ASSERT_EQ(g.indices.size() % 3, 0U);
        int badNormals = 0;
        for (size_t v = 0; v < g.positions.size(); ++v) {
            // A normal passes if its length is within 1e-3 of 1 and its dot product with the
            // vertex position is above -1e-4. A normal perpendicular to the position therefore
            // still counts as outward.
            const bool unit = std::fabs(g.normals[v].length() - 1.0F) < 1e-3F;
            const bool outward = g.normals[v].dotProduct(g.positions[v]) > -1e-4F;
            const bool finiteUv = std::isfinite(g.uvs[v].x) && std::isfinite(g.uvs[v].y);
            badNormals += (unit && outward && finiteUv) ? 0 : 1;
        }
        EXPECT_EQ(badNormals, 0) << e.mesh;
        int backwards = 0;
        // Every three indices form a triangle. (b - a) x (c - a) points to the side from which a,
        // b, c run counter-clockwise.
        for (size_t i = 0; i < g.indices.size(); i += 3) {
            const unsigned a = g.indices[i];
            const unsigned b = g.indices[i + 1];
            const unsigned c = g.indices[i + 2];
            ASSERT_LT(std::max({a, b, c}), g.positions.size());
            const Ogre::Vector3 face =
                (g.positions[b] - g.positions[a]).crossProduct(g.positions[c] - g.positions[a]);
            const Ogre::Vector3 smooth = g.normals[a] + g.normals[b] + g.normals[c];
            // Near-degenerate triangles, with a squared cross length of at most 1e-12, are
            // skipped. Any other face whose normal does not agree with the sum of its vertex
            // normals counts as backwards.
            if (face.squaredLength() > 1e-12F && face.dotProduct(smooth) <= 0.0F) {
                ++backwards;
            }
        }
        EXPECT_EQ(backwards, 0) << e.mesh;
    }
}

// The stencil-shadowed program variant extrudes silhouettes from edge lists;
// a solid object whose edge list is open would leak shadow volumes.
TEST_P(MeshTest, SolidObjectsHaveClosedEdgeLists) {
    const MeshEntry& e = GetParam();
    if (e.mesh == "ground.mesh") {
        GTEST_SKIP() << "the ground is an open plane";
    }
    Ogre::MeshPtr mesh = loadReadable(e.mesh);
    // The edge list is built explicitly before it is read.
    mesh->buildEdgeList();
    const Ogre::EdgeData* edges = mesh->getEdgeList();
    ASSERT_NE(edges, nullptr);
    EXPECT_TRUE(edges->isClosed) << e.mesh;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, MeshTest, testing::ValuesIn(MediaCatalogue::meshes()),
                         [](const testing::TestParamInfo<MeshEntry>& info) {
                             // The test name is the mesh file name up to its first dot; for
                             // example "ground.mesh" gives "ground".
                             return info.param.mesh.substr(0, info.param.mesh.find('.'));
                         });

// ------------------------------------------------------------------ materials

// The files behind one texture name: a cube map is read from six files, one per face.
std::vector<std::string> textureFiles(const Ogre::TextureUnitState* unit, const std::string& name) {
    // Any texture other than a cube map is a single file with the name itself.
    if (unit->getTextureType() != Ogre::TEX_TYPE_CUBE_MAP) {
        return {name};
    }
    const size_t dot = name.rfind('.');
    std::vector<std::string> files;
    // The face suffix goes before the last dot, so a name "a.png" yields "a_fr.png" through
    // "a_dn.png", in the order fr, bk, lf, rt, up, dn.
    for (const char* suffix : {"_fr", "_bk", "_lf", "_rt", "_up", "_dn"}) {
        files.push_back(name.substr(0, dot) + suffix + name.substr(dot));
    }
    return files;
}

class MaterialTest : public EngineFixture, public testing::WithParamInterface<std::string> {};

// Fixed-function only, every texture present and non-empty: a missing texture
// would otherwise render as a blank layer without stopping the program.
// Loads a material and checks that every texture it names is there and not
// empty; with `ownTextures` every pass must also carry at least one texture.
void checkMaterial(const std::string& materialName, bool ownTextures) {
    SCOPED_TRACE(materialName);
    Ogre::MaterialPtr material =
        Ogre::MaterialManager::getSingleton().getByName(materialName, Ogre::RGN_DEFAULT);
    ASSERT_TRUE(material);
    // Loading the material before asking for its best technique lets the engine pick among the
    // techniques it supports.
    material->load();
    ASSERT_NE(material->getBestTechnique(), nullptr) << "no usable technique";
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const Ogre::Pass* pass : material->getBestTechnique()->getPasses()) {
        // Passes must be fixed-function: no vertex or fragment program.
        EXPECT_FALSE(pass->hasVertexProgram());
        EXPECT_FALSE(pass->hasFragmentProgram());
        if (ownTextures) {
            ASSERT_GE(pass->getNumTextureUnitStates(), 1U);
        }
        for (const Ogre::TextureUnitState* unit : pass->getTextureUnitStates()) {
            ASSERT_GE(unit->getNumFrames(), 1U);
            for (unsigned f = 0; f < unit->getNumFrames(); ++f) {
                const std::string& name = unit->getFrameTextureName(f);
                // Only in the sweep over all materials may a frame have no texture name. A
                // catalogue material must name a texture in every frame.
                if (name.empty() && !ownTextures) {
                    continue;  // a colour-only stage (the overlay panel uses one)
                }
                for (const std::string& file : textureFiles(unit, name)) {
                    EXPECT_TRUE(groups.resourceExists(Ogre::RGN_DEFAULT, file)) << file;
                }
                // The texture object itself must exist and have a non-zero size, beyond its files
                // being present in the group.
                Ogre::TexturePtr texture = unit->_getTexturePtr(f);
                ASSERT_TRUE(texture) << name;
                EXPECT_GT(texture->getWidth(), 0U) << name;
                EXPECT_GT(texture->getHeight(), 0U) << name;
            }
        }
    }
}

TEST_P(MaterialTest, LoadsWithFixedFunctionPassesAndRealTextures) {
    checkMaterial(GetParam(), true);
}

// Beyond the names the scene relies on: whatever the media folders define
// (other materials, meshes, particle templates, fonts) must load as well.
TEST_F(EngineFixture, EveryResourceTheMediaFoldersDefineLoads) {
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const auto& entry : Ogre::MaterialManager::getSingleton().getResourceIterator()) {
        // Only materials in the default group are checked; those in other groups are skipped.
        if (entry.second->getGroup() == Ogre::RGN_DEFAULT) {
            checkMaterial(entry.second->getName(), false);
        }
    }
    Ogre::StringVectorPtr meshes = groups.findResourceNames(Ogre::RGN_DEFAULT, "*.mesh");
    // The folders may define more meshes than the catalogue lists, but not fewer.
    EXPECT_GE(meshes->size(), MediaCatalogue::meshes().size());
    for (const std::string& name : *meshes) {
        EXPECT_TRUE(Ogre::MeshManager::getSingleton().load(name, Ogre::RGN_DEFAULT)) << name;
    }
    Ogre::SceneNode* node = scene()->getRootSceneNode()->createChildSceneNode();
    int count = 0;
    for (const auto& templ : Ogre::ParticleSystemManager::getSingleton().getTemplateIterator()) {
        Ogre::ParticleSystem* system =
            scene()->createParticleSystem("sweep" + std::to_string(count++), templ.first);
        node->attachObject(system);
        system->fastForward(1.0F, 0.05F);
        EXPECT_GT(system->getNumParticles(), 0U) << templ.first;
    }
    for (const auto& entry : Ogre::FontManager::getSingleton().getResourceIterator()) {
        entry.second->load();
        EXPECT_TRUE(entry.second->isLoaded()) << entry.second->getName();
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, MaterialTest, testing::ValuesIn(MediaCatalogue::materials()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             // gtest parameter names take only letters, digits and underscores, so
                             // a slash in a material name becomes an underscore.
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

// Every mesh drawn with its default material: the engine must not complain.
TEST_F(EngineFixture, EveryMeshRendersWithItsMaterial) {
    Ogre::SceneManager* sm = scene();
    Ogre::Camera* camera = sm->createCamera("RenderCheck");
    camera->setNearClipDistance(0.1F);
    Ogre::SceneNode* camNode =
        sm->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 3, 12));
    camNode->attachObject(camera);
    camNode->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
    // The meshes are placed 2 units apart, starting at x = -12, so each has its own spot. No image
    // is compared: the check is that the engine reports no problem, which EngineFixture::TearDown
    // enforces.
    float x = -12;
    for (const MeshEntry& e : MediaCatalogue::meshes()) {
        Ogre::Entity* entity = sm->createEntity(e.mesh);
        entity->setMaterialName(e.material);
        sm->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(x, 0, 0))->attachObject(entity);
        x += 2;
    }
    sm->setSkyBox(true, MediaCatalogue::skyBoxMaterial(), 5000, true);
    Ogre::Viewport* viewport = media->window()->addViewport(camera);
    media->root()->renderOneFrame();
    // Removing the viewport after the frame leaves the window without it for the tests that
    // follow.
    media->window()->removeViewport(viewport->getZOrder());
}

// ------------------------------------------------------------------ sky box

// Mean brightness in an n x n grid of blocks: stars are points, so compare
// where light lies rather than single pixels.
std::vector<float> blockBrightness(const Ogre::Image& image, int n) {
    // Each pixel adds the mean of its r, g and b to one block. Sums rather than means do not
    // affect the correlation below, which ignores a constant scale.
    std::vector<float> blocks(static_cast<size_t>(n) * n, 0.0F);
    const int w = static_cast<int>(image.getWidth());
    const int h = static_cast<int>(image.getHeight());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Ogre::ColourValue c = image.getColourAt(x, y, 0);
            // Integer division maps pixels onto blocks; for example x = 255, w = 256, n = 16 gives
            // 255 * 16 / 256 = block 15.
            blocks[(y * n / h) * n + (x * n / w)] += (c.r + c.g + c.b) / 3.0F;
        }
    }
    return blocks;
}

// This is the Pearson correlation: 1 for matching patterns, near 0 for unrelated ones, negative
// for opposed ones. The 1e-12 keeps an input without variance from dividing by zero; the result is
// then 0.
float correlation(const std::vector<float>& a, const std::vector<float>& b) {
    const size_t n = a.size();
    float ma = 0;
    float mb = 0;
    for (size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= n;
    mb /= n;
    float ab = 0;
    float aa = 0;
    float bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb + 1e-12F);
}

// Within each row, block x swaps with block n - 1 - x, giving the left-right mirror image of the
// picture.
std::vector<float> mirrored(const std::vector<float>& blocks, int n) {
    std::vector<float> out(blocks.size());
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            out[y * n + x] = blocks[y * n + (n - 1 - x)];
        }
    }
    return out;
}

// Where the engine shows each face file of the sky box: the direction a
// viewer faces to see it square on, and which way is up in the picture.
struct SkyFace {
    const char* suffix;
    Ogre::Vector3 forward;
    Ogre::Vector3 up;
    // right = forward x up; for "fr", (0,0,-1) x (0,1,0) = (1,0,0).
    Ogre::Vector3 right() const { return forward.crossProduct(up); }
};

// The index of each face here matches pictures[i] and images[i] in the tests below. The up and
// down faces use the z axis as their picture's up.
const SkyFace faces[] = {
    {"fr", Ogre::Vector3(0, 0, -1), Ogre::Vector3(0, 1, 0)},
    {"bk", Ogre::Vector3(0, 0, 1), Ogre::Vector3(0, 1, 0)},
    {"lf", Ogre::Vector3(-1, 0, 0), Ogre::Vector3(0, 1, 0)},
    {"rt", Ogre::Vector3(1, 0, 0), Ogre::Vector3(0, 1, 0)},
    {"up", Ogre::Vector3(0, 1, 0), Ogre::Vector3(0, 0, 1)},
    {"dn", Ogre::Vector3(0, -1, 0), Ogre::Vector3(0, 0, -1)},
};

float brightness(const Ogre::Image& image, int x, int y) {
    const Ogre::ColourValue c = image.getColourAt(x, y, 0);
    return (c.r + c.g + c.b) / 3.0F;
}

// Looking straight at each face of the box with a 90 degree square view must
// show that face's own picture, the right way round; otherwise the faces sit
// on the wrong sides, mirrored or turned, and the sky shows seams.
TEST_F(EngineFixture, SkyBoxShowsEveryFaceInItsPlaceTheRightWayRound) {
    constexpr int kSize = 256;
    // The 256 pixel target splits into 16 by 16 blocks of 16 pixels each.
    constexpr int kBlocks = 16;
    Ogre::SceneManager* sm = scene();
    sm->setSkyBox(true, MediaCatalogue::skyBoxMaterial(), 5000, true);
    Ogre::Camera* camera = sm->createCamera("SkyCheck");
    // A 90 degree field of view with an aspect ratio of 1 covers exactly one face of the box when
    // looking straight at it.
    camera->setFOVy(Ogre::Degree(90));
    camera->setAspectRatio(1.0F);
    camera->setNearClipDistance(1.0F);
    // The far clip distance lies beyond the sky box's distance of 5000, so the box is not clipped
    // away.
    camera->setFarClipDistance(20000.0F);
    Ogre::SceneNode* node = sm->getRootSceneNode()->createChildSceneNode();
    node->attachObject(camera);
    Ogre::TexturePtr target = Ogre::TextureManager::getSingleton().createManual(
        "SkyCheckTarget", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, kSize, kSize, 0, Ogre::PF_R8G8B8,
        Ogre::TU_RENDERTARGET);
    Ogre::RenderTarget* rt = target->getBuffer()->getRenderTarget();
    rt->addViewport(camera);

    std::vector<std::vector<float>> pictures;
    for (const SkyFace& face : faces) {
        Ogre::Image image;
        image.load(std::string("stars_") + face.suffix + ".png", Ogre::RGN_DEFAULT);
        EXPECT_EQ(image.getWidth(), image.getHeight()) << face.suffix;
        pictures.push_back(blockBrightness(image, kBlocks));
    }
    for (size_t i = 0; i < 6; ++i) {
        const SkyFace& face = faces[i];
        // Camera axes: -z forward, +y up, so the rotation takes them onto the face's frame.
        node->setOrientation(Ogre::Quaternion(face.right(), face.up, -face.forward));
        rt->update();
        Ogre::Image shot;
        target->convertToImage(shot);
        const std::vector<float> seen = blockBrightness(shot, kBlocks);
        const float own = correlation(seen, pictures[i]);
        // A correlation above 0.8 means the face is in the right place. The view must also match
        // its own picture better than the mirrored picture and better than every other face.
        EXPECT_GT(own, 0.8F) << face.suffix;
        EXPECT_LT(correlation(seen, mirrored(pictures[i], kBlocks)), own) << face.suffix;
        for (size_t j = 0; j < 6; ++j) {
            if (j != i) {
                EXPECT_LT(correlation(seen, pictures[j]), own)
                    << face.suffix << " vs " << faces[j].suffix;
            }
        }
    }
    rt->removeAllViewports();
    Ogre::TextureManager::getSingleton().remove(target);
}

// Given where the engine shows each face (checked above), the pixels on
// either side of every edge of the box must continue one another as well as
// neighbouring pixels inside a face do: a star cut by an edge, or the milky
// band, carries on across it. A face drawn for another side breaks this.
TEST_F(EngineFixture, SkyBoxFacesContinueAcrossEveryEdge) {
    std::vector<Ogre::Image> images(6);
    for (size_t i = 0; i < 6; ++i) {
        images[i].load(std::string("stars_") + faces[i].suffix + ".png", Ogre::RGN_DEFAULT);
    }
    const int n = static_cast<int>(images[0].getWidth());
    // The face whose forward direction has the largest dot product with d is the one d hits.
    // Dividing by that dot product projects d onto the face, and s and t map -1..1 onto 0..1, with
    // t growing downward like image rows. For example, d = forward gives s = t = 0.5, the centre
    // pixel.
    auto pixelAt = [&](const Ogre::Vector3& d, size_t& face, int& x, int& y) {
        face = 0;
        for (size_t j = 1; j < 6; ++j) {
            if (d.dotProduct(faces[j].forward) > d.dotProduct(faces[face].forward)) {
                face = j;
            }
        }
        const float m = d.dotProduct(faces[face].forward);
        const float s = (d.dotProduct(faces[face].right()) / m + 1.0F) * 0.5F;
        const float t = (1.0F - d.dotProduct(faces[face].up) / m) * 0.5F;
        x = std::min(n - 1, std::max(0, static_cast<int>(s * n)));
        y = std::min(n - 1, std::max(0, static_cast<int>(t * n)));
    };
    for (size_t i = 0; i < 6; ++i) {
        const SkyFace& f = faces[i];
        std::vector<float> edge;
        std::vector<float> across;
        std::vector<float> inside;
        // For each k, the loop walks the right, left, top and bottom edges, takes the border pixel
        // there, and records the pixel that lies one step outward on the neighbouring face.
        for (int k = 0; k < n; ++k) {
            // Border pixels of the four edges, as (x, y) and the step outwards.
            const int border[4][4] = {
                {n - 1, k, 1, 0}, {0, k, -1, 0}, {k, 0, 0, -1}, {k, n - 1, 0, 1}};
            for (const auto& b : border) {
                // The outward step puts the sample centre half a pixel past the edge; for the
                // right edge s = (n + 0.5) / n > 1. pixelAt therefore lands on another face, which
                // ASSERT_NE demands.
                const float s = (static_cast<float>(b[0] + b[2]) + 0.5F) / n;
                const float t = (static_cast<float>(b[1] + b[3]) + 0.5F) / n;
                const Ogre::Vector3 d = f.forward + f.right() * (2 * s - 1) + f.up * (1 - 2 * t);
                size_t face = 0;
                int x = 0;
                int y = 0;
                pixelAt(d.normalisedCopy(), face, x, y);
                ASSERT_NE(face, i);
                edge.push_back(brightness(images[i], b[0], b[1]));
                across.push_back(brightness(images[face], x, y));
                // The pixel one step inward from the border gives the correlation between
                // neighbours within a face, which serves as the yardstick for the seam.
                inside.push_back(brightness(images[i], b[0] - b[2], b[1] - b[3]));
            }
        }
        const float seam = correlation(edge, across);
        const float interior = correlation(edge, inside);
        // The seam correlation must reach at least 60 percent of that interior correlation.
        EXPECT_GT(seam, 0.6F * interior)
            << f.suffix << ": seam " << seam << ", interior " << interior;
    }
}

// ------------------------------------------------------------------ particles

struct ParticleCase {
    std::string templ;
    bool additive;      // flames add light; smoke covers what is behind it
    float maxLifetime;  // seconds a particle may live at most
    bool grows;         // particles end larger than they start
};

class ParticleTest : public EngineFixture, public testing::WithParamInterface<ParticleCase> {
protected:
    // The node sits at (3, 1, -2), and the system is simulated in steps of 0.02 seconds. The fixed
    // name "probe" stays unique because each test calls start once in its own scene manager.
    Ogre::ParticleSystem* start(float seconds) {
        Ogre::SceneNode* node =
            scene()->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(3, 1, -2));
        Ogre::ParticleSystem* system = scene()->createParticleSystem("probe", GetParam().templ);
        node->attachObject(system);
        system->fastForward(seconds, 0.02F);
        return system;
    }
};

TEST_P(ParticleTest, UsesItsOwnTexturedMaterialWithTheRightBlending) {
    Ogre::ParticleSystem* system = start(0.1F);
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(
        system->getMaterialName(), Ogre::RGN_DEFAULT);
    ASSERT_TRUE(material) << system->getMaterialName();
    material->load();
    const Ogre::Pass* pass = material->getBestTechnique()->getPass(0);
    // Particles neither write depth nor take lighting.
    EXPECT_FALSE(pass->getDepthWriteEnabled());
    EXPECT_FALSE(pass->getLightingEnabled());
    // Additive blending uses ONE as the destination factor, while alpha blending uses
    // ONE_MINUS_SOURCE_ALPHA.
    EXPECT_EQ(pass->getDestBlendFactor(),
              GetParam().additive ? Ogre::SBF_ONE : Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
    ASSERT_GE(pass->getNumTextureUnitStates(), 1U);
    EXPECT_TRUE(pass->getTextureUnitState(0)->_getTexturePtr());
}

TEST_P(ParticleTest, EmitsParticlesThatRiseAboveTheirOrigin) {
    Ogre::ParticleSystem* system = start(3.0F);
    ASSERT_GT(system->getNumParticles(), 10U);
    float meanRise = 0;
    for (size_t i = 0; i < system->getNumParticles(); ++i) {
        // The node is at y = 1, so subtracting 1 gives each particle's height above the point
        // where it was emitted.
        meanRise += system->getParticle(i)->mPosition.y - 1.0F;
    }
    meanRise /= static_cast<float>(system->getNumParticles());
    EXPECT_GT(meanRise, 0.2F);
    // Sized for a fire on an object about a metre across.
    EXPECT_GT(system->getDefaultWidth(), 0.2F);
    EXPECT_LT(system->getDefaultWidth(), 1.5F);
}

TEST_P(ParticleTest, LivesAsLongAsItsKindAndChangesSizeAsItAges) {
    Ogre::ParticleSystem* system = start(3.0F);
    ASSERT_GE(system->getNumEmitters(), 1U);
    const Ogre::ParticleEmitter* emitter = system->getEmitter(0);
    EXPECT_LE(emitter->getMaxTimeToLive(), GetParam().maxLifetime);
    int grown = 0;
    int shrunk = 0;
    for (size_t i = 0; i < system->getNumParticles(); ++i) {
        const Ogre::Particle* p = system->getParticle(i);
        // A particle without its own size has the system's default width. Comparing each width
        // with that default sorts particles into grown and shrunk.
        const float width = p->hasOwnDimensions() ? p->getOwnWidth() : system->getDefaultWidth();
        grown += width > system->getDefaultWidth() ? 1 : 0;
        shrunk += width < system->getDefaultWidth() ? 1 : 0;
    }
    if (GetParam().grows) {
        EXPECT_GT(grown, shrunk);
    } else {
        EXPECT_GT(shrunk, grown);
    }
}

// A fire stops its emitters as it dies down; what was emitted must then fade
// and disappear instead of hanging in the air.
TEST_P(ParticleTest, EmptiesAfterItsEmitterStops) {
    Ogre::ParticleSystem* system = start(2.0F);
    ASSERT_GT(system->getNumParticles(), 0U);
    // After the emitter stops, simulating for the longest lifetime plus 0.5 seconds must leave no
    // particle alive.
    system->getEmitter(0)->setEnabled(false);
    system->fastForward(GetParam().maxLifetime + 0.5F, 0.02F);
    EXPECT_EQ(system->getNumParticles(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Templates, ParticleTest,
                         testing::Values(ParticleCase{"fireParticles", true, 1.5F, false},
                                         ParticleCase{"smokeParticles", false, 6.0F, true}),
                         [](const testing::TestParamInfo<ParticleCase>& info) {
                             return info.param.templ;
                         });

TEST_F(EngineFixture, FlamesAreOrangeYellowAndSmokeIsGrey) {
    Ogre::SceneNode* node = scene()->getRootSceneNode()->createChildSceneNode();
    Ogre::ParticleSystem* fire = scene()->createParticleSystem("flames", "fireParticles");
    Ogre::ParticleSystem* smoke = scene()->createParticleSystem("smoke", "smokeParticles");
    node->attachObject(fire);
    node->attachObject(smoke);
    fire->fastForward(2.0F, 0.02F);
    smoke->fastForward(2.0F, 0.02F);
    ASSERT_GT(fire->getNumParticles(), 0U);
    ASSERT_GT(smoke->getNumParticles(), 0U);
    for (size_t i = 0; i < fire->getNumParticles(); ++i) {
        const Ogre::ColourValue c = fire->getParticle(i)->mColour;
        // The check requires r >= g >= b within 1e-4 for flames, while smoke must have nearly
        // equal channels and be partly transparent.
        EXPECT_GE(c.r + 1e-4F, c.g);
        EXPECT_GE(c.g + 1e-4F, c.b);
    }
    for (size_t i = 0; i < smoke->getNumParticles(); ++i) {
        const Ogre::ColourValue c = smoke->getParticle(i)->mColour;
        EXPECT_NEAR(c.r, c.g, 0.05F);
        EXPECT_NEAR(c.g, c.b, 0.05F);
        EXPECT_LT(c.a, 1.0F);
    }
}

// ------------------------------------------------------------------ font

class FontTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        font_ = Ogre::FontManager::getSingleton().getByName(MediaCatalogue::fontName(),
                                                            Ogre::RGN_DEFAULT);
        ASSERT_TRUE(font_);
        font_->load();
        // The font's source image is loaded as a separate image, so the glyph pixels can be read
        // on the CPU.
        atlas_.load(font_->getSource(), Ogre::RGN_DEFAULT);
    }
    // Pixels of the glyph's box that carry ink (alpha above one half).
    std::vector<bool> ink(Ogre::Font::CodePoint code) const {
        const Ogre::Font::UVRect& uv = font_->getGlyphTexCoords(code);
        const float w = static_cast<float>(atlas_.getWidth());
        const float h = static_cast<float>(atlas_.getHeight());
        std::vector<bool> pixels;
        // The UV rectangle is scaled to the atlas size and rounded, and the loops cover [left,
        // right) by [top, bottom) in pixels.
        for (int y = static_cast<int>(std::lround(uv.top * h));
             y < static_cast<int>(std::lround(uv.bottom * h)); ++y) {
            for (int x = static_cast<int>(std::lround(uv.left * w));
                 x < static_cast<int>(std::lround(uv.right * w)); ++x) {
                // A pixel counts as ink only when both its alpha and its red are above 0.5.
                pixels.push_back(atlas_.getColourAt(x, y, 0).a > 0.5F &&
                                 atlas_.getColourAt(x, y, 0).r > 0.5F);
            }
        }
        return pixels;
    }

    Ogre::FontPtr font_;
    Ogre::Image atlas_;
};

TEST_F(FontTest, IsAnImageFontWithAnAlphaAtlas) {
    EXPECT_EQ(font_->getType(), Ogre::FT_IMAGE);
    EXPECT_TRUE(Ogre::PixelUtil::hasAlpha(atlas_.getFormat()));
    ASSERT_TRUE(font_->getMaterial());
}

TEST_F(FontTest, EveryPrintableAsciiGlyphHasItsOwnBoxOfEqualWidth) {
    // This covers printable ASCII, from the space (32) to the tilde (126).
    for (Ogre::Font::CodePoint code = 32; code <= 126; ++code) {
        const Ogre::Font::UVRect& uv = font_->getGlyphTexCoords(code);
        ASSERT_GT(uv.width(), 0.0F) << "glyph " << code << " missing";
        EXPECT_GT(uv.height(), 0.0F) << code;
        EXPECT_GE(uv.left, 0.0F);
        EXPECT_GE(uv.top, 0.0F);
        EXPECT_LE(uv.right, 1.0F);
        EXPECT_LE(uv.bottom, 1.0F);
        // A fixed pitch keeps the statistics' numbers from jumping around.
        EXPECT_NEAR(font_->getGlyphAspectRatio(code), font_->getGlyphAspectRatio('0'), 1e-4F)
            << code;
    }
}

TEST_F(FontTest, GlyphsAreInkedAndTellTheirCharactersApart) {
    const std::vector<bool> space = ink(' ');
    // The space glyph must have no ink at all.
    EXPECT_EQ(std::count(space.begin(), space.end(), true), 0);
    std::set<std::vector<bool>> shapes;
    for (Ogre::Font::CodePoint code = 33; code <= 126; ++code) {
        const std::vector<bool> pixels = ink(code);
        EXPECT_GT(std::count(pixels.begin(), pixels.end(), true), 0)
            << "glyph '" << static_cast<char>(code) << "' is blank";
        // insert returns false when an equal ink mask is already in the set, so two glyphs with
        // identical masks fail. Masks of different sizes never compare equal.
        EXPECT_TRUE(shapes.insert(pixels).second)
            << "glyph '" << static_cast<char>(code) << "' looks like another one";
    }
}

}  // namespace
