/*
 * Holds the GLSL programs for lit surfaces, the depth passes, the sky, unlit geometry, outlines,
 * and UI on the screen or in the world. Vertex and fragment strings are joined by matching in/out
 * names, so a varying has to change on both sides. The lit, unlit and world UI fragment shaders
 * call ApplyFog without declaring it, so kFog must stand before them in the assembled source. The
 * lit pair also needs its LIT_ macros defined ahead of it, with the same values for both stages.
 */
#pragma once
// GLSL sources. Written for GLSL 3.30 core and GLSL ES 3.00 alike: the renderer puts
// the version line (and ES precision) in front, nothing else differs.

namespace platform::shaders {

// Shared by the lit and unlit shaders. Every fog mode is one expression, so no pixel
// works out the modes it is not in: f = clamp(a + b d) exp(-(c + e d) d), with
// off (1, 0, 0, 0), linear (end / span, -1 / span, 0, 0), exp (1, 0, density, 0) and
// exp2 (1, 0, 0, density^2); see GLRenderer::SetLightUniforms.
inline constexpr const char* kFog = R"(
uniform vec4 uFogColor;
uniform vec4 uFogParams;  // a, b, c, e of the expression above
vec3 ApplyFog(vec3 color, float dist) {
    float f = clamp(uFogParams.x + uFogParams.y * dist, 0.0, 1.0) * exp(-(uFogParams.z + uFogParams.w * dist) * dist);
    return mix(uFogColor.rgb, color, f);
}
)";

// Every mesh is drawn instanced: what differs between the objects sharing a mesh and a
// texture (placement and material) comes per instance, so a shelf of one product is one draw.
// The lit program is built in variants, chosen per draw (GLRenderer::DrawOpaque), so that no
// pixel pays for lookups its draw cannot use: a software rasteriser shades in lock-step
// lanes and runs both sides of a branch. LIT_ALBEDO: 0 white (no texture), 1 one lookup,
// 2 tiled (filtered along the view's slant in the shader, at most TILED_PROBES probes).
// LIT_SHADOWS: 0 none, 1 the still map, 2 the still and the moving map.
inline constexpr const char* kLitVS = R"(
invariant gl_Position;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 iModel;      // 4 to 7
layout(location = 8) in mat3 iNormalMat;  // 8 to 10
layout(location = 11) in vec4 iColor;
layout(location = 12) in vec4 iEmission;  // rgb emission, a smoothness
layout(location = 13) in vec4 iTexShadow; // xy texture scale, z shadow strength
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
flat out vec4 vEmission;
#if LIT_ALBEDO > 0
out vec2 vUV;
#endif
#if LIT_SHADOWS > 0
uniform mat4 uLightViewProj[2];  // orthographic: w stays 1
out vec3 vShadow0;
flat out float vShadowOn;
#endif
#if LIT_SHADOWS > 1
out vec3 vShadow1;
#endif
void main() {
    vec4 w = iModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = iNormalMat * aNormal;
    vColor = aColor * iColor;
    vEmission = iEmission;
#if LIT_ALBEDO > 0
    vUV = aUV * iTexShadow.xy;
#endif
#if LIT_SHADOWS > 0
    vShadowOn = iTexShadow.z;
    vShadow0 = (uLightViewProj[0] * w).xyz;
#endif
#if LIT_SHADOWS > 1
    vShadow1 = (uLightViewProj[1] * w).xyz;
#endif
    gl_Position = uViewProj * w;
}
)";

