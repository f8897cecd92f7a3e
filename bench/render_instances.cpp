// What a draw costs the driver per instance against the same triangles merged into one
// mesh: N small boxes (a shelf product's size on screen) drawn as N instances of one box,
// as one pre-transformed mesh, and as one pre-transformed mesh through the instanced
// shader with a single instance. On Mesa's software renderer the vertex work runs on the
// calling thread, so main-thread CPU per frame is the figure to read.
//   bench_render_instances --benchmark_filter=Merged
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <ctime>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "BenchWindow.h"
#include "platform/render/Mesh.h"

using namespace platform;

namespace {
// The matrix inputs take one location per column: iModel fills 4 to 7, iNormalMat 8 to 10, and
// iColor follows at 11. InstanceAttribs sets up these same numbers, so a change here must be made
// there too.
const char* kInstancedVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 iModel;
layout(location = 8) in mat3 iNormalMat;
layout(location = 11) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
void main() {
    vec4 w = iModel * vec4(aPos, 1.0);
    vNormal = iNormalMat * aNormal;
    vColor = aColor * iColor;
    vUV = aUV;
    gl_Position = uViewProj * w;
}
)";
// The positions and normals arrive already transformed, so only uViewProj is applied. The outputs
// match those of kInstancedVS, which lets both link with kFS.
const char* kMergedVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
void main() {
    vNormal = aNormal;
    vColor = aColor;
    vUV = aUV;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
// The light depends only on how far the normal points up: y of 1 gives full colour, 0 gives half
// and -1 gives black. It is normalized again because interpolation can change its length.
const char* kFS = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb * (0.5 + 0.5 * normalize(vNormal).y), 1.0); }
)";

uint32_t Program(const char* vs, const char* fs) {
    auto sh = [](GLenum type, const char* src) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint p = glCreateProgram();
    GLuint v = sh(GL_VERTEX_SHADER, vs), f = sh(GL_FRAGMENT_SHADER, fs);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // A shader attached to a program is only marked for deletion here; it goes away when Draw
    // deletes the program.
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

// Uploaded as raw bytes and read back through the offsets in InstanceAttribs. With glm's packed
// types it is 64 + 36 + 16 = 116 bytes, which is also the stride.
struct Inst {
    glm::mat4 model;
    glm::mat3 normal;
    glm::vec4 color;
};

// Each pointer call records the buffer bound to GL_ARRAY_BUFFER at that moment into the bound
// vertex array, so both must be bound before this is called.
void VertexAttribs() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, color));
}

// Needs the instance buffer bound to GL_ARRAY_BUFFER. The vertex pointers set earlier keep their
// own buffer, as the binding is captured per attribute.
void InstanceAttribs() {
    // One vec4 column per location: c = 2 sets location 6 at byte 32 of the instance.
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(GLuint(4 + c));
        glVertexAttribPointer(GLuint(4 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Inst),
                              (void*)(offsetof(Inst, model) + sizeof(glm::vec4) * size_t(c)));
        // A divisor of 1 moves the attribute on once per instance; with the default of 0 it would
        // move on with every vertex.
        glVertexAttribDivisor(GLuint(4 + c), 1);
    }
    // The normal matrix has vec3 columns, so the step is 12 bytes: c = 2 sets location 10 at byte
    // 64 + 24 = 88.
    for (int c = 0; c < 3; ++c) {
        glEnableVertexAttribArray(GLuint(8 + c));
        glVertexAttribPointer(GLuint(8 + c), 3, GL_FLOAT, GL_FALSE, sizeof(Inst),
                              (void*)(offsetof(Inst, normal) + sizeof(glm::vec3) * size_t(c)));
        glVertexAttribDivisor(GLuint(8 + c), 1);
    }
    glEnableVertexAttribArray(11);
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, sizeof(Inst), (void*)offsetof(Inst, color));
    glVertexAttribDivisor(11, 1);
}

// Picks three things in Draw: the mesh (one box or all of them), the vertex shader, and the draw
// call with its instance count. MergedOneInstance differs from Merged only in the shader and the
// instanced call, which separates their cost from that of many instances.
enum class Mode { Instanced, Merged, MergedOneInstance };

