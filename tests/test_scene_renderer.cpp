// The renderer the windows are drawn with: OpenGL where a GPU draws it, Qt
// Quick's software renderer where OpenGL is drawn on the CPU or missing, and
// whatever QT_QUICK_BACKEND or QSG_RHI_BACKEND ask for when set.

#include <gtest/gtest.h>

#include "scene_renderer.h"

using namespace orbelin::platform;

namespace {

TEST(SceneRenderer, SoftwareWhereNoGpuDrawsOpenGL)
{
    struct Case {
        const char *what;
        GraphicsFacts facts;
        SceneRenderer chosen;
    };
    const Case cases[] = {
        {"no GPU device", {false, false, std::nullopt}, SceneRenderer::Software},
        {"a GPU that draws", {false, true, QStringLiteral("AMD Radeon RX 6600 (radeonsi, navi23)")}, SceneRenderer::Default},
        {"a GPU's driver", {false, true, QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)")}, SceneRenderer::Default},
        {"llvmpipe", {false, true, QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)")}, SceneRenderer::Software},
        {"softpipe", {false, true, QStringLiteral("softpipe")}, SceneRenderer::Software},
        {"swrast", {false, true, QStringLiteral("Software Rasterizer (swrast)")}, SceneRenderer::Software},
        {"no OpenGL context", {false, true, std::nullopt}, SceneRenderer::Software},
        {"asked for, no GPU", {true, false, std::nullopt}, SceneRenderer::Default},
        {"asked for, llvmpipe", {true, true, QStringLiteral("llvmpipe")}, SceneRenderer::Default},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chooseSceneRenderer(c.facts), c.chosen) << c.what;
}

TEST(SceneRenderer, TheEnvironmentDecidesWhenItNamesARenderer)
{
    for (const char *name : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND"}) {
        qputenv(name, "opengl");
        EXPECT_TRUE(graphicsFactsOfThisMachine().rendererRequested) << name;
        qunsetenv(name);
    }
    EXPECT_FALSE(graphicsFactsOfThisMachine().rendererRequested);
}

} // namespace
