/*
 * Runs the tone step on a caller's pixel buffer in place, with a fragment shader in an OpenGL
 * context of its own. processDynamicRGBA checks its arguments, gets the context from
 * currentContextGL, uploads the pixels, lets buildTables turn the integer coefficients into float
 * tables, and calls draw, which renders into a second texture and reads it back. Pixels that are
 * not packed RGBA pass through a staging buffer both ways. The image textures and the staging
 * buffer live on between calls until size or depth changes. GL objects belong to m_context, and
 * the surface is released after it.
 */
#include "ProcessingDelegateOpenGL.h"

#include <QDebug>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QSettings>
#include <QSurfaceFormat>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

// glDeleteTextures is given the address of the stored ids, so the types must be identical, not
// merely convertible.
static_assert(std::is_same<GLuint, unsigned int>::value, "texture ids are stored as unsigned int");

// Outside any namespace, as Q_INIT_RESOURCE requires; it also makes the
// linker keep the shader resource of this static library.
static void initShaderResources() { Q_INIT_RESOURCE(shaders); }

namespace {

// 9 nodes times 3 channels times a gain and an offset.
constexpr int kGlobalValues = 54;
constexpr int kGrid = 16;
constexpr int kLocalValues = kGrid * kGrid * kGlobalValues;
constexpr int kFusionValues = kGrid * kGrid;
// An integer coefficient of 65025 scales to 1.0.
constexpr float kModelScale = 1.0f / 65025.0f;

// Table layouts the shader reads; see dynamic.fsh.
constexpr int kGlobalTableWidth = 64;
// The 54 values take texels 5 to 58 of 64.
constexpr int kGlobalTableFirst = 5;
constexpr int kLocalTableWidth = 512;
constexpr int kLocalTableFirst = 40;
// 9 nodes times 3 channels, with gain and offset sharing one texel; 16 columns from texel 40 end
// at 471, within the 512 of a row.
constexpr int kLocalTexelsPerColumn = 27;

constexpr int kInputUnit = 0;
constexpr int kGlobalUnit = 5;
constexpr int kLocalUnit = 6;
constexpr int kFusionUnit = 7;

// draw looks up position and texcoord by these names, and textureCoordinate is the name under
// which a fragment shader receives the coordinate, so a rename has to be made on both sides.
const char kVertexSource[] = "#version 120\n"
                             "attribute vec2 position;\n"
                             "attribute vec2 texcoord;\n"
                             "varying vec2 textureCoordinate;\n"
                             "void main()\n"
                             "{\n"
                             "    gl_Position = vec4(position, 0.0, 1.0);\n"
                             "    textureCoordinate = texcoord;\n"
                             "}\n";

// Corners for a triangle strip, then their texture coordinates.
const GLfloat kQuad[16] = { -1, -1, 1, -1, -1, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 1 };

QSurfaceFormat contextFormat()
{
    // Used for the surface and the context alike, since makeCurrent needs the two to be
    // compatible. It is a request: the context may come out with another version, which
    // currentContextGL logs.
    QSurfaceFormat format;
    format.setVersion(4, 3);
    format.setProfile(QSurfaceFormat::NoProfile);
    return format;
}

int displayModeSetting()
{
    // Read again for each pass, so a changed setting reaches a later pass without a restart; 0
    // when it is absent.
    const QSettings settings(QSettings::UserScope, QStringLiteral("Orbeline"), QStringLiteral("Lumvane Photo"));
    return settings.value(QStringLiteral("displayMode"), 0).toInt();
}

// Copies the caller's rows into packed RGBA, or back. Red and blue swap for
// BGR pixels; alpha moves only where the caller's pixels have it.
template <typename Sample>
void toStaging(const uchar* pixels, int stride, int width, int height, int channels, bool bgr, uchar* staging)
{
    // Where red and blue sit in the caller's pixel. A BGR pixel 10, 20, 30 is stored as 30, 20,
    // 10.
    const int r = bgr ? 2 : 0, b = bgr ? 0 : 2;
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const Sample*>(pixels + size_t(y) * size_t(stride));
        auto* dst = reinterpret_cast<Sample*>(staging) + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, src += channels, dst += 4) {
            dst[0] = src[r];
            dst[1] = src[1];
            dst[2] = src[b];
            // A three-channel source leaves the staging alpha unwritten, and fromStaging does not
            // hand it back for such pixels.
            if (channels == 4)
                dst[3] = src[3];
        }
    }
}