// Shadow bias grows from 0.0004 facing the light to 0.0012 at grazing angles. The two maps combine
// by min, so overlapping shadows don't darken twice. Faces turned away skip the lookup and keep sh
// = 1, so step() must remove their highlight. Smoothness 0.2 gives exponent 25.6 and strength
// 0.12. In filmic mode albedo and emission are squared here to match the root in Filmic; fog comes
// after the curve, so its colour stays as written. For tiled albedo, a footprint 8 long and 2 wide
// takes 4 probes, at -0.375, -0.125, 0.125 and 0.375 of its long axis, if TILED_PROBES allows.
inline constexpr const char* kLitFS = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
flat in vec4 vEmission;
#if LIT_ALBEDO > 0
in vec2 vUV;
uniform sampler2D uTex;
#endif
#if LIT_SHADOWS > 0
in vec3 vShadow0;           // the light's clip space (an orthographic one)
flat in float vShadowOn;       // 0 none, else the shadow strength
uniform highp sampler2DShadow uShadowMap0;  // what stands still, kept between frames
uniform vec2 uShadowTexel;     // one texel of each map in its uv
#endif
#if LIT_SHADOWS > 1
in vec3 vShadow1;
uniform highp sampler2DShadow uShadowMap1;  // what moved lately, drawn each frame
#endif
uniform vec3 uLightDir;        // where the light travels
uniform vec3 uLightColor;      // colour x intensity
uniform vec3 uAmbSky;
uniform vec3 uAmbEquator;
uniform vec3 uAmbGround;
uniform vec3 uCamPos;
uniform vec3 uInteriorMin;
uniform vec3 uInteriorMax;
uniform vec3 uInteriorLight;
uniform float uTranslucent;    // 1 in the see-through pass: the material's alpha blends
uniform vec2 uToneMap;         // x exposure; y 1: linear light and the filmic curve, 0: as authored
out vec4 fragColor;
// Linear light back to the screen through a filmic curve (a rational fit with a soft toe
// and a shoulder that reaches white only far above it). The curve is applied to the
// brightest channel and the colour scaled with it, so a bright colour keeps its hue and
// saturation instead of washing towards yellow or white. Gamma 2 each way (square in,
// root out): close to sRGB and cheap on a software rasteriser.
vec3 Filmic(vec3 c) {
    float m = max(max(c.r, c.g), c.b);
    float t = clamp(m * (2.51 * m + 0.03) / (m * (2.43 * m + 0.59) + 0.14), 0.0, 1.0);
    return sqrt(c * (t / max(m, 1e-5)));
}
#if LIT_ALBEDO == 0
vec4 Albedo() { return vec4(1.0); }
#elif LIT_ALBEDO == 1
vec4 Albedo() { return texture(uTex, vUV); }
#else
// Anisotropic filtering done in the shader, for rasterisers whose own is slow: as many
// trilinear probes as the pixel's footprint is longer than wide, spread along its long
// axis, each as sharp as the short axis allows, so tiled floors stay crisp into the distance.
vec4 Albedo() {
    vec2 dx = dFdx(vUV), dy = dFdy(vUV);
    float lx = length(dx), ly = length(dy);
    bool xMajor = lx >= ly;
    vec2 major = xMajor ? dx : dy;
    float n = min(ceil(max(lx, ly) / max(min(lx, ly), 1e-8)), float(TILED_PROBES));
    vec2 gx = xMajor ? dx / n : dx, gy = xMajor ? dy : dy / n;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < TILED_PROBES; ++i) {
        if (float(i) >= n) break;
        sum += textureGrad(uTex, vUV + major * ((float(i) + 0.5) / n - 0.5), gx, gy);
    }
    return sum / n;
}
#endif
#if LIT_SHADOWS > 0
// Four bilinear compare lookups spread over a 3x3 texel footprint: soft edges, no stair-steps.
float Pcf(highp sampler2DShadow map, vec3 clip, float texel, float bias) {
    vec3 p = clip * 0.5 + 0.5;
    if (p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float d = 0.75 * texel;
    p.z -= bias;
    float s = texture(map, vec3(p.xy + vec2(-d, -d), p.z));
    s += texture(map, vec3(p.xy + vec2(d, -d), p.z));
    s += texture(map, vec3(p.xy + vec2(-d, d), p.z));
    s += texture(map, vec3(p.xy + vec2(d, d), p.z));
    return s * 0.25;
}
float Shadow(float ndl) {
    if (vShadowOn <= 0.0) return 1.0;
    float bias = mix(0.0012, 0.0004, ndl);
    float s = Pcf(uShadowMap0, vShadow0, uShadowTexel.x, bias);
#if LIT_SHADOWS > 1
    s = min(s, Pcf(uShadowMap1, vShadow1, uShadowTexel.y, bias * 1.5));
#endif
    return mix(1.0, s, vShadowOn);
}
#endif
void main() {
    vec3 n = normalize(vNormal);
    vec4 albedo = Albedo() * vColor;
    vec3 emission = vEmission.rgb;
    if (uToneMap.y > 0.5) {
        albedo.rgb *= albedo.rgb;
        emission *= emission;
    }
    vec3 ambient = n.y > 0.0 ? mix(uAmbEquator, uAmbSky, n.y) : mix(uAmbEquator, uAmbGround, -n.y);
    vec3 inside = smoothstep(uInteriorMin - 0.5, uInteriorMin, vWorld) * (1.0 - smoothstep(uInteriorMax, uInteriorMax + 0.5, vWorld));
    ambient = max(ambient, uInteriorLight * (0.8 + 0.2 * n.y) * inside.x * inside.y * inside.z);
    float ndl = max(dot(n, -uLightDir), 0.0);
#if LIT_SHADOWS > 0
    float sh = ndl > 0.0 ? Shadow(ndl) : 1.0;
#else
    const float sh = 1.0;
#endif
    vec3 v = normalize(uCamPos - vWorld);
    vec3 h = normalize(v - uLightDir);
    float smoothness = vEmission.a;
    float spec = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, smoothness)) * smoothness * 0.6;
    vec3 lit = albedo.rgb * (ambient + uLightColor * ndl * sh) + uLightColor * spec * sh * step(0.0001, ndl);
    lit += emission;
    if (uToneMap.y > 0.5) lit = Filmic(lit * uToneMap.x);
    fragColor = vec4(ApplyFog(lit, length(vWorld - uCamPos)), uTranslucent > 0.5 ? albedo.a : 1.0);
}
)";

