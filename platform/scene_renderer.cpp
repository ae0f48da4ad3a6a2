#include "scene_renderer.h"

#include <QDir>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace orbelin::platform {

namespace {

// Whether dir holds a device whose name begins with prefix, followed by a
// digit when digit is set. Names are compared as text: name filters would
// build a regular expression, whose engine a start does not otherwise load.
bool deviceNamed(const QString &dir, QLatin1String prefix, bool digit)
{
    for (const QString &name : QDir(dir).entryList(QDir::System | QDir::Files)) {
        if (name.startsWith(prefix) && (!digit || (name.size() > prefix.size() && name.at(prefix.size()).isDigit())))
            return true;
    }
    return false;
}

bool gpuDeviceExists()
{
    const QString dri = QStringLiteral("/dev/dri");
    return deviceNamed(dri, QLatin1String("renderD"), false) || deviceNamed(dri, QLatin1String("card"), false)
        || deviceNamed(QStringLiteral("/dev"), QLatin1String("nvidia"), true);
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