template <typename Sample>
void fromStaging(const uchar* staging, int stride, int width, int height, int channels, bool bgr, uchar* pixels)
{
    const int r = bgr ? 2 : 0, b = bgr ? 0 : 2;
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const Sample*>(staging) + size_t(y) * size_t(width) * 4;
        auto* dst = reinterpret_cast<Sample*>(pixels + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x, src += 4, dst += channels) {
            dst[r] = src[0];
            dst[1] = src[1];
            dst[b] = src[2];
            if (channels == 4)
                dst[3] = src[3];
        }
    }
}

} // namespace

ProcessingDelegateOpenGL::ProcessingDelegateOpenGL(ProcessingDelegateOpenGL* surfaceOf, const QString& fragmentShader)
    : m_fragmentShaderPath(fragmentShader)
    , m_global(kGlobalValues)
    , m_local(kLocalValues)
    , m_fusion(kFusionValues)
    , m_globalTable(kGlobalTableWidth)
    , m_localTable(size_t(kLocalTableWidth) * kGrid * 2)
    , m_fusionTable(kFusionValues)
{
    // Has to run before a shader is compiled from a resource path; linkGLProgram does the
    // compiling later.
    initShaderResources();
    // The surface is made here, on the constructing thread, even when some
    // context is current on it: Qt requires the GUI thread for that.
    if (surfaceOf && surfaceOf->m_surface) {
        // Borrowed: the delegate that created the surface also destroys it, so it must outlive
        // this one.
        m_surface = surfaceOf->m_surface;
    } else {
        m_surface = new QOffscreenSurface;
        m_surface->setFormat(contextFormat());
        m_surface->create();
        m_ownsSurface = true;
        if (!m_surface->isValid())
            qWarning("VXMDFR: Unable to create the Offscreen surface");
    }
    if (QOpenGLContext* current = QOpenGLContext::currentContext()) {
        QOpenGLFunctions* gl = current->functions();
        qDebug("GL_VENDOR: %s\n", reinterpret_cast<const char*>(gl->glGetString(GL_VENDOR)));
        std::printf("GL_VERSION: %s\n", reinterpret_cast<const char*>(gl->glGetString(GL_VERSION)));
    }
}

ProcessingDelegateOpenGL::~ProcessingDelegateOpenGL()
{
    // The context goes first, while its surface still exists.
    cleanUp();
    if (m_ownsSurface && m_surface) {
        m_surface->destroy();
        // A QObject should be deleted on the thread it lives in; from elsewhere the deletion is
        // posted to that thread.
        if (m_surface->thread() == QThread::currentThread())
            delete m_surface;
        else
            m_surface->deleteLater();
    }
    m_surface = nullptr;
}

QOpenGLContext* ProcessingDelegateOpenGL::currentContextGL()
{
    // Cheapest case first: our context is already current, then it can be made current again, and
    // only then is everything rebuilt.
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (current && current == m_context)
        return current;
    if (m_context && m_context->makeCurrent(m_surface))
        return m_context;

    qDebug() << "VXMDFR: QApplication::instance()->thread()" << thread();
    qDebug() << "VXMDFR: transcode thread:" << QThread::currentThread();
    const QSurfaceFormat format = contextFormat();

    // A context that cannot be made current is of no further use; it goes with all its objects,
    // and m_context and m_gl are null from here.
    releaseGL();

    if (m_surface) {
        // The context belongs to the thread that creates it, which is the thread calling for the
        // pass; the surface may come from another.
        m_context = new QOpenGLContext;
        m_context->setFormat(format);
        if (!m_context->create() || !m_context->isValid()) {
            delete m_context;
            m_context = nullptr;
            qWarning("VXMDFR: Unable to create context");
        }
    } else {
        m_surface = new QOffscreenSurface;
        m_surface->setFormat(format);
        m_surface->create();
        m_ownsSurface = true;
        if (!m_surface->isValid())
            qWarning("VXMDFR: Unable to create the Offscreen surface");
    }

    if (m_context && m_context->makeCurrent(m_surface)) {
        m_gl = m_context->extraFunctions();
        const QSurfaceFormat made = m_context->format();
        qDebug("VXMDFR: OpenGL %d.%d (profile %d): %s", made.majorVersion(), made.minorVersion(), int(made.profile()),
            reinterpret_cast<const char*>(m_gl->glGetString(GL_VERSION)));
        // A failed link does not fail this function. The context stays usable, so linking is not
        // repeated for each pass, and draw returns false on m_programReady.
        m_programReady = linkGLProgram();
        return m_context;
    }
    return nullptr;
}

