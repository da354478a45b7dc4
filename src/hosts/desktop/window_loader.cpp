/*
 * Finds the running binary through /proc, derives from its folder where the assets and the window
 * module lie, and maps that module on request. The loader tries the place beside the binary before
 * the installed one, calls the module's entry, and hands out its table only if the ABI number and
 * options size match. No result is cached: each call works out the paths again.
 */
#include "hosts/desktop/window_loader.hpp"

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

constexpr const char* kModuleName = "stepbeat-window.so";

bool is_file(const std::string& path) {
    // With an error_code, a lookup that fails counts as no file instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string executable_dir() {
    // As SDL_GetBasePath() finds it on Linux: the kernel's link to the running file.
    std::vector<char> buf(4096);
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return "./";
    std::string path(buf.data(), static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    // The slash is kept so that callers can append names directly: /opt/bin/stepbeat gives
    // /opt/bin/.
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string installed_assets_dir() {
    const std::string base = executable_dir();
    std::error_code ec;
    for (const std::string& dir : {base + "assets", base + "../share/stepbeat/assets"})
        if (std::filesystem::is_directory(dir + "/sounds", ec)) return dir;
    return base + "assets";
}

const WindowModule* load_window_module(std::ostream& err) {
    const std::string base = executable_dir();
    // The build tree keeps the module beside the binary; an install under lib/.
    const std::string built = base + kModuleName;
    const std::string installed = base + STEPBEAT_MODULE_DIR + "/" + kModuleName;
    const std::string& path = is_file(built) ? built : installed;
    if (!is_file(path)) {
        err << "stepbeat: the window's module " << installed << " is missing; reinstall stepbeat (--headless and export work without it)\n";
        return nullptr;
    }
    // RTLD_NOW makes an unresolved function fail here, with a message, rather than at its first
    // call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        err << "stepbeat: the window's module " << path << " cannot be loaded: " << (why ? why : "unknown error") << "\n";
        return nullptr;
    }
    using Entry = const WindowModule* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "stepbeat_window_module"));
    const WindowModule* module = entry ? entry() : nullptr;
    // The order matters: a null table is ruled out first, then abi, and only then is options_size
    // read.
    if (!module || module->abi != kWindowModuleAbi || module->options_size != sizeof(WindowOptions)) {
        err << "stepbeat: the window's module " << path << " belongs to another build of stepbeat; reinstall stepbeat\n";
        dlclose(handle);
        return nullptr;
    }
    // Kept mapped to the end: the window's objects live in it.
    return module;
}

}  // namespace sb
