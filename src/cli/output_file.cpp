/*
 * Writes each command output either to standard output or through rook::ReplaceFileContent.
 * Outputs keeps the set of names reserved in this run, so that two outputs cannot claim one name,
 * and it refuses files that exist unless --force was given. Reserve and WriteReserved split the
 * check from the write: the check runs on the calling thread and touches the set, while the write
 * touches nothing shared. WriteBack writes the input itself and skips these checks.
 */
#include "cli/output_file.h"

#include "cli/arguments.h"
#include "container/status_line.h"
#include "runtime/file.h"
#include "runtime/file_replacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

namespace inkswap::cli {

namespace {

bool WriteStandardOutput(std::span<const std::uint8_t> bytes, std::string& reason) {
    // Binary output is refused while standard output is a terminal.
    if (::isatty(STDOUT_FILENO) == 1) {
        reason = "standard output is a terminal: give -o FILE";
        return false;
    }
    // The flush makes a failed write show up here and not later at exit.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0) {
        reason = "could not be written to standard output";
        return false;
    }
    return true;
}

bool Replace(const std::string& name, std::span<const std::uint8_t> bytes, std::string& reason) {
    // ReplaceFileContent takes a 32-bit count, so anything larger is refused before the cast could
    // wrap.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX) ||
        !rook::ReplaceFileContent(name.c_str(), bytes.data(),
                                  static_cast<std::int32_t>(bytes.size()))) {
        reason = name + " could not be written";
        return false;
    }
    return true;
}

} // namespace

bool Outputs::Write(const std::string& name, std::span<const std::uint8_t> bytes,
                    std::string& reason) {
    if (name == StandardStream) {
        return WriteStandardOutput(bytes, reason);
    }
    if (!Reserve(name, reason)) {
        return false;
    }
    if (!Replace(name, bytes, reason)) {
        // The name is given back after a failed write, so a later output may still use it.
        Release(name);
        return false;
    }
    return true;
}

bool Outputs::Reserve(const std::string& name, std::string& reason) {
    // Names are compared as strings, so two spellings of one path are not caught here.
    if (written_.count(name) != 0) {
        reason = name + " would replace an output of this run";
        return false;
    }
    const std::int64_t size = rook::FileSize(name.c_str());
    if (size == rook::DirectoryFile) {
        reason = name + " is a folder";
        return false;
    }
    // Any result other than NoSuchFile, an empty file included, counts as an existing file.
    if (size != rook::NoSuchFile && !force_) {
        reason = name + " exists (use --force to replace it)";
        return false;
    }
    written_.insert(name);
    return true;
}

bool Outputs::WriteReserved(const std::string& name, std::span<const std::uint8_t> bytes,
                            std::string& reason) {
    // Static and touching nothing of Outputs, so it may run on any thread once Reserve has
    // succeeded.
    return Replace(name, bytes, reason);
}

bool Outputs::WriteBack(const std::string& name, std::span<const std::uint8_t> bytes,
                        std::string& reason) {
    if (name == StandardStream) {
        return WriteStandardOutput(bytes, reason);
    }
    // Writing back neither reserves the name nor checks that the file exists, since the file is
    // the input itself.
    return Replace(name, bytes, reason);
}

bool SameFile(const std::string& first, const std::string& second) {
    // A standard stream is never taken as the same file as anything.
    if (first == StandardStream || second == StandardStream) {
        return false;
    }
    struct stat one {};
    struct stat other {};
    // The same device and inode mean the same file, so a hard link or a differently spelled path
    // still matches. If either stat fails, the result is false.
    return ::stat(first.c_str(), &one) == 0 && ::stat(second.c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

std::string InFolder(const std::string& folder, const std::string& name) {
    const std::string plain = FileNameOf(name.c_str());
    // Only FileNameOf's part of the name is kept. A folder that is empty or already ends in a
    // slash gets no extra slash, so "out/" and "out" both give "out/" followed by that name.
    if (folder.empty() || folder.back() == '/') {
        return folder + plain;
    }
    return folder + "/" + plain;
}

} // namespace inkswap::cli
