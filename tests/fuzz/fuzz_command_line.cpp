// Fuzzes the command line: arguments split at NUL bytes. Parsing never crashes, and a
// refused command line always says why.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/cli.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    if (size == 0) args.clear();
    sb::CommandLine cl;
    std::string error;
    if (!sb::parse_command_line(args, cl, error) && error.empty()) std::abort();
    return 0;
}
