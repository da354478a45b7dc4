// slot_writer DIR START COUNT: saves rhythms START, START+1, ... to their slots in DIR,
// COUNT of them (0: until killed). Prints "ready" once the first save is complete.
// Exits with 0 when every save succeeded.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/file_storage.hpp"
#include "rhythms.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: slot_writer DIR START COUNT\n");
        return 2;
    }
    sb::FileStorage storage(argv[1]);
    const long start = std::atol(argv[2]), count = std::atol(argv[3]);
    sb::test::NoImages images;
    sb::World world(images);
    sb::test::add_cells(world);
    sb::GlobalState g;
    int failed = 0;
    for (long i = start; count == 0 || i < start + count; ++i) {
        sb::test::set_rhythm(i, g, world);
        if (!sb::write_slot_file(storage, g, world, sb::test::slot_of_rhythm(i))) ++failed;
        if (i == start) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
    }
    return failed == 0 ? 0 : 1;
}