bool ProcessingDelegateOpenGL::linkGLProgram()
{
    m_quadArray.reset();
    m_quad.reset();
    delete m_program;
    delete m_vertexShader;
    delete m_fragmentShader;

    m_vertexShader = new QOpenGLShader(QOpenGLShader::Vertex);
    const bool vertexCompiled = m_vertexShader->compileSourceCode(kVertexSource);
    if (!vertexCompiled)
        qWarning("ERROR shader vertex: %s", qPrintable(m_vertexShader->log()));

    m_fragmentShader = new QOpenGLShader(QOpenGLShader::Fragment);
    const bool fragmentCompiled = m_fragmentShader->compileSourceFile(m_fragmentShaderPath);
    if (!fragmentCompiled)
        qWarning("ERROR shader fragment: %s", qPrintable(m_fragmentShader->log()));

    m_program = new QOpenGLShaderProgram;
    const bool vertexAdded = m_program->addShader(m_vertexShader);
    const bool fragmentAdded = m_program->addShader(m_fragmentShader);
    const bool linked = m_program->link();
    if (!linked)
        qWarning("ERROR linkGLProgram: %s", qPrintable(m_program->log()));
    // Checked once after all steps, so the log shows the errors of both shaders and of the link
    // together.
    if (!(vertexCompiled && fragmentCompiled && vertexAdded && fragmentAdded && linked))
        return false;

    m_quadArray = std::make_unique<QOpenGLVertexArrayObject>();
    m_quadArray->create(); // not every context has them; then none is bound
    m_quad = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
    if (!m_quad->create() || !m_quad->bind()) {
        qWarning("ERROR linkGLProgram: no vertex buffer");
        return false;
    }
    m_quad->allocate(kQuad, int(sizeof(kQuad)));
    m_quad->release();
    return true;
}

unsigned int ProcessingDelegateOpenGL::newTexture(int width, int height, bool nearest)
{
    GLuint id = 0;
    m_gl->glGenTextures(1, &id);
    // The texture stays bound to the active unit on return; the upload in processDynamicRGBA
    // relies on it.
    m_gl->glBindTexture(GL_TEXTURE_2D, id);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Only reserves storage, so m_textures16 must already match the pass.
    if (m_textures16)
        m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16, width, height, 0, GL_RGBA, GL_UNSIGNED_SHORT, nullptr);
    else
        m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return id;
}

void ProcessingDelegateOpenGL::releaseTextures()
{
    // Names are valid only in their own context; deleting them with another current could hit
    // foreign textures. In that case the ids stay, and releaseGL clears them after the context is
    // gone.
    if ((!m_inputTexture && !m_outputTexture) || !m_context || QOpenGLContext::currentContext() != m_context || !m_gl)
        return;
    if (m_inputTexture)
        m_gl->glDeleteTextures(1, &m_inputTexture);
    if (m_outputTexture)
        m_gl->glDeleteTextures(1, &m_outputTexture);
    m_inputTexture = 0;
    m_outputTexture = 0;
}

