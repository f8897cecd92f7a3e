// Texture uploads: the mip chain is built on the CPU and every level handed over at once.
// (Software GL builds mip chains by drawing each level with a blit shader it must first
// compile; that compile was a large part of the first frame.) After the upload the CPU
// copy is dropped where the texture can read it again (see Texture::reload).

#include <epoxy/gl.h>

#include "platform/render/GLRenderer.h"
#include "platform/render/Texture.h"

namespace platform {

bool GLRenderer::UploadTexture(GLTex& g, const Texture& t, float anisotropy) {
    const std::vector<uint8_t>& px = t.pixels();
    if (px.size() != t.byteSize()) return false;
    const bool alpha = t.format() == TextureFormat::Alpha8;
    const GLint internal = alpha ? GL_R8 : GL_RGBA8;
    const GLenum format = alpha ? GL_RED : GL_RGBA;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, t.width(), t.height(), 0, format, GL_UNSIGNED_BYTE, px.data());
    const std::vector<std::vector<uint8_t>> mips = BuildMipChain(px.data(), t.width(), t.height(), t.channels());
    int w = t.width(), h = t.height();
    for (size_t i = 0; i < mips.size(); ++i) {
        w = std::max(1, w / 2), h = std::max(1, h / 2);
        glTexImage2D(GL_TEXTURE_2D, GLint(i + 1), internal, w, h, 0, format, GL_UNSIGNED_BYTE, mips[i].data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(mips.size()));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (alpha) {
        // One channel read as white with that alpha, as the shaders expect of any texture.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    }
    if (anisotropy > 1) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
    g.version = t.version;
    if (options.releaseTexturePixels) t.DropPixels();
    return true;
}

void GLRenderer::ReleaseTargetDepth(Target& t) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteRenderbuffers(1, &t.depth);
    t.fbo = t.depth = 0;
}

}  // namespace platform
