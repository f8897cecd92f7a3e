#pragma once
// A ray against one primitive shape in the shape's own space: origin o, unit
// direction d. Each answers the first entry at 0 <= t <= maxT with its outward
// normal; a ray that starts inside the shape does not hit it (a player standing in a
// trigger-sized box still picks what is in front of him). Plain math, no Bullet, so
// the ray casts' answers can be checked case by case.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Transform.h"

namespace platform {

// An axis-aligned box about the origin with half extents h.
inline bool RayBox(const Vec3& o, const Vec3& d, const Vec3& h, float maxT, float& t, Vec3& n) {
    float tmin = 0, tmax = maxT;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
        float s = -1;
        if (t1 > t2) std::swap(t1, t2), s = 1;
        if (t1 > tmin) tmin = t1, axis = i, sign = s;
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axis < 0) return false;  // inside
    t = tmin;
    n = Vec3(0);
    n[axis] = sign;
    return true;
}

// A sphere of radius r about c.
inline bool RaySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r, float maxT, float& t, Vec3& n) {
    Vec3 m = o - c;
    float b = glm::dot(m, d);
    float cc = glm::dot(m, m) - r * r;
    if (cc <= 0) return false;  // inside
    if (b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    float tt = -b - std::sqrt(disc);
    if (tt < 0 || tt > maxT) return false;
    t = tt;
    n = (o + d * tt - c) * (1.0f / r);
    return true;
}

// A capsule of radius r along the axis `axis` (0, 1, 2), its two sphere centres
// halfHeight either side of the origin.
inline bool RayCapsule(const Vec3& o, const Vec3& d, int axis, float halfHeight, float r, float maxT,
                       float& t, Vec3& n) {
    // Inside the capsule: no hit.
    Vec3 a(0), b(0);
    a[axis] = -halfHeight;
    b[axis] = halfHeight;
    float along = std::clamp(o[axis], -halfHeight, halfHeight);
    Vec3 nearest(0);
    nearest[axis] = along;
    Vec3 off = o - nearest;
    if (glm::dot(off, off) <= r * r) return false;
    bool hit = false;
    float best = maxT;
    Vec3 bestN(0);
    // The side: an infinite cylinder clipped to the segment.
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    float A = d[u] * d[u] + d[v] * d[v];
    if (A > 1e-12f) {
        float B = o[u] * d[u] + o[v] * d[v];
        float C = o[u] * o[u] + o[v] * o[v] - r * r;
        float disc = B * B - A * C;
        if (disc >= 0) {
            float tt = (-B - std::sqrt(disc)) / A;
            float y = o[axis] + d[axis] * tt;
            if (tt >= 0 && tt <= best && y >= -halfHeight && y <= halfHeight) {
                best = tt;
                bestN = Vec3(0);
                bestN[u] = (o[u] + d[u] * tt) / r;
                bestN[v] = (o[v] + d[v] * tt) / r;
                hit = true;
            }
        }
    }
    for (const Vec3& c : {a, b}) {
        float tt;
        Vec3 nn;
        if (RaySphere(o, d, c, r, best, tt, nn) && tt <= best) {
            best = tt;
            bestN = nn;
            hit = true;
        }
    }
    if (!hit) return false;
    t = best;
    n = bestN;
    return true;
}

}  // namespace platform
