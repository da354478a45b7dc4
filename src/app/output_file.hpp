// output_file.hpp: a file that appears whole or not at all. It is written under a
// temporary name in its own directory (.<name>.tmp-XXXXXX), flushed to the disk and
// renamed over the final name only when complete; until then a file already standing
// there is untouched, and a temporary file that is not committed is removed, whatever
// cut the writing short: an error, an exception, or SIGINT, SIGTERM or SIGHUP (the
// handler removes it and ends the process as the signal would have).
//
// What stands at the final name is treated as a save treats a slot file: a link is
// followed, so that the link stays and the file it names is replaced; anything but a
// regular file (a FIFO, a device, a directory) is refused, and so is a file the user made
// read-only, even for root.
//
// The temporary file is locked (flock) from its creation to its rename. One that a
// killed export left (unlocked, older than a minute: FileStorage's rule for slot files)
// is removed by the next export to the same name.
// Limits: POSIX; one file at a time is removed on a signal (an export writes one).
#pragma once

#include <string>

namespace sb {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Whether a file may be written at `path` (see above), and where it really goes
    // (`path`, or the file a link there names). False with the reason.
    static bool check(const std::string& path, std::string& target, std::string& why);
    // Checks `path` and reserves the temporary file beside where it goes. False with the
    // reason.
    bool create(const std::string& path, std::string& why);
    // Where the writer writes.
    const std::string& temp_path() const { return temp_; }
    // Starts writing what has been written so far to the disk, without waiting, so
    // that the flush at commit has little left to wait for.
    void start_writeback();
    // Flushes the written file to the disk and renames it to the final name.
    bool commit(std::string& why);
    // Removes the temporary file now.
    void discard();

private:
    std::string target_, temp_;
    int fd_ = -1;  // kept open for the flush and the lock: the writers open the file by its name
    bool armed_ = false;  // the signal handlers remove this temporary file
};

// The directory a file of that path goes into ("." for a bare name).
std::string parent_dir(const std::string& path);

// At start-up, in every mode: a write past a file-size limit (ulimit -f) then fails with
// EFBIG and is reported as any failed write, instead of SIGXFSZ ending the process
// without a word and leaving its temporary file.
void ignore_file_size_signal();

}  // namespace sb
