/*
 * Finds, draws, loads and shrinks the images that sprites and surfaces use, and keeps them by
 * name. A look-up goes through one mutex-guarded Library: a stored texture first, then a PNG in
 * the content directory, then a picture computed pixel by pixel. A texture loaded or generated by
 * such a look-up gets a reload function, so its CPU copy can be dropped and fetched again on the
 * next read. Sprites add one step, a registered maker that is asked before the textures. Rows run
 * bottom first in memory, so PNGs are flipped both when read and when written.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"

namespace platform {

namespace {
// Atomic, so textures built on different threads get different ids; the first one gets 1.
std::atomic<uint64_t> g_nextTextureId{1};

// Mixes a cell's coordinates and a seed into a value from 0 to 1, both ends included. It depends
// on nothing else, so a pattern generated again after its pixels were dropped comes out the same.
float Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // 24 bits are kept because a float holds integers of that size exactly.
    return float((h ^ (h >> 16)) & 0xffffff) / float(0xffffff);
}

glm::u8vec4 ToBytes(glm::vec4 c) {
    // Adding 0.5 before the truncating cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128, and
    // 1.0 becomes 255.5, cut to 255.
    c = glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f;
    return glm::u8vec4(c);
}

// --- weather icons ---------------------------------------------------------------
// Drawn from signed distances (in icon units, 0..1, y up) so edges are smooth at any
// size; every shape gets a dark rim so it reads on light and dark panels alike.

float SdCircle(glm::vec2 p, glm::vec2 c, float r) {
    return glm::length(p - c) - r;
}
// Distance to the segment a-b thickened by r, with round ends. h is the nearest point's place
// along the segment, clamped so that points past an end measure to that end. a and b must differ,
// since their squared distance is a divisor.
float SdCapsule(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r) {
    glm::vec2 pa = p - a, ba = b - a;
    float h = glm::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}
// A closed polygon (any winding).
float SdPolygon(glm::vec2 p, const std::vector<glm::vec2>& v) {
    // d stays a squared distance until the return, so one square root is enough. v must have at
    // least one corner.
    float d = glm::dot(p - v[0], p - v[0]);
    float sign = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        glm::vec2 e = v[j] - v[i], w = p - v[i];
        glm::vec2 b = w - e * glm::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // Each edge that a horizontal ray from p crosses flips the sign, so an odd count leaves it
        // negative: inside. Using >= at one end and < at the other counts a shared corner once,
        // and accepting all true or all false covers rising and falling edges alike.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

// One layer of an icon: sd is negative inside the shape, in icon units. Layers are painted in list
// order, later ones over earlier ones.
struct IconShape {
    std::function<float(glm::vec2)> sd;
    glm::vec4 top, bottom;  // a vertical gradient over the icon
};

// Measures in the cloud's own scale, then multiplies by s to return to icon units. Without that,
// at s = 1.25 the 0.028 rim would come out 0.035 wide.
float SdCloud(glm::vec2 p, glm::vec2 o, float s) {
    glm::vec2 q = (p - o) / s;
    float d =
        std::min({SdCircle(q, {-0.17f, 0.0f}, 0.15f), SdCircle(q, {0.02f, 0.08f}, 0.2f),
                  SdCircle(q, {0.2f, -0.01f}, 0.14f), SdCapsule(q, {-0.17f, -0.06f}, {0.2f, -0.06f}, 0.09f)});
    return d * s;
}

// Builds the layers for one icon, back to front. An unknown name gives an empty list, which the
// caller reads as "not a weather icon".
std::vector<IconShape> WeatherShapes(const std::string& name) {
    using V = glm::vec2;
    const glm::vec4 cloudTop(1, 1, 1, 1), cloudBottom(0.78f, 0.82f, 0.88f, 1);
    const glm::vec4 greyTop(0.72f, 0.75f, 0.8f, 1), greyBottom(0.5f, 0.53f, 0.58f, 1);
    const glm::vec4 sunTop(1.0f, 0.86f, 0.25f, 1), sunBottom(1.0f, 0.62f, 0.1f, 1);
    const glm::vec4 blue(0.3f, 0.62f, 1.0f, 1);
    std::vector<IconShape> out;
    auto sun = [&](V c, float r) {
        // Captured by value, because the function is called after this one has returned and its
        // locals are gone.
        out.push_back({[c, r](V p) {
                           float d = SdCircle(p, c, r);
                           // Eight rays 45 degrees apart. With r = 0.19 they end 0.38 from the
                           // centre; the round cap adds 0.032 and the rim 0.028, so the sun
                           // reaches 0.44 and stays inside the icon's half width of 0.5.
                           for (int i = 0; i < 8; ++i) {
                               float a = float(i) * 0.785398f;
                               V dir(std::cos(a), std::sin(a));
                               d = std::min(d,
                                            SdCapsule(p, c + dir * r * 1.45f, c + dir * r * 2.0f, r * 0.17f));
                           }
                           return d;
                       },
                       sunTop, sunBottom});
    };
    auto cloud = [&](V o, float s, glm::vec4 top, glm::vec4 bottom) {
        out.push_back({[o, s](V p) { return SdCloud(p, o, s); }, top, bottom});
    };
    if (name == "Sunny") {
        sun({0.5f, 0.5f}, 0.19f);
    } else if (name == "Cloudy") {
        // The sun goes first so that the cloud covers part of it.
        sun({0.36f, 0.64f}, 0.13f);
        cloud({0.55f, 0.42f}, 1.25f, cloudTop, cloudBottom);
    } else if (name == "Rain" || name == "Storm" || name == "Snow") {
        bool storm = name == "Storm";
        cloud({0.5f, 0.62f}, 1.25f, storm ? greyTop : cloudTop, storm ? greyBottom : cloudBottom);
        if (name == "Rain") {
            for (float x : {0.32f, 0.5f, 0.68f})
                out.push_back({[x](V p) {
                                   return SdCapsule(p, {x + 0.03f, 0.4f}, {x - 0.04f, 0.2f}, 0.035f);
                               },
                               blue, blue * glm::vec4(0.8f, 0.85f, 1, 1)});
        } else if (storm) {
            std::vector<V> bolt{{0.54f, 0.5f},  {0.38f, 0.27f}, {0.49f, 0.27f}, {0.42f, 0.06f},
                                {0.64f, 0.33f}, {0.53f, 0.33f}, {0.61f, 0.5f}};
            // Subtracting 0.008 grows the outline by that much and rounds its outer corners.
            out.push_back({[bolt](V p) { return SdPolygon(p, bolt) - 0.008f; }, sunTop, sunBottom});
        } else {
            for (V c : {V(0.32f, 0.32f), V(0.5f, 0.2f), V(0.68f, 0.32f)})
                out.push_back({[c](V p) {
                                   float d = 1e9f;
                                   // Three bars through the centre, 60 degrees apart, make six
                                   // arms; the extra 0.2 radians tilts the flake off the axes.
                                   for (int i = 0; i < 3; ++i) {
                                       float a = float(i) * 1.0472f + 0.2f;
                                       V dir(std::cos(a) * 0.065f, std::sin(a) * 0.065f);
                                       d = std::min(d, SdCapsule(p, c - dir, c + dir, 0.018f));
                                   }
                                   return d;
                               },
                               glm::vec4(0.85f, 0.95f, 1, 1), glm::vec4(0.65f, 0.85f, 1, 1)});
        }
    } else if (name == "Night") {
        out.push_back(
            {[](V p) {
                 // Taking the maximum with a negated distance cuts the second circle out of the
                 // first, which leaves a crescent open to the upper right.
                 return std::max(SdCircle(p, {0.46f, 0.5f}, 0.28f), -SdCircle(p, {0.6f, 0.6f}, 0.24f));
             },
             glm::vec4(1.0f, 0.96f, 0.75f, 1), glm::vec4(0.95f, 0.85f, 0.5f, 1)});
        for (auto [c, r] : {std::pair{V(0.72f, 0.3f), 0.05f}, std::pair{V(0.8f, 0.72f), 0.035f}})
            out.push_back({[c = c, r = r](V p) {
                               // abs folds the four quadrants into one. The outline reaches 1.4 *
                               // r along an axis but only 0.28 * r in x and y on the diagonal. The
                               // value is not a true distance: along an arm it grows at a quarter
                               // of the rate, so the rim extends further past the tips.
                               V q = glm::abs(p - c);
                               // A four-pointed star: two thin diamonds.
                               return std::min(q.x * 0.25f + q.y, q.x + q.y * 0.25f) - r * 0.35f;
                           },
                           glm::vec4(1, 1, 0.85f, 1), glm::vec4(1, 0.95f, 0.7f, 1)});
    } else if (name == "Fog") {
        cloud({0.5f, 0.64f}, 1.05f, cloudTop, cloudBottom);
        for (auto [y, x0, x1] : {std::tuple{0.36f, 0.2f, 0.8f}, std::tuple{0.24f, 0.28f, 0.86f},
                                 std::tuple{0.12f, 0.14f, 0.66f}})
            out.push_back({[y = y, x0 = x0, x1 = x1](V p) {
                               return SdCapsule(p, {x0, y}, {x1, y}, 0.035f);
                           },
                           greyTop, greyBottom});
    }
    return out;
}

// Not inlined: GCC 12 then warns falsely about freeing the shape list (-Wfree-nonheap-object).
[[gnu::noinline]] std::shared_ptr<Texture> DrawWeatherIcon(const std::string& name) {
    std::vector<IconShape> shapes = WeatherShapes(name);
    // Not a weather name; Generate goes on to its remaining patterns.
    if (shapes.empty()) return nullptr;
    const int n = 128;
    // px is one pixel in icon units, the width over which edges are smoothed.
    const float px = 1.0f / float(n), rim = 0.028f;
    auto t = std::make_shared<Texture>(n, n);
    t->name = name;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            glm::vec2 p = (glm::vec2(x, y) + 0.5f) / float(n);
            glm::vec4 c(0);  // premultiplied
            // Source-over for premultiplied colour: what is already there is kept in the
            // proportion 1 - a.
            auto over = [&c](glm::vec3 rgb, float a) { c = glm::vec4(rgb * a, a) + c * (1 - a); };
            for (const IconShape& s : shapes) {
                float d = s.sd(p);
                // Beyond this both layers below have no coverage, as the rim's has faded out by
                // rim + px / 2.
                if (d > rim + px) continue;
                // The rim colour is laid under the whole shape and the fill goes on top of it.
                // Coverage is 0.5 exactly on the outline and runs from 0 to 1 across one pixel.
                over(glm::vec3(0.12f, 0.14f, 0.2f), 0.85f * glm::clamp((rim - d) / px + 0.5f, 0.0f, 1.0f));
                glm::vec4 fill = glm::mix(s.bottom, s.top, p.y);
                over(glm::vec3(fill), fill.a * glm::clamp(-d / px + 0.5f, 0.0f, 1.0f));
            }
            // Textures hold straight alpha, so the colour is divided by its alpha again; a fully
            // clear pixel would divide by zero.
            glm::vec4 straight = c.a > 0 ? glm::vec4(glm::vec3(c) / c.a, c.a) : glm::vec4(0);
            t->SetPixel(x, y, ToBytes(straight));
        }
    return t;
}

// The procedural textures: shapes for UI sprites, patterns for surfaces.
std::shared_ptr<Texture> Generate(const std::string& name) {
    // Calls fn at each pixel's centre, with p from 0 to 1 and y up, and stores the result. The
    // texture has no reload function yet, so the first SetPixel starts from an empty buffer
    // instead of trying to fetch one.
    auto make = [&](int size, auto fn, bool repeat) {
        auto t = std::make_shared<Texture>(size, size);
        t->name = name;
        t->repeat = repeat;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                glm::vec2 p = (glm::vec2(x, y) + 0.5f) / float(size);
                t->SetPixel(x, y, ToBytes(fn(p, x, y)));
            }
        return t;
    };
    auto disc = [](glm::vec2 p, float r, float soft) {
        // Solid up to r - soft, then falling to 0 at r. A soft of 0.02 is about 1.3 pixels at size
        // 64.
        float d = glm::length(p - 0.5f);
        return glm::clamp((r - d) / soft, 0.0f, 1.0f);
    };
    if (name == "White")
        return make(
            4, [](glm::vec2, int, int) { return glm::vec4(1); }, false);
    if (name == "Circle")
        return make(
            64, [&](glm::vec2 p, int, int) { return glm::vec4(1, 1, 1, disc(p, 0.48f, 0.02f)); }, false);
    if (name == "SoftCircle")
        return make(
            64,
            [&](glm::vec2 p, int, int) {
                float d = glm::length(p - 0.5f) * 2;
                // Squared below for a gentler tail: halfway out a is 0.5 and the alpha 0.25.
                float a = glm::clamp(1 - d, 0.0f, 1.0f);
                return glm::vec4(1, 1, 1, a * a);
            },
            false);
    if (name == "SoftRect")
        // A shade for the floor under a unit: dark across the middle, fading out to every edge.
        return make(
            64,
            [](glm::vec2 p, int, int) {
                // Full strength is reached 0.3 in from an edge. The product makes corners
                // faintest: 0.15 from two edges gives 0.5 * 0.5 = 0.25.
                auto fade = [](float t) { return glm::smoothstep(0.0f, 0.3f, glm::min(t, 1 - t)); };
                return glm::vec4(1, 1, 1, fade(p.x) * fade(p.y));
            },
            false);
    if (name == "Coin")
        return make(
            64,
            [&](glm::vec2 p, int, int) {
                float outer = disc(p, 0.48f, 0.02f), inner = disc(p, 0.36f, 0.02f);
                glm::vec3 rim(0.85f, 0.6f, 0.1f), face(1.0f, 0.84f, 0.25f);
                // A highlight up and left of the centre, full within 0.08 of its middle and gone
                // at 0.48. Added to the face it can pass 1, which ToBytes clamps.
                float shine = glm::clamp(1.2f - glm::length(p - glm::vec2(0.35f, 0.65f)) * 2.5f, 0.0f, 1.0f);
                glm::vec3 c = glm::mix(rim, face + shine * 0.3f, inner);
                return glm::vec4(c, outer);
            },
            false);
    if (name == "Star" || name == "Sparkle")
        return make(
            64,
            [&, sparkle = name == "Sparkle"](glm::vec2 p, int, int) {
                glm::vec2 d = p - 0.5f;
                float r = glm::length(d) * 2, a = std::atan2(d.y, d.x);
                float arms = sparkle ? 4.0f : 5.0f;
                // For the sparkle, |cos 2a| peaks four times a turn, and the 24th power thins the
                // peaks to spikes above a base of 0.15. The star's edge swings between 0.1 and 1.0
                // five times.
                float edge = sparkle ? 0.15f + 0.85f * std::pow(std::abs(std::cos(a * arms * 0.5f)), 24.0f)
                                     : 0.55f + 0.45f * std::cos(a * arms);
                float alpha = glm::clamp((edge - r) * 12.0f, 0.0f, 1.0f);
                // A soft core out to a third of the radius fills the middle, where the spikes
                // meet.
                if (sparkle) alpha = glm::max(alpha, glm::clamp(1 - r * 3, 0.0f, 1.0f));
                return glm::vec4(1, 1, 1, alpha);
            },
            false);
    if (name == "Checker")
        return make(
            64,
            [](glm::vec2, int x, int y) {
                // Squares of 8 pixels, eight across: the even count keeps the colours alternating
                // where the texture wraps.
                bool on = ((x / 8) + (y / 8)) % 2 == 0;
                return on ? glm::vec4(1) : glm::vec4(0.8f, 0.8f, 0.8f, 1);
            },
            true);
    if (name == "Tiles")
        return make(
            128,
            [](glm::vec2 p, int x, int y) {
                // Four tiles across, 32 pixels each. A tile's first pixel centre lies at 0.016 and
                // the next at 0.047, so the 0.03 limit makes the grout one pixel wide.
                glm::vec2 f = glm::fract(p * 4.0f);
                bool grout = f.x < 0.03f || f.y < 0.03f;
                // Dividing by the tile size gives all pixels of a tile the same hash, hence one
                // shade from 0.94 to 1 per tile.
                float n = 0.94f + 0.06f * Hash(x / 32, y / 32, 3);
                return grout ? glm::vec4(0.7f, 0.7f, 0.72f, 1) : glm::vec4(n, n, n, 1);
            },
            true);
    if (name == "Noise")
        return make(
            128,
            [](glm::vec2, int x, int y) {
                float n = 0.85f + 0.15f * Hash(x, y, 7);
                return glm::vec4(n, n, n, 1);
            },
            true);
    if (name == "GuideArrows")
        // A band with soft edges and one chevron pointing along +u; repeated along a line.
        return make(
            64,
            [](glm::vec2 p, int, int) {
                // 0 on the centre line, 1 at both long edges. Adding it to u below shifts the band
                // back by up to 0.35 towards the edges, so the middle leads and forms the tip;
                // fract carries the shape across the wrap.
                float dy = std::abs(p.y - 0.5f) * 2;
                float edge = glm::clamp((1 - dy) / 0.3f, 0.0f, 1.0f);
                float f = glm::fract(p.x + dy * 0.35f);
                float chevron = glm::smoothstep(0.42f, 0.5f, f) * (1 - glm::smoothstep(0.78f, 0.86f, f));
                // The band keeps at least half strength between chevrons, so a repeated line has
                // no gaps.
                float a = edge * glm::max(0.5f, chevron);
                return glm::vec4(1, 1, 1, a);
            },
            true);
    // nullptr here only means the name is not a weather icon, so the search goes on.
    if (auto icon = DrawWeatherIcon(name)) return icon;
    if (name == "Wood")
        return make(
            128,
            [](glm::vec2 p, int x, int y) {
                // 18 whole rings across, so the left and right edges join when repeated. The inner
                // sine bends them by up to 0.6 of a ring.
                float rings = 0.5f + 0.5f * std::sin((p.x * 18 + std::sin(p.y * 6) * 0.6f) * 6.2832f);
                // y / 4 gives four rows in a column the same hash, which stretches the grain along
                // y.
                float n = 0.78f + 0.12f * rings + 0.06f * Hash(x, y / 4, 11);
                return glm::vec4(n, n * 0.93f, n * 0.86f, 1);
            },
            true);
    return nullptr;
}

// The mutex guards all the other members. It is not recursive, so code already holding it calls
// FindOrLoad and not GetTexture.
struct Library {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Texture>> textures;
    std::map<std::string, std::shared_ptr<Sprite>> sprites;
    // Names already logged as failing, so that asking again does not log again.
    std::set<std::string> reported;
    std::function<std::shared_ptr<Sprite>(const std::string&)> spriteMaker;
};
// A function-local static is built on the first call, whichever thread makes it, and only once.
Library& Lib() {
    static Library lib;
    return lib;
}

// The running engine's directory wins; without an engine, or when its path is empty, the directory
// compiled in is used.
std::string ContentDir() {
    if (Engine* e = Engine::CurrentOrNull(); e && !e->contentDir().empty()) return e->contentDir();
    return MINIMART_CONTENT_DIR;
}

// The caller must hold lib.mutex. Stored textures, including registered ones, come before files. A
// failure is not stored, so a later call tries the file and the patterns again.
std::shared_ptr<Texture> FindOrLoad(Library& lib, const std::string& name) {
    if (auto it = lib.textures.find(name); it != lib.textures.end()) return it->second;
    // A picture in content/textures wins over a drawn one of the same name.
    std::string error = "no such built-in texture or file";
    std::string path = ContentDir() + "/textures/" + name + ".png";
    std::shared_ptr<Texture> t;
    // A name containing ".." is not looked up as a file and goes straight to Generate.
    if (name.find("..") == std::string::npos && FileExists(path)) {
        t = TextureLibrary::LoadPng(path, error);
        if (!t && lib.reported.insert(name).second)
            Log::Error("texture \"" + name + "\": " + error + " (" + path + "), the built-in one is used");
    }
    // Both reload functions capture just the path or the name, not t: a texture owning a
    // shared_ptr to itself would not be freed. They use nothing from the Library, so they do not
    // need its lock.
    if (t) {
        // Read again from the file once the renderer has dropped the CPU copy.
        t->reload = [path](std::vector<uint8_t>& out) {
            std::string why;
            std::shared_ptr<Texture> again = TextureLibrary::LoadPng(path, why);
            if (!again) {
                Log::Error("texture file " + path + ": " + why);
                return false;
            }
            // The size is checked by Texture::pixels(), which turns down a file that has since
            // changed its dimensions.
            out = again->pixels();
            return true;
        };
    } else if ((t = Generate(name))) {
        t->reload = [name](std::vector<uint8_t>& out) {
            std::shared_ptr<Texture> again = Generate(name);
            if (again) out = again->pixels();
            return again != nullptr;
        };
    }
    if (!t) {
        if (lib.reported.insert(name).second)
            Log::Error("texture \"" + name + "\": " + error + " (" + path + ")");
        return nullptr;
    }
    // LoadPng does not set a name, so it is given here for both sources.
    t->name = name;
    lib.textures[name] = t;
    return t;
}
}  // namespace

// Sizes below 1 become 1, so byteSize() is at least one byte and an empty buffer can be told from
// a filled one. No pixels are allocated yet.
Texture::Texture(int width, int height, TextureFormat format)
    : width_(width < 1 ? 1 : width), height_(height < 1 ? 1 : height), format_(format), id_(g_nextTextureId++) {}

// Fetches a dropped copy on demand, which is why the buffer and flags are mutable. Without a
// reload function, or after a failed one, the result may be empty, so check its size before
// indexing.
const std::vector<uint8_t>& Texture::pixels() const {
    if (!HasPixels() && reload && !reloading_ && !reloadFailed_) {
        // Set while the source runs: if that reads this same texture, the inner call returns the
        // empty copy instead of recursing without end.
        reloading_ = true;
        std::vector<uint8_t> fresh;
        if (reload(fresh) && fresh.size() == byteSize()) {
            pixels_ = std::move(fresh);
        } else {
            Log::Error("texture \"" + name + "\": its pixels could not be read again");
            reloadFailed_ = true;  // said once: it draws white from now on
        }
        reloading_ = false;
    }
    return pixels_;
}

std::vector<uint8_t>& Texture::MutablePixels() {
    // Brings a dropped copy back first, so that changing a few pixels keeps the rest.
    pixels();
    // Counted per call, not per write: changes made later through a kept reference do not raise it
    // again.
    ++version;
    return pixels_;
}

bool Texture::DropPixels() const {
    // Without a reload function the pixels could not be recovered, so they are kept.
    if (!reload || !HasPixels()) return false;
    // Swapping with a temporary gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(pixels_);
    return true;
}

void Texture::SetPixel(int x, int y, glm::u8vec4 c) {
    // Tested before MutablePixels, so a write outside the texture changes neither the pixels nor
    // the version.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::vector<uint8_t>& px = MutablePixels();
    // The first write allocates the whole buffer as zeros, that is, fully transparent.
    if (px.size() != byteSize()) px.assign(byteSize(), 0);
    if (format_ == TextureFormat::Alpha8) {
        px[size_t(y) * width_ + x] = c.a;
        return;
    }
    // Four bytes a pixel: in a texture 4 wide, (1, 2) is pixel 9 and starts at byte 36.
    uint8_t* p = &px[(size_t(y) * width_ + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

glm::u8vec4 Texture::GetPixel(int x, int y) const {
    const std::vector<uint8_t>& px = pixels();
    // Transparent black stands for a position outside the texture and for pixels that are not on
    // the CPU.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || px.size() != byteSize()) return {0, 0, 0, 0};
    if (format_ == TextureFormat::Alpha8) return {255, 255, 255, px[size_t(y) * width_ + x]};
    const uint8_t* p = &px[(size_t(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Each pass halves both sides, rounding down but not below 1, and reads the level made before it:
// 5x3 gives 2x1, then 1x1. The base is not in the result, so a 1x1 base returns an empty list.
std::vector<std::vector<uint8_t>> BuildMipChain(const uint8_t* base, int width, int height, int channels) {
    std::vector<std::vector<uint8_t>> levels;
    const uint8_t* src = base;
    int sw = width, sh = height;
    while (sw > 1 || sh > 1) {
        const int dw = std::max(1, sw / 2), dh = std::max(1, sh / 2);
        std::vector<uint8_t> dst(size_t(dw) * dh * size_t(channels));
        const size_t srow = size_t(sw) * channels;
        // A side that is already 1 counts as exact too: its step becomes 0 below, so both samples
        // read the same texel.
        if ((sw == 2 * dw || sw == 1) && (sh == 2 * dh || sh == 1)) {
            // Exact halves: a linear sample between each 2x2 block, rounded per step the
            // way Mesa's blit filter does, so a chain built here is the one it built.
            const int xs = sw == 1 ? 0 : 1, ys = sh == 1 ? 0 : 1;
            for (int y = 0; y < dh; ++y) {
                const uint8_t* r0 = src + size_t(y * (1 + ys)) * srow;
                const uint8_t* r1 = r0 + size_t(ys) * srow;
                uint8_t* out = &dst[size_t(y) * dw * channels];
                for (int x = 0; x < dw; ++x) {
                    const size_t a = size_t(x * (1 + xs)) * channels, b = a + size_t(xs) * channels;
                    for (int c = 0; c < channels; ++c) {
                        auto lerp = [](unsigned p, unsigned q) { return (p + q + 1) >> 1; };  // halfway, rounded up
                        // Three rounded steps differ from one average: 0, 1, 0, 0 gives 1, then 1,
                        // where the plain mean of 0.25 would round to 0.
                        out[size_t(x) * channels + c] =
                            uint8_t(lerp(lerp(r0[a + c], r0[b + c]), lerp(r1[a + c], r1[b + c])));
                    }
                }
            }
        } else {
            // Odd sizes: sample the level above bilinearly at each new texel's centre.
            auto at = [&](int x, int y, int c) {
                // Needed when a side is 1: the neighbour at index 1 does not exist and is read as
                // texel 0.
                x = std::clamp(x, 0, sw - 1), y = std::clamp(y, 0, sh - 1);
                return float(src[size_t(y) * srow + size_t(x) * channels + c]);
            };
            for (int y = 0; y < dh; ++y) {
                // Maps the new texel's centre into the level above. For 5 rows to 2, row 0 lands
                // at 0.5 * 2.5 - 0.5 = 0.75, a blend of rows 0 and 1 with weight 0.75 on row 1.
                const float fy = (float(y) + 0.5f) * float(sh) / float(dh) - 0.5f;
                const int y0 = int(std::floor(fy));
                const float ty = fy - float(y0);
                for (int x = 0; x < dw; ++x) {
                    const float fx = (float(x) + 0.5f) * float(sw) / float(dw) - 0.5f;
                    const int x0 = int(std::floor(fx));
                    const float tx = fx - float(x0);
                    for (int c = 0; c < channels; ++c) {
                        float top = at(x0, y0, c) * (1 - tx) + at(x0 + 1, y0, c) * tx;
                        float bottom = at(x0, y0 + 1, c) * (1 - tx) + at(x0 + 1, y0 + 1, c) * tx;
                        dst[(size_t(y) * dw + x) * channels + c] = uint8_t(top * (1 - ty) + bottom * ty + 0.5f);
                    }
                }
            }
        }
        levels.push_back(std::move(dst));
        // Taken from the stored vector, since dst has been moved from.
        src = levels.back().data();
        sw = dw, sh = dh;
    }
    return levels;
}

// An empty name falls back to the texture's. A null texture is accepted and leaves the size at 0.
// t is moved last because the lines before still read it.
std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> t, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->name = name.empty() && t ? t->name : std::move(name);
    if (t) s->size = glm::vec2(t->width(), t->height());
    s->texture = std::move(t);
    return s;
}

std::shared_ptr<Texture> TextureLibrary::GetTexture(const std::string& name) {
    if (name.empty()) return nullptr;
    Library& lib = Lib();
    // Held while a file is read or a pattern drawn, so two threads asking for one name do not both
    // make it.
    std::lock_guard lock(lib.mutex);
    return FindOrLoad(lib, name);
}

// The order is stored sprite, then maker, then a sprite over a whole texture of that name.
// Whichever succeeds is stored, so later calls return the same object.
std::shared_ptr<Sprite> TextureLibrary::GetSprite(const std::string& name) {
    if (name.empty()) return nullptr;
    Library& lib = Lib();
    std::function<std::shared_ptr<Sprite>(const std::string&)> maker;
    {
        std::lock_guard lock(lib.mutex);
        if (auto it = lib.sprites.find(name); it != lib.sprites.end()) return it->second;
        // Copied under the lock, so SetSpriteMaker can replace the stored one while this copy
        // runs.
        maker = lib.spriteMaker;
    }
    // Outside the lock: the maker draws, and its drawing may look up textures.
    std::shared_ptr<Sprite> made = maker ? maker(name) : nullptr;
    std::lock_guard lock(lib.mutex);
    // Looked up again because another thread may have stored this name while the lock was free;
    // the first one stored wins and made is discarded.
    if (auto it = lib.sprites.find(name); it != lib.sprites.end()) return it->second;
    if (made) return lib.sprites[name] = made;
    auto t = FindOrLoad(lib, name);
    if (!t) return nullptr;
    auto s = Sprite::FromTexture(t, name);
    lib.sprites[name] = s;
    return s;
}

// Replaces an entry of the same name. Sprites already stored keep the texture they hold.
void TextureLibrary::RegisterTexture(const std::string& name, std::shared_ptr<Texture> t) {
    std::lock_guard lock(Lib().mutex);
    Lib().textures[name] = std::move(t);
}

void TextureLibrary::RegisterSprite(const std::string& name, std::shared_ptr<Sprite> s) {
    std::lock_guard lock(Lib().mutex);
    Lib().sprites[name] = std::move(s);
}

std::shared_ptr<Texture> TextureLibrary::LoadPng(const std::string& path, std::string& error) {
    std::string bytes;
    if (!ReadFile(path, bytes)) {
        error = "cannot read the file";
        return nullptr;
    }
    int w = 0, h = 0, n = 0;
    // PNG rows come top first; flipping them puts the bottom row first, as Texture expects.
    stbi_set_flip_vertically_on_load(1);
    // The final 4 makes the decoder deliver RGBA whatever the file holds; n receives the file's
    // own channel count.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) {
        error = std::string("not a readable PNG: ") + stbi_failure_reason();
        return nullptr;
    }
    auto t = std::make_shared<Texture>(w, h);
    // The decoder's buffer is copied, so it can be freed right after.
    t->MutablePixels().assign(data, data + size_t(w) * h * 4);
    stbi_image_free(data);
    return t;
}

// Affects only names not stored yet; an empty function turns this step off.
void TextureLibrary::SetSpriteMaker(std::function<std::shared_ptr<Sprite>(const std::string&)> maker) {
    std::lock_guard lock(Lib().mutex);
    Lib().spriteMaker = std::move(maker);
}

// The sprite maker stays registered. Textures still held elsewhere live on, while the next look-up
// makes a new one with a new id. Clearing the reported names lets failures be logged again.
void TextureLibrary::Clear() {
    std::lock_guard lock(Lib().mutex);
    Lib().textures.clear();
    Lib().sprites.clear();
    Lib().reported.clear();
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // A buffer that is too short would be read past its end; a longer one is accepted and its
    // extra bytes ignored.
    if (rgba.size() < size_t(width) * height * 4) return false;
    std::string out;
    // Receives the encoded file in pieces. It is gathered in memory first, so a failed encoding
    // returns before the target file is touched.
    auto sink = [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size_t(size));
    };
    // PNG rows go top first.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png_to_func(sink, &out, width, height, 4, rgba.data(), width * 4)) return false;
    return WriteFileAtomically(path, out);
}

}  // namespace platform
