#include "hosts/desktop/module_loader.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#ifndef STEPBEAT_MODULE_DIR
#define STEPBEAT_MODULE_DIR "../lib/stepbeat"
#endif

namespace sb {

namespace {

bool is_file(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string executable_dir() {
    // As SDL_GetBasePath() finds it on Linux: the kernel's link to the running file.
    std::vector<char> buf(4096);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return "./";
    std::string path(buf.data(), static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string installed_assets_dir() {
    const std::string base = executable_dir();
    std::error_code ec;
    for (const std::string& dir : {base + "assets", base + "../share/stepbeat/assets"})
        if (std::filesystem::is_directory(dir + "/sounds", ec)) return dir;
    return base + "assets";
}

namespace {

// The module NAME's entry point SYMBOL, called; nullptr and why not when the file is
// missing or cannot be mapped, or has no such entry. `path` is where it was looked for. A mapped module stays
// mapped to the end: the objects it makes live in it.
template <class Module>
const Module* open_module(const char* name, const char* symbol, std::string& path, std::string& why) {
    const std::string base = executable_dir();
    const std::string built = base + name;
    const std::string installed =
        std::filesystem::path(base + STEPBEAT_MODULE_DIR + "/" + name).lexically_normal().string();
    path = is_file(built) ? built : installed;
    if (!is_file(path)) {
        why = "is missing";
        return nullptr;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        why = std::string("cannot be loaded: ") + (e ? e : "unknown error");
        return nullptr;
    }
    using Entry = const Module* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, symbol));
    const Module* module = entry ? entry() : nullptr;
    if (!module) {
        why = "is not stepbeat's";
        dlclose(handle);
    }
    return module;
}

}  // namespace

const WindowModule* load_window_module(std::ostream& err) {
    std::string path, why;
    const auto* module = open_module<WindowModule>("stepbeat-window.so", "stepbeat_window_module", path, why);
    if (module && (module->abi != kWindowModuleAbi || module->options_size != sizeof(WindowOptions))) {
        module = nullptr;
        why = "belongs to another build of stepbeat";
    }
    if (!module)
        err << "stepbeat: the window's module " << path << " " << why
            << "; reinstall stepbeat (exports and headless runs without screenshots need no window)\n";
    return module;
}

const SoundModule* load_sound_module(std::string& why) {
    static std::string failed;
    static const SoundModule* module = [] {
        std::string path, said;
        const auto* m = open_module<SoundModule>("stepbeat-sound.so", "stepbeat_sound_module", path, said);
        if (m && m->abi != kSoundModuleAbi) {
            m = nullptr;
            said = "belongs to another build of stepbeat";
        }
        if (!m) failed = "the sound file module " + path + " " + said;
        return m;
    }();
    if (!module) why = failed;
    return module;
}

}  // namespace sb