// n boxes of 8 cm in a grid 3 m in front of the camera.
void Draw(benchmark::State& state, Mode mode) {
    benchwindow::Window& w = benchwindow::The();
    if (!w.ok) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int n = int(state.range(0));
    MeshData box = shapes::Box(glm::vec3(0.08f, 0.12f, 0.05f));
    std::vector<Inst> inst(static_cast<size_t>(n));
    MeshData merged;
    // The smallest square grid that holds n boxes: 500 gives 23 (22 * 22 is only 484) and 4000
    // gives 64.
    int side = 1;
    while (side * side < n) ++side;
    for (int i = 0; i < n; ++i) {
        // Column i % side and row i / side, spread over x from -1.5 and y from -1. With side 23,
        // box 24 is in column 1, row 1, at about (-1.37, -0.91).
        glm::vec3 p(-1.5f + 3.0f * float(i % side) / float(side), -1.0f + 2.0f * float(i / side) / float(side), 0);
        inst[size_t(i)].model = glm::rotate(glm::translate(glm::mat4(1), p), 0.3f, glm::vec3(0, 1, 0));
        // The model only rotates and moves, so its upper 3x3 turns normals correctly as it is. A
        // non-uniform scale would need the inverse transpose.
        inst[size_t(i)].normal = glm::mat3(inst[size_t(i)].model);
        inst[size_t(i)].color = glm::vec4(0.8f, 0.5f, 0.3f, 1);
        merged.Append(box, inst[size_t(i)].model, inst[size_t(i)].color);
    }
    // Both meshes live until the end of the function, so the reference stays valid for the upload
    // and for each frame.
    const MeshData& mesh = mode == Mode::Instanced ? box : merged;
    uint32_t prog = Program(mode == Mode::Merged ? kMergedVS : kInstancedVS, kFS);
    GLuint vao, vbo, ibo, ivbo;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glGenBuffers(1, &ivbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(Vertex)), mesh.vertices.data(),
                 GL_STATIC_DRAW);
    VertexAttribs();
    // The element buffer binding is stored in the vertex array, so vao has to be bound already,
    // and frame need not bind it again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * 4), mesh.indices.data(), GL_STATIC_DRAW);
    if (mode != Mode::Merged) {
        // An identity transform and a white tint leave the merged vertices unchanged, so the
        // instanced shader draws the same picture from them.
        Inst one{glm::mat4(1), glm::mat3(1), glm::vec4(1)};
        glBindBuffer(GL_ARRAY_BUFFER, ivbo);
        if (mode == Mode::Instanced)
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(inst.size() * sizeof(Inst)), inst.data(), GL_STATIC_DRAW);
        else
            glBufferData(GL_ARRAY_BUFFER, sizeof one, &one, GL_STATIC_DRAW);
        InstanceAttribs();
    }
    // At 3 m a 60 degree view reaches about 1.73 up and 3.08 sideways, so the whole grid is on
    // screen and no mode gains from clipped boxes.
    glm::mat4 vp = glm::perspective(glm::radians(60.0f), 1280.0f / 720.0f, 0.1f, 100.0f) *
                   glm::lookAt(glm::vec3(0, 0, 3), glm::vec3(0), glm::vec3(0, 1, 0));
    glUseProgram(prog);
    // glUniformMatrix4fv writes to the program in use, so glUseProgram must come first.
    glUniformMatrix4fv(glGetUniformLocation(prog, "uViewProj"), 1, GL_FALSE, glm::value_ptr(vp));
    glViewport(0, 0, 1280, 720);
    glEnable(GL_DEPTH_TEST);
    auto frame = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (mode == Mode::Instanced)
            glDrawElementsInstanced(GL_TRIANGLES, GLsizei(mesh.indices.size()), GL_UNSIGNED_INT, nullptr, n);
        else if (mode == Mode::MergedOneInstance)
            glDrawElementsInstanced(GL_TRIANGLES, GLsizei(mesh.indices.size()), GL_UNSIGNED_INT, nullptr, 1);
        else
            glDrawElements(GL_TRIANGLES, GLsizei(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
        w.gl.Swap();
        // Waits for the frame's drawing to end, so no work is left over for the next iteration to
        // pay for.
        glFinish();
    };
    // Untimed frames take the first-use costs; the CPU clock is read after them so that the
    // average covers just the measured loop.
    for (int i = 0; i < 5; ++i) frame();
    double cpu0 = benchwindow::CpuMs(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) frame();
    state.counters["main_thread_cpu_ms"] = (benchwindow::CpuMs(CLOCK_THREAD_CPUTIME_ID) - cpu0) / double(state.iterations());
    state.counters["triangles"] = double(n) * double(box.indices.size() / 3);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    // In Merged mode ivbo was generated but never filled; its name still has to be released.
    GLuint bufs[] = {vbo, ibo, ivbo};
    glDeleteBuffers(3, bufs);
    glDeleteProgram(prog);
}
}  // namespace

static void BM_Instanced(benchmark::State& s) {
    Draw(s, Mode::Instanced);
}
static void BM_Merged(benchmark::State& s) {
    Draw(s, Mode::Merged);
}
static void BM_MergedOneInstance(benchmark::State& s) {
    Draw(s, Mode::MergedOneInstance);
}
BENCHMARK(BM_Instanced)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Merged)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MergedOneInstance)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
