/*
 * Keeps built navigation meshes on disk under names made from a hash of their input.
 * BuildNavMeshCached looks in the baked folder, then in the writable one, and passes a file found
 * there to FromFile, which checks it and starts a mesh and a query from its bytes. If neither
 * serves, the mesh is built, its tile is written behind a Header, and Prune drops the oldest
 * files.
 */
#include "platform/nav/NavMeshCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"

namespace platform {

namespace {

// Hashed into each key as well as written to the header, so changing it leaves older files
// unmatched.
constexpr char kMagic[8] = {'M', 'M', 'N', 'A', 'V', 'M', '0', '1'};
constexpr size_t kKeep = 8;  // meshes kept: a few stores' worth of shelf layouts

struct Header {
    char magic[8];
    uint64_t key;
    uint64_t dataSize;
    uint64_t dataHash;
    int64_t polygons;
};

// Passing an earlier result as h chains several blocks into one hash.
uint64_t Fnv(const void* p, size_t n, uint64_t h = 1469598103934665603ull) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

uint64_t KeyOf(const NavGeometry& g, const NavBuildSettings& s) {
    uint64_t h = Fnv(kMagic, sizeof kMagic);
    const float settings[] = {s.cellSize, s.cellHeight, s.agentHeight, s.agentRadius, s.agentMaxClimb, s.agentMaxSlope};
    h = Fnv(settings, sizeof settings, h);
    // The counts mark where one array ends and the next begins, so the same bytes split
    // differently give another key.
    uint64_t counts[] = {g.verts.size(), g.tris.size(), g.walkable.size()};
    h = Fnv(counts, sizeof counts, h);
    h = Fnv(g.verts.data(), g.verts.size() * sizeof(float), h);
    h = Fnv(g.tris.data(), g.tris.size() * sizeof(int), h);
    return Fnv(g.walkable.data(), g.walkable.size(), h);
}

std::unique_ptr<NavMeshBuild> FromFile(const std::string& text, uint64_t key) {
    Header h{};
    if (text.size() < sizeof h) return nullptr;
    std::memcpy(&h, text.data(), sizeof h);
    // The size is compared before the hash runs, so hashing never reads past the end of a file cut
    // short.
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.key != key || h.dataSize != text.size() - sizeof h ||
        h.dataSize == 0 || Fnv(text.data() + sizeof h, size_t(h.dataSize)) != h.dataHash)
        return nullptr;
    auto out = std::make_unique<NavMeshBuild>();
    // Has to come from dtAlloc: with DT_TILE_FREE_DATA the mesh later frees it with dtFree.
    auto* data = static_cast<unsigned char*>(dtAlloc(int(h.dataSize), DT_ALLOC_PERM));
    if (!data) return nullptr;
    std::memcpy(data, text.data() + sizeof h, size_t(h.dataSize));
    out->mesh = dtAllocNavMesh();
    if (!out->mesh || dtStatusFailed(out->mesh->init(data, int(h.dataSize), DT_TILE_FREE_DATA))) {
        dtFree(data);
        return nullptr;
    }
    out->query = dtAllocNavMeshQuery();
    if (!out->query || dtStatusFailed(out->query->init(out->mesh, 4096))) return nullptr;
    out->polygons = int(h.polygons);
    return out;
}

void Prune(const std::string& folder) {
    std::error_code ec;
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
    for (auto& e : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = e.path().filename().string();
        if (name.rfind("navmesh-", 0) == 0 && e.path().extension() == ".bin")
            files.push_back({e.last_write_time(ec), e.path()});
    }
    if (files.size() <= kKeep) return;
    std::sort(files.begin(), files.end());
    // Oldest first: with 10 files and kKeep at 8, indices 0 and 1 are removed.
    for (size_t i = 0; i + kKeep < files.size(); ++i) std::filesystem::remove(files[i].second, ec);
}

}  // namespace

std::unique_ptr<NavMeshBuild> BuildNavMeshCached(const NavGeometry& geometry, const NavBuildSettings& settings,
                                                 const std::string& folder, const std::string& baked) {
    if (folder.empty() && baked.empty()) return BuildNavMesh(geometry, settings);
    const uint64_t key = KeyOf(geometry, settings);
    char name[40];
    // The slash lets either folder stand in front. The text is 9 + 16 + 4 = 29 characters, so it
    // fits with its terminator.
    std::snprintf(name, sizeof name, "/navmesh-%016llx.bin", static_cast<unsigned long long>(key));
    const std::string path = folder + name;
    for (const std::string& dir : {baked, folder}) {
        if (dir.empty()) continue;
        std::string text, file = dir + name;
        if (!FileExists(file) || !ReadFile(file, text)) continue;
        if (auto cached = FromFile(text, key)) return cached;
        Log::Warning("navigation: the kept mesh " + file + " is damaged; building it again");
    }
    if (folder.empty()) return BuildNavMesh(geometry, settings);
    auto built = BuildNavMesh(geometry, settings);
    const dtNavMesh* mesh = built->mesh;
    const dtMeshTile* tile = mesh && mesh->getMaxTiles() > 0 ? mesh->getTile(0) : nullptr;
    // A build that left no mesh is not stored; the caller gets it back with its error text.
    if (!tile || !tile->data || tile->dataSize <= 0) return built;
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.key = key;
    h.dataSize = uint64_t(tile->dataSize);
    h.dataHash = Fnv(tile->data, size_t(tile->dataSize));
    h.polygons = built->polygons;
    std::string file(reinterpret_cast<const char*>(&h), sizeof h);
    file.append(reinterpret_cast<const char*>(tile->data), size_t(tile->dataSize));
    // A cache: losing it to a crash costs one build, so no fsync.
    if (EnsureDirectory(folder) && WriteFileAtomically(path, file, FileSync::OnRename)) Prune(folder);
    return built;
}

}  // namespace platform
