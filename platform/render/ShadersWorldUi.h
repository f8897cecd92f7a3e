#pragma once
// The world canvases' vertex shader for vertices already placed in the world on the CPU,
// so that every panel in view with the same texture goes to the GPU in one draw (the
// fragment side is kWorldUiFS). On a software rasteriser each draw costs the main thread
// far more than the few quads of a price tag.

namespace platform::shaders {

inline constexpr const char* kWorldUiPlacedVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
out vec3 vWorld;
void main() {
    vUV = aUV;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

}  // namespace platform::shaders