// The depth laid before the lit pass: the lit pass's position, computed the same way and
// invariant, so both cover exactly the same pixels.
inline constexpr const char* kPrepassVS = R"(
invariant gl_Position;
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 iModel;
uniform mat4 uViewProj;
void main() {
    vec4 w = iModel * vec4(aPos, 1.0);
    gl_Position = uViewProj * w;
}
)";

// Places instanced casters in the light's clip space. The matrix has to be the one the lit vertex
// shader gets in uLightViewProj for the same map, or its lookups land beside the shadows. The
// instance matrix sits at location 4, as in kLitVS, so both can read the same instance layout.
inline constexpr const char* kDepthVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 iModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * iModel * vec4(aPos, 1.0); }
)";

// Depth comes from the rasterised position; the white output matters only if a colour target is
// written. With no discard and no gl_FragDepth, the hardware remains free to test depth early.
inline constexpr const char* kDepthFS = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Makes one triangle covering the screen from gl_VertexID alone: vertices 0, 1 and 2 land at
// (-1,-1), (3,-1) and (-1,3), so a draw of three vertices needs no attributes. With z equal to w
// the depth is 1, the far plane, so over a buffer cleared to 1 the depth test must accept equal
// values. vDir is used as a direction from the origin, which holds exactly only if the inverse
// matrix leaves out the camera's translation.
inline constexpr const char* kSkyVS = R"(
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 w = uInvViewProj * vec4(p, 1.0, 1.0);
    vDir = w.xyz / w.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Layers are painted back to front: gradient, stars, sun, clouds, horizon fog, each over what came
// before. With sharpness 3, a direction at height 0.5 is already 1 - 0.5^3 = 0.875 of the way to
// the zenith colour. Stars light roughly 0.35% of the direction cells and fade as clouds grow. The
// sun is full inside 0.7 of uSunSize and soft out to uSunSize, which must be above zero for
// smoothstep to be defined. Adding 0.12 to h keeps the cloud projection finite at the horizon,
// where clouds also fade out.
inline constexpr const char* kSkyFS = R"(
in vec3 vDir;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunColor;
uniform vec3 uSunDir;     // towards the sun
uniform float uSunSize;
uniform float uSharpness;
uniform float uClouds;
uniform vec3 uCloudColor;
uniform float uStars;
uniform float uTime;
uniform vec4 uHorizonFog;  // rgb, amount
out vec4 fragColor;
float Hash2(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash2(i), Hash2(i + vec2(1.0, 0.0)), f.x), mix(Hash2(i + vec2(0.0, 1.0)), Hash2(i + vec2(1.0, 1.0)), f.x), f.y);
}
float Fbm(vec2 p) {
    float v = 0.0, a = 0.5;
    for (int i = 0; i < 4; ++i) { v += a * Noise(p); p *= 2.03; a *= 0.5; }
    return v;
}
void main() {
    vec3 d = normalize(vDir);
    float h = d.y;
    vec3 col;
    if (h >= 0.0) {
        float t = 1.0 - pow(1.0 - h, uSharpness);
        col = mix(uHorizon, uZenith, t);
    } else {
        col = mix(uHorizon, uGround, smoothstep(0.0, 0.06, -h));
    }
    float above = smoothstep(-0.02, 0.02, h);
    if (uStars > 0.0 && h > 0.0) {
        vec3 cell = floor(d * 140.0);
        float s = fract(sin(dot(cell, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
        float star = step(0.9965, s) * (0.6 + 0.4 * sin(uTime * 2.0 + s * 80.0));
        col += vec3(star) * uStars * smoothstep(0.0, 0.15, h) * (1.0 - uClouds);
    }
    float sd = dot(d, uSunDir);
    float disc = smoothstep(cos(uSunSize), cos(uSunSize * 0.7), sd);
    float glow = pow(max(sd, 0.0), 48.0) * 0.35 + pow(max(sd, 0.0), 6.0) * 0.12;
    col += uSunColor * (disc + glow) * above;
    if (uClouds > 0.0 && h > 0.0) {
        vec2 p = d.xz / (h + 0.12) * 1.6 + vec2(uTime * 0.01, uTime * 0.004);
        float n = Fbm(p);
        float c = smoothstep(1.0 - uClouds * 0.9 - 0.25, 1.05 - uClouds * 0.9, n) * smoothstep(0.0, 0.2, h);
        col = mix(col, uCloudColor * (0.75 + 0.35 * n), c * 0.92);
    }
    col = mix(col, uHorizonFog.rgb, uHorizonFog.a * (1.0 - smoothstep(0.0, 0.25, abs(h))));
    fragColor = vec4(col, 1.0);
}
)";

// Positions arrive already in world space, so there is no model matrix. Location 1 holds the uv
// here, not the normal as in kLitVS, so the two need different vertex layouts.
inline constexpr const char* kUnlitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vUV = aUV;
    vColor = aColor;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The texture is always sampled, so an untextured draw needs a white one bound. Fog changes only
// rgb and leaves alpha alone: a distant quad takes the fog's colour but keeps its own
// transparency.
inline constexpr const char* kUnlitFS = R"(
in vec2 vUV;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uTex;
uniform vec3 uCamPos;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUV) * vColor;
    fragColor = vec4(ApplyFog(c.rgb, length(vWorld - uCamPos)), c.a);
}
)";