void ProcessingDelegateOpenGL::buildTables(const int* global, const int* local, const int* fusion, int strength)
{
    // The caller's arrays must hold 54, 13824 and 256 integers; no length is passed to check.
    std::copy(global, global + kGlobalValues, m_global.begin());
    std::copy(local, local + kLocalValues, m_local.begin());
    std::copy(fusion, fusion + kFusionValues, m_fusion.begin());

    const float s = std::min(1.0f, std::max(0.0f, float(strength) / 100.0f));
    // Blends between no change (gain 1, offset 0) and the full coefficient. At strength 50 a gain
    // of 130050, which scales to 2, becomes 0.5 + 0.5 * 2 = 1.5, and an offset of 13005, which
    // scales to 0.2, becomes 0.1.
    const auto gain = [s](int v) { return 1.0f - s + s * (float(v) * kModelScale); };
    const auto offset = [s](int v) { return s * (float(v) * kModelScale); };

    std::fill(m_globalTable.begin(), m_globalTable.end(), 0.0f);
    for (int i = 0; i < kGlobalValues; i += 2) {
        m_globalTable[size_t(kGlobalTableFirst + i)] = gain(m_global[size_t(i)]);
        m_globalTable[size_t(kGlobalTableFirst + i + 1)] = offset(m_global[size_t(i + 1)]);
    }

    std::fill(m_localTable.begin(), m_localTable.end(), 0.0f);
    for (int row = 0; row < kGrid; ++row)
        for (int col = 0; col < kGrid; ++col)
            for (int node = 0; node < 9; ++node)
                for (int c = 0; c < 3; ++c) {
                    // 864 is 16 columns of 54 values. Row 1, column 2, node 3, channel 1 reads 864
                    // + 108 + 18 + 2 = 992 and writes texel 512 + 40 + 54 + 9 + 1 = 616, so floats
                    // 1232 and 1233.
                    const size_t src = size_t(row * 864 + col * kGlobalValues + node * 6 + c * 2);
                    const size_t texel = size_t(
                        row * kLocalTableWidth + kLocalTableFirst + kLocalTexelsPerColumn * col + 3 * node + c);
                    m_localTable[2 * texel] = gain(m_local[src]);
                    m_localTable[2 * texel + 1] = offset(m_local[src + 1]);
                }

    for (int i = 0; i < kFusionValues; ++i)
        m_fusionTable[size_t(i)] = float(m_fusion[size_t(i)]) * kModelScale;
}

