// The ZIP archive module from the command line, for the conformance test
// that holds it to other programs' archives:
//
//   zip_tool list ARCHIVE                 one line per member: index, name,
//                                         size, CRC-32 (hex), "readable" or
//                                         "passed over"; then notes and damage
//   zip_tool extract ARCHIVE INDEX FILE   the member's data into FILE
//   zip_tool replace ARCHIVE INDEX FILE   the member made to hold FILE's bytes
//
// Fails (status 1) when the archive does not read or the member cannot be
// read or replaced.

#include "container/zip_archive.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

bool ReadAll(const char* name, Bytes& bytes) {
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    const std::streamsize size = in.tellg();
    if (!in || size < 0) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

bool WriteAll(const char* name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int List(const inkswap::ZipDirectory& directory) {
    for (std::size_t i = 0; i < directory.Members.size(); ++i) {
        const inkswap::ZipMember& member = directory.Members[i];
        std::printf("%zu\t%s\t%llu\t%08x\t%s\n", i, member.Name.c_str(),
                    static_cast<unsigned long long>(member.Size), member.Crc,
                    member.Readable ? "readable" : "passed over");
    }
    for (const std::string& note : directory.Notes) {
        std::printf("note: %s\n", note.c_str());
    }
    if (!directory.Damage.empty()) {
        std::printf("damage: %s\n", directory.Damage.c_str());
    }
    return 0;
}

int Extract(const Bytes& bytes, const inkswap::ZipDirectory& directory, std::size_t index,
            const char* name) {
    Bytes data;
    std::string damage;
    if (index >= directory.Members.size() ||
        !inkswap::InflateMember(bytes, directory.Members[index], data, damage)) {
        std::fprintf(stderr, "zip_tool: member %zu does not read: %s\n", index, damage.c_str());
        return 1;
    }
    return WriteAll(name, data) ? 0 : 1;
}

int Replace(Bytes& bytes, const char* archive, std::size_t index, const char* name) {
    Bytes data;
    if (!ReadAll(name, data) || !inkswap::ReplaceMember(bytes, index, data)) {
        std::fprintf(stderr, "zip_tool: member %zu could not be replaced\n", index);
        return 1;
    }
    return WriteAll(archive, bytes) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 2 ? argv[1] : "";
    Bytes bytes;
    inkswap::ZipDirectory directory;
    if ((command != "list" && argc != 5) || (command == "list" && argc != 3)) {
        std::fprintf(stderr, "usage: zip_tool list ARCHIVE | extract|replace ARCHIVE INDEX FILE\n");
        return 2;
    }
    if (!ReadAll(argv[2], bytes) || !inkswap::ReadZipDirectory(bytes, directory)) {
        std::fprintf(stderr, "zip_tool: %s is no ZIP archive\n", argv[2]);
        return 1;
    }
    if (command == "list") {
        return List(directory);
    }
    const std::size_t index = std::strtoul(argv[3], nullptr, 10);
    if (command == "extract") {
        return Extract(bytes, directory, index, argv[4]);
    }
    if (command == "replace") {
        return Replace(bytes, argv[2], index, argv[4]);
    }
    std::fprintf(stderr, "zip_tool: no command %s\n", command.c_str());
    return 2;
}
