#pragma once
// Runs the dynamic tone step as a fragment shader in an offscreen OpenGL
// context.
//
// Construct on the GUI thread: the offscreen surface is made there, as Qt
// requires. Every pass then runs on one thread (the GL thread of
// ConnectorGL, or the constructing thread when used directly); the context,
// the shader program and the textures are made on that thread at the first
// pass and kept. Input and output textures and the staging buffer follow
// the image size and depth; the three model tables are uploaded per pass.

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QOffscreenSurface;
class QOpenGLBuffer;
class QOpenGLContext;
class QOpenGLExtraFunctions;
class QOpenGLShader;
class QOpenGLShaderProgram;
class QOpenGLVertexArrayObject;

class ProcessingDelegateOpenGL : public QObject {
    Q_OBJECT
public:
    // surfaceOf: another delegate whose offscreen surface this one borrows;
    // it must outlive this one. fragmentShader: the shader file to compile.
    explicit ProcessingDelegateOpenGL(ProcessingDelegateOpenGL* surfaceOf = nullptr,
        const QString& fragmentShader = QStringLiteral(":/shaders/dynamic.fsh"));
    ~ProcessingDelegateOpenGL() override;
    ProcessingDelegateOpenGL(const ProcessingDelegateOpenGL&) = delete;
    ProcessingDelegateOpenGL& operator=(const ProcessingDelegateOpenGL&) = delete;

public slots:
    // One pass of the step; the arguments are those of
    // IVXMProcessingDelegate::processDynamic. Sets *result (may be null) to
    // 1 and returns true when the step was done or had nothing to do;
    // returns false, pixels unchanged, when the caller must run its
    // software step (no models, no context, shader or framebuffer failure).
    bool processDynamicRGBA(uchar* pixels, int depth16, int bgr, int alpha, int width, int height, int stride,
        const int* global, const int* local, const int* fusion, int strength, int wb, int* result);
    // Releases every GL object, the context and the staging buffer, on the
    // pass thread.
    void cleanUp();

private:
    QOpenGLContext* currentContextGL();
    bool linkGLProgram();
    unsigned int newTexture(int width, int height, bool nearest);
    void releaseTextures();
    // Every GL object and the context; the staging buffer stays.
    void releaseGL();
    void buildTables(const int* global, const int* local, const int* fusion, int strength);
    bool draw(QOpenGLContext* context, uchar* readBack, float wb, int displayMode);

    QOpenGLContext* m_context = nullptr;
    QOpenGLExtraFunctions* m_gl = nullptr;
    QOffscreenSurface* m_surface = nullptr;
    bool m_ownsSurface = false;
    QString m_fragmentShaderPath;

    int m_textureWidth = -1;
    int m_textureHeight = -1;
    bool m_textures16 = false;
    unsigned int m_inputTexture = 0;
    unsigned int m_outputTexture = 0;

    QOpenGLShaderProgram* m_program = nullptr;
    QOpenGLShader* m_vertexShader = nullptr;
    QOpenGLShader* m_fragmentShader = nullptr;
    bool m_programReady = false;
    // The quad's corners; a vertex array object where the context has them
    // (a core profile requires one).
    std::unique_ptr<QOpenGLBuffer> m_quad;
    std::unique_ptr<QOpenGLVertexArrayObject> m_quadArray;

    std::vector<uint8_t> m_staging; // RGBA at the texture size

    std::vector<int> m_global;
    std::vector<int> m_local;
    std::vector<int> m_fusion;
    std::vector<float> m_globalTable;
    std::vector<float> m_localTable;
    std::vector<float> m_fusionTable;
};
