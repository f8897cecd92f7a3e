// Fuzzes the boxes file's loader: any bytes load or are reported, never a crash or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& s = fuzz::Store();
    fuzz::Clear(s);
    s.WriteText(s.BoxesFile(), std::string(reinterpret_cast<const char*>(data), size));
    s.gm->LoadBoxesData();
    s.Frames(1);  // the loaded units and boxes build their products
    return 0;
}
