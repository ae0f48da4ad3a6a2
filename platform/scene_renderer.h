#pragma once

// Which renderer Qt Quick draws the windows with. Where a GPU draws OpenGL,
// Qt's default (OpenGL through its hardware interface) stays; where OpenGL
// is rasterised on the CPU (Mesa's llvmpipe, softpipe, swrast) or missing,
// Qt Quick's software renderer is far cheaper: it repaints only what
// changed, where OpenGL on the CPU repaints the whole window each frame.
// QT_QUICK_BACKEND or QSG_RHI_BACKEND, when set, decide instead.

#include <QString>
#include <optional>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

enum class SceneRenderer { Default, Software };

// What the machine offers, as far as the choice needs it.
struct GraphicsFacts {
    // QT_QUICK_BACKEND or QSG_RHI_BACKEND names a renderer.
    bool rendererRequested = false;
    // A GPU's device node exists (/dev/dri/..., /dev/nvidia...).
    bool gpuDevice = false;
    // OpenGL's renderer string, or none when no OpenGL context could be made.
    // Asked only when a GPU device exists.
    std::optional<QString> openGLRenderer;
};

// Whether an OpenGL renderer string names a rasteriser that draws on the CPU.
ORBELIN_PLATFORM_EXPORT bool isSoftwareRasteriser(const QString &renderer);

ORBELIN_PLATFORM_EXPORT SceneRenderer chooseSceneRenderer(const GraphicsFacts &facts);

// The facts of this machine; the OpenGL probe (a small offscreen context)
// runs only when a GPU device exists and no renderer is requested. Needs a
// QGuiApplication.
ORBELIN_PLATFORM_EXPORT GraphicsFacts graphicsFactsOfThisMachine();
// OpenGL's renderer string from an offscreen context, or none.
ORBELIN_PLATFORM_EXPORT std::optional<QString> probeOpenGLRenderer();

// Chooses for this machine and tells Qt Quick, before its first window.
ORBELIN_PLATFORM_EXPORT SceneRenderer useSceneRendererForThisMachine();

} // namespace orbelin::platform