bool ProcessingDelegateOpenGL::processDynamicRGBA(uchar* pixels, int depth16, int bgr, int alpha, int width, int height,
    int stride, const int* global, const int* local, const int* fusion, int strength, int wb, int* result)
{
    int unused = 0;
    int& done = result ? *result : unused;
    // The return value and the result flag agree on every path; clearing the flag first covers the
    // early failures.
    done = 0;
    const int displayMode = displayModeSetting();

    // Zero strength leaves the pixels as they are and counts as done, even without coefficient
    // arrays.
    if (strength < 1) {
        done = 1;
        return true;
    }
    if (!global || !local || !fusion)
        return false;
    if (!pixels || width <= 0 || height <= 0) {
        done = 1;
        return true;
    }

    const bool is16 = depth16 != 0;
    const int bytesPerSample = is16 ? 2 : 1;
    const int channels = alpha ? 4 : 3;
    // Dividing instead of multiplying avoids overflow for a large width. With 8-bit RGB and width
    // 100, a stride of 302 gives 100 and passes, 299 gives 99 and fails; a negative stride fails
    // too.
    if (stride / bytesPerSample / channels < width) {
        qWarning("VXMDFR: stride %d too small for %d pixels", stride, width);
        return false;
    }

    // The context first, so that textures of another size can be released.
    if (m_context && QOpenGLContext::currentContext() == m_context) {
        m_context->swapBuffers(m_surface);
        // Qt asks for makeCurrent again after swapBuffers before further GL calls.
        m_context->makeCurrent(m_surface);
    }
    QOpenGLContext* context = currentContextGL();
    if (!context || !m_gl) {
        qWarning("VXMDFR: no OpenGL context");
        return false;
    }

    if (width != m_textureWidth || height != m_textureHeight || is16 != m_textures16) {
        releaseTextures();
        // Swapping with an empty vector returns the memory, which clear would not, and the empty
        // buffer makes the next conversion allocate the new size.
        std::vector<uint8_t>().swap(m_staging);
        m_textureWidth = width;
        m_textureHeight = height;
        m_textures16 = is16;
    }

    // Rows that are not packed RGBA go through the staging buffer.
    const int packedStride = width * 4 * bytesPerSample;
    // Alpha, RGB order and no row padding let GL read and write the caller's buffer directly.
    // Width 100 at 16 bits needs a stride of 800 for that.
    const bool convert = !alpha || bgr || stride != packedStride;
    if (convert) {
        try {
            if (m_staging.empty())
                m_staging.assign(size_t(packedStride) * size_t(height), 0);
        } catch (const std::bad_alloc&) {
            qWarning("VXMDFR: no memory for a %d x %d staging buffer", width, height);
            return false;
        }
        if (is16)
            toStaging<uint16_t>(pixels, stride, width, height, channels, bgr != 0, m_staging.data());
        else
            toStaging<uint8_t>(pixels, stride, width, height, channels, bgr != 0, m_staging.data());
    }

    GLint maxSize = 0;
    m_gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize) {
        qWarning("VXMDFR: %d x %d is larger than the OpenGL limit %d", width, height, maxSize);
        return false;
    }

    const GLenum type = is16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE;
    m_gl->glActiveTexture(GL_TEXTURE0 + kInputUnit);
    // Every fragment reads its own texel: nearest filtering reads it exactly,
    // where linear filtering lets a trace of the neighbours in.
    if (!m_inputTexture)
        m_inputTexture = newTexture(width, height, true);
    else
        m_gl->glBindTexture(GL_TEXTURE_2D, m_inputTexture);
    // RGBA rows are a multiple of 4 bytes long at either depth, so this alignment adds no padding.
    m_gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, type, convert ? m_staging.data() : pixels);

    buildTables(global, local, fusion, strength);

    if (!m_outputTexture)
        m_outputTexture = newTexture(width, height, false);
    const float mix = std::min(1.0f, std::max(0.0f, float(wb) / 100.0f));
    const bool drawn = draw(context, convert ? m_staging.data() : pixels, mix, displayMode);
    // On failure nothing has been read back, so the caller's pixels are still the original ones.
    if (!drawn)
        return false;

    if (convert) {
        if (is16)
            fromStaging<uint16_t>(m_staging.data(), stride, width, height, channels, bgr != 0, pixels);
        else
            fromStaging<uint8_t>(m_staging.data(), stride, width, height, channels, bgr != 0, pixels);
    }
    done = 1;
    return true;
}

