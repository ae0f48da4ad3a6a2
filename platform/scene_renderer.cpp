#include "scene_renderer.h"

#include <QDir>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace orbelin::platform {

namespace {

bool gpuDeviceExists()
{
    const QStringList dri = QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*"), QStringLiteral("card*")},
                                                                        QDir::System | QDir::Files);
    if (!dri.isEmpty())
        return true;
    return !QDir(QStringLiteral("/dev")).entryList({QStringLiteral("nvidia[0-9]*")}, QDir::System | QDir::Files).isEmpty();
}

} // namespace

bool isSoftwareRasteriser(const QString &renderer)
{
    for (const char *name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}

SceneRenderer chooseSceneRenderer(const GraphicsFacts &facts)
{
    if (facts.rendererRequested)
        return SceneRenderer::Default;
    if (!facts.gpuDevice || !facts.openGLRenderer || isSoftwareRasteriser(*facts.openGLRenderer))
        return SceneRenderer::Software;
    return SceneRenderer::Default;
}

std::optional<QString> probeOpenGLRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return std::nullopt;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return std::nullopt;
    const auto *renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    std::optional<QString> answer;
    if (renderer)
        answer = QString::fromLatin1(renderer);
    context.doneCurrent();
    return answer;
}

GraphicsFacts graphicsFactsOfThisMachine()
{
    GraphicsFacts facts;
    facts.rendererRequested = !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")
                           || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND");
    if (facts.rendererRequested)
        return facts;
    facts.gpuDevice = gpuDeviceExists();
    if (facts.gpuDevice)
        facts.openGLRenderer = probeOpenGLRenderer();
    return facts;
}

SceneRenderer useSceneRendererForThisMachine()
{
#if defined(Q_OS_LINUX)
    const SceneRenderer choice = chooseSceneRenderer(graphicsFactsOfThisMachine());
    if (choice == SceneRenderer::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return choice;
#else
    // Other desktops draw through their own graphics API, and have no
    // device nodes to tell a GPU by.
    return SceneRenderer::Default;
#endif
}

} // namespace orbelin::platform
