// mixer_runtime.cpp: what the C library inside mixer.wasm would import from a host, done
// inside the module, so that it instantiates with no imports at all (an audio worklet has
// no Emscripten runtime to offer them). Kept apart from mixer_main.cpp: the C library's own
// declarations of these carry import attributes, and no header is included here.
#include <cstddef>

extern "C" {

// The allocator grew the memory: nothing to do, the worklet takes new views of it.
void emscripten_notify_memory_growth(size_t) {}

// abort() (an allocation past the memory's limit, say) ends in a trap: the worklet's
// process() throws, and the node goes silent rather than rendering garbage.
[[noreturn]] void __wasi_proc_exit(unsigned) { __builtin_trap(); }
}