// Multiplying the offset by w cancels the perspective divide, so the shift is the same on screen
// at any distance: offset 0.01 at w = 5 adds 0.05, which divides back to 0.01. All vertices of a
// draw share the offset, so the silhouette moves rather than grows; a rim on every side takes
// several draws with different offsets.
inline constexpr const char* kOutlineVS = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec2 uOffset;  // in normalised device units
void main() {
    vec4 p = uViewProj * uModel * vec4(aPos, 1.0);
    p.xy += uOffset * p.w;
    gl_Position = p;
}
)";

// No fog or filmic curve is applied, so the highlight keeps its given colour at any distance.
inline constexpr const char* kOutlineFS = R"(
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// Maps pixels to clip space with y upwards: on a 1920x1080 screen (0,0) goes to the bottom left
// and (960,540) to the centre. vShape is interpolated, so all corners of a quad must carry the
// same aShape.
inline constexpr const char* kUiVS = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
void main() {
    vUV = aUV;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFS = R"(
in vec2 vUV;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUV);
    if (vShape.w > 1.5) {
        vec2 q = abs(vLocal) - (vShape.xy - vec2(vShape.z));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
        fragColor = t * vColor * vec4(1.0, 1.0, 1.0, clamp(0.5 - d, 0.0, 1.0));
    } else if (vShape.w > 0.5) {
        float a = smoothstep(0.5 - vShape.z, 0.5 + vShape.z, t.a);
        fragColor = vec4(vColor.rgb, vColor.a * a);
    } else {
        fragColor = t * vColor;
    }
}
)";

// World canvases: the UI's quads placed in the scene, depth-tested and fogged. The vertices
// come already placed in the world on the CPU, so every panel in view with the same texture
// goes to the GPU in one draw (GLRendererBatches.cpp). Edges are smoothed by screen-space
// derivatives since their size on the screen changes with distance.
inline constexpr const char* kWorldUiVS = R"(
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

// Uses the modes of kUiFS, so a change to the shape formula belongs in both. Dividing d by its
// change per pixel keeps the edge about one pixel wide: if d changes by 4 per pixel, the fade
// spans 4 local units. The lower limits avoid a division by zero and a zero-width smoothstep. Mode
// 1 ignores vShape.z here. Nearly clear pixels are discarded, so they write neither colour nor
// depth.
inline constexpr const char* kWorldUiFS = R"(
in vec2 vUV;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;
in vec3 vWorld;
uniform sampler2D uTex;
uniform vec3 uCamPos;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUV);
    vec4 c;
    if (vShape.w > 1.5) {
        vec2 q = abs(vLocal) - (vShape.xy - vec2(vShape.z));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
        float aa = max(fwidth(d), 0.0001);
        c = t * vColor * vec4(1.0, 1.0, 1.0, clamp(0.5 - d / aa, 0.0, 1.0));
    } else if (vShape.w > 0.5) {
        float w = clamp(fwidth(t.a) * 0.7, 0.004, 0.5);
        c = vec4(vColor.rgb, vColor.a * smoothstep(0.5 - w, 0.5 + w, t.a));
    } else {
        c = t * vColor;
    }
    if (c.a < 0.004) discard;
    fragColor = vec4(ApplyFog(c.rgb, length(vWorld - uCamPos)), c.a);
}
)";

}  // namespace platform::shaders
