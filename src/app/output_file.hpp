// output_file.hpp: a file that appears whole or not at all. It is written under a
// temporary name in its own directory (.<name>.tmp-XXXXXX), flushed to the disk and
// renamed over the final name only when complete; until then a file already standing
// there is untouched, and a temporary file that is not committed is removed, whatever
// cut the writing short (an error, an exception).
// Limits: POSIX; a link at the final name is replaced by the file, not followed.
#pragma once

#include <string>

namespace sb {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Reserves the temporary file beside `path`. False with the system's reason.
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
    std::string path_, temp_;
    int fd_ = -1;  // kept open for the flush: the writers open the file by its name
};

// The directory a file of that path goes into ("." for a bare name).
std::string parent_dir(const std::string& path);

}  // namespace sb