// Renders the input texture into the output texture and reads it back into
// readBack (packed RGBA). False when nothing was read back.
bool ProcessingDelegateOpenGL::draw(QOpenGLContext* context, uchar* readBack, float wb, int displayMode)
{
    QOpenGLExtraFunctions* gl = m_gl;
    const GLuint defaultFbo = context->defaultFramebufferObject();
    GLuint fbo = 0;
    gl->glGenFramebuffers(1, &fbo);
    if (!fbo)
        fbo = defaultFbo;
    gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_outputTexture, 0);
    const GLenum attachment = GL_COLOR_ATTACHMENT0;
    gl->glDrawBuffers(1, &attachment);
    const GLenum status = gl->glCheckFramebufferStatus(GL_FRAMEBUFFER);
    const bool complete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!complete)
        std::printf("fbo: %d\n", int(status));

    bool bound = false;
    if (complete) {
        bound = m_programReady && m_program && m_program->bind();
        if (!bound)
            qWarning("FAILED m_program->bind(): %s", m_program ? qPrintable(m_program->log()) : "no program");
    }

    if (bound) {
        const auto setFloat = [this](const char* name, GLfloat value) {
            // The location is -1 when the linked shader has no such uniform, for instance because
            // it does not use it; the value is then skipped.
            const int location = m_program->uniformLocation(name);
            if (location >= 0)
                m_program->setUniformValue(location, value);
        };
        const auto setInt = [this](const char* name, GLint value) {
            const int location = m_program->uniformLocation(name);
            if (location >= 0)
                m_program->setUniformValue(location, value);
        };
        setFloat("divider", 0.0f);
        setInt("displayMode", displayMode);
        setFloat("wb", wb);
        setInt("orientation", 0);
        // The size of one sample step on the 0 to 1 scale, 1/255 at 8 bits.
        setFloat("sampleUnit", m_textures16 ? 1.0f / 65535.0f : 1.0f / 255.0f);
        setInt("inputImageTexture", kInputUnit);
        setInt("globalTransform", kGlobalUnit);
        setInt("localTransform", kLocalUnit);
        setInt("fusionTransform", kFusionUnit);

        const bool withArray = m_quadArray && m_quadArray->isCreated();
        if (withArray)
            m_quadArray->bind();
        // Not null here: m_programReady is true only after linkGLProgram has created the buffer.
        m_quad->bind();
        const int position = m_program->attributeLocation("position");
        const int texcoord = m_program->attributeLocation("texcoord");
        m_program->enableAttributeArray(position);
        m_program->setAttributeBuffer(position, GL_FLOAT, 0, 2);
        m_program->enableAttributeArray(texcoord);
        // The texture coordinates follow the 4 corners, 8 floats into the buffer.
        m_program->setAttributeBuffer(texcoord, GL_FLOAT, 8 * sizeof(GLfloat), 2);

        const auto transform = [gl](int unit, int width, GLenum internalFormat, GLenum format, const float* data) {
            GLuint id = 0;
            gl->glGenTextures(1, &id);
            gl->glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            // Rectangle textures are addressed by texel number, not from 0 to 1, which suits table
            // lookups.
            gl->glBindTexture(GL_TEXTURE_RECTANGLE, id);
            gl->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // Only the local table has two components, and it has one texture row per grid row.
            const int height = internalFormat == GL_RG32F ? kGrid : 1;
            gl->glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GLint(internalFormat), width, height, 0, format, GL_FLOAT, data);
            return id;
        };
        GLuint transforms[3];
        transforms[0] = transform(kGlobalUnit, kGlobalTableWidth, GL_R32F, GL_RED, m_globalTable.data());
        transforms[1] = transform(kLocalUnit, kLocalTableWidth, GL_RG32F, GL_RG, m_localTable.data());
        transforms[2] = transform(kFusionUnit, kFusionValues, GL_R32F, GL_RED, m_fusionTable.data());
        // The output texture was bound last on unit 0; the input goes back.
        gl->glActiveTexture(GL_TEXTURE0 + kInputUnit);
        gl->glBindTexture(GL_TEXTURE_2D, m_inputTexture);

        gl->glViewport(0, 0, m_textureWidth, m_textureHeight);
        gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

        m_program->disableAttributeArray(position);
        m_program->disableAttributeArray(texcoord);
        m_quad->release();
        if (withArray)
            m_quadArray->release();
        gl->glDeleteTextures(3, transforms);

        gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Waits for the drawing to finish. Row 0 was uploaded at texture coordinate 0 and the quad
        // puts that at the bottom, where reading starts, so no flip is needed.
        gl->glReadPixels(0, 0, m_textureWidth, m_textureHeight, GL_RGBA,
            m_textures16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE, readBack);
        m_program->release();
    }

    // Restored before the delete; the default framebuffer itself must not be deleted.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, defaultFbo);
    if (fbo != defaultFbo)
        gl->glDeleteFramebuffers(1, &fbo);
    return bound;
}

void ProcessingDelegateOpenGL::cleanUp()
{
    releaseGL();
    // Plain memory, so releaseGL leaves it alone when only the context is rebuilt.
    std::vector<uint8_t>().swap(m_staging);
}

void ProcessingDelegateOpenGL::releaseGL()
{
    const bool current = m_context && QOpenGLContext::currentContext() == m_context;
    releaseTextures();
    // Qt frees the names of these while their context still exists.
    m_quadArray.reset();
    m_quad.reset();
    delete m_program;
    m_program = nullptr;
    delete m_vertexShader;
    m_vertexShader = nullptr;
    delete m_fragmentShader;
    m_fragmentShader = nullptr;
    m_programReady = false;
    if (m_context) {
        if (current)
            m_context->doneCurrent();
        delete m_context;
        m_context = nullptr;
        // Whatever was left went with the context.
        m_inputTexture = 0;
        m_outputTexture = 0;
    }
    // The function table belonged to the context; null makes processDynamicRGBA and
    // releaseTextures stop instead of using it.
    m_gl = nullptr;
}
