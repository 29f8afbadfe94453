// quelvor-seal: the post-link step that stores the reference value of the
// library's software integrity test in the library file.
//
//   quelvor-seal code LIBRARY OUTPUT   writes the bytes the integrity test hashes
//   quelvor-seal store LIBRARY DIGEST  stores their SHA-256 digest (64 hex digits)
//
// seal.cmake runs the two with CMake's own SHA-256 between them. It reads ELF
// shared objects and 64-bit Windows images. The tool runs on the build machine,
// for cross builds too, so it uses nothing but the C++ library (and the system's
// ELF header); it shares only the record's layout with the library.
#include <elf.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/seal.hpp"

namespace {

using quelvor::SealRecord;

struct Range {
    std::uint64_t offset;
    std::uint64_t size;
};

// What the tool needs of a library file.
struct Image {
    std::vector<Range> code;     // file ranges of the code, in file order
    std::uint64_t record = 0;    // file offset of the seal record
    std::uint64_t image_base = 0;  // where the file was linked to run (PE)
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "quelvor-seal: %s\n", what.c_str());
    std::exit(1);
}

template <typename T>
T read_at(const std::vector<unsigned char>& file, std::uint64_t offset) {
    if (offset > file.size() || file.size() - offset < sizeof(T)) fail("the file is cut short");
    T value;
    std::memcpy(&value, file.data() + offset, sizeof value);
    return value;
}

bool inside(std::uint64_t address, std::uint64_t start, std::uint64_t size) {
    return address >= start && address - start < size;
}

// A 64-bit little-endian ELF shared object: the code is every loadable
// executable segment. The loader maps those from the file unchanged, as long
// as no relocation targets them; such a library is refused here.
Image parse_elf(const std::vector<unsigned char>& file) {
    const auto eh = read_at<Elf64_Ehdr>(file, 0);
    if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_type != ET_DYN)
        fail("not a 64-bit little-endian ELF shared object");
    Image image;
    std::vector<Elf64_Phdr> exec;
    for (unsigned i = 0; i < eh.e_phnum; ++i) {
        const auto ph = read_at<Elf64_Phdr>(file, eh.e_phoff + std::uint64_t{i} * eh.e_phentsize);
        if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X) != 0) {
            if (ph.p_offset > file.size() || file.size() - ph.p_offset < ph.p_filesz) fail("a segment lies outside the file");
            image.code.push_back({ph.p_offset, ph.p_filesz});
            exec.push_back(ph);
        }
        if (ph.p_type == PT_DYNAMIC) {
            for (std::uint64_t at = ph.p_offset; at + sizeof(Elf64_Dyn) <= ph.p_offset + ph.p_filesz;
                 at += sizeof(Elf64_Dyn)) {
                const auto dyn = read_at<Elf64_Dyn>(file, at);
                if (dyn.d_tag == DT_NULL) break;
                if (dyn.d_tag == DT_TEXTREL || (dyn.d_tag == DT_FLAGS && (dyn.d_un.d_val & DF_TEXTREL) != 0))
                    fail("the library has relocations in its code (text relocations)");
            }
        }
    }
    if (image.code.empty()) fail("no executable segment");

    const auto names = read_at<Elf64_Shdr>(file, eh.e_shoff + std::uint64_t{eh.e_shstrndx} * eh.e_shentsize);
    bool found = false;
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        const auto sh = read_at<Elf64_Shdr>(file, eh.e_shoff + std::uint64_t{i} * eh.e_shentsize);
        if (sh.sh_type == SHT_RELA || sh.sh_type == SHT_REL) {
            const std::uint64_t entry = sh.sh_type == SHT_RELA ? sizeof(Elf64_Rela) : sizeof(Elf64_Rel);
            for (std::uint64_t at = sh.sh_offset; at + entry <= sh.sh_offset + sh.sh_size; at += entry) {
                const auto target = read_at<Elf64_Addr>(file, at);  // r_offset comes first in both
                for (const Elf64_Phdr& ph : exec)
                    if (inside(target, ph.p_vaddr, ph.p_memsz)) fail("a relocation falls inside the code");
            }
        }
        if (sh.sh_name >= names.sh_size) continue;
        const std::uint64_t name_at = names.sh_offset + sh.sh_name;
        const std::size_t want = sizeof quelvor::kSealSection;
        if (name_at + want <= file.size() && std::memcmp(file.data() + name_at, quelvor::kSealSection, want) == 0) {
            if (sh.sh_type != SHT_PROGBITS || sh.sh_size < sizeof(SealRecord)) fail("the seal section is malformed");
            image.record = sh.sh_offset;
            found = true;
        }
    }
    if (!found) fail(std::string("no ") + quelvor::kSealSection + " section");
    for (const Range& r : image.code)
        if (image.record + sizeof(SealRecord) > r.offset && image.record < r.offset + r.size)
            fail("the seal record lies inside the code");
    return image;
}

// A 64-bit Windows image (PE32+): the code is every executable section, as
// many bytes as the file holds of it. The loader adds the move of the image to
// each address the base relocation table lists, and the integrity test takes
// them back; only the 32- and 64-bit address forms may fall in the code.
Image parse_pe(const std::vector<unsigned char>& file) {
    constexpr std::uint32_t kExecute = 0x20000000;  // IMAGE_SCN_MEM_EXECUTE
    constexpr std::uint32_t kBaseRelocations = 5;   // data directory index
    const auto nt = read_at<std::uint32_t>(file, 0x3C);
    if (read_at<std::uint32_t>(file, nt) != 0x00004550) fail("not a PE image");
    const auto sections = read_at<std::uint16_t>(file, nt + 6);
    const auto optional_size = read_at<std::uint16_t>(file, nt + 20);
    const std::uint64_t opt = nt + 24;
    if (read_at<std::uint16_t>(file, opt) != 0x20B) fail("not a 64-bit PE image");
    Image image;
    image.image_base = read_at<std::uint64_t>(file, opt + 24);

    struct Section {
        std::uint32_t rva, size, raw_offset;  // size: the bytes the file holds
        bool code;
    };
    std::vector<Section> table;
    bool found = false;
    for (unsigned i = 0; i < sections; ++i) {
        const std::uint64_t at = opt + optional_size + 40u * i;
        const auto name = read_at<std::array<char, 8>>(file, at);
        const auto virtual_size = read_at<std::uint32_t>(file, at + 8);
        const auto rva = read_at<std::uint32_t>(file, at + 12);
        const auto raw_size = read_at<std::uint32_t>(file, at + 16);
        const auto raw_offset = read_at<std::uint32_t>(file, at + 20);
        const auto flags = read_at<std::uint32_t>(file, at + 36);
        const std::uint32_t size = virtual_size < raw_size ? virtual_size : raw_size;
        if (std::uint64_t{raw_offset} + size > file.size()) fail("a section lies outside the file");
        table.push_back({rva, size, raw_offset, (flags & kExecute) != 0});
        if (table.back().code) image.code.push_back({raw_offset, size});
        if (std::strncmp(name.data(), quelvor::kSealSection, name.size()) == 0) {
            if ((flags & kExecute) != 0 || size < sizeof(SealRecord)) fail("the seal section is malformed");
            image.record = raw_offset;
            found = true;
        }
    }
    if (image.code.empty()) fail("no executable section");
    if (!found) fail(std::string("no ") + quelvor::kSealSection + " section");

    auto file_offset = [&](std::uint32_t rva, std::uint32_t n) {
        for (const Section& s : table)
            if (rva >= s.rva && rva - s.rva + std::uint64_t{n} <= s.size) return std::uint64_t{s.raw_offset} + (rva - s.rva);
        fail("the base relocation table lies outside the file");
    };
    if (read_at<std::uint32_t>(file, opt + 108) > kBaseRelocations) {
        const auto dir_rva = read_at<std::uint32_t>(file, opt + 112 + 8 * kBaseRelocations);
        const auto dir_size = read_at<std::uint32_t>(file, opt + 112 + 8 * kBaseRelocations + 4);
        const std::uint64_t dir = dir_size ? file_offset(dir_rva, dir_size) : 0;
        for (std::uint32_t at = 0; at + 8 <= dir_size;) {
            const auto page = read_at<std::uint32_t>(file, dir + at);
            const auto block = read_at<std::uint32_t>(file, dir + at + 4);
            if (block < 8 || block > dir_size - at) fail("the base relocation table is malformed");
            for (std::uint32_t e = 8; e + 2 <= block; e += 2) {
                const auto entry = read_at<std::uint16_t>(file, dir + at + e);
                const unsigned type = entry >> 12;
                const std::uint32_t site = page + (entry & 0x0FFF);
                for (const Section& s : table)
                    if (s.code && site + 8 > s.rva && site < s.rva + s.size && type != 0 && type != 3 && type != 10)
                        fail("a relocation of a form the integrity test cannot undo falls in the code");
            }
            at += block;
        }
    }
    return image;
}

Image parse(const std::vector<unsigned char>& file) {
    if (file.size() >= 4 && std::memcmp(file.data(), ELFMAG, SELFMAG) == 0) return parse_elf(file);
    if (file.size() >= 0x40 && file[0] == 'M' && file[1] == 'Z') return parse_pe(file);
    fail("not a library this tool knows");
}

std::vector<unsigned char> load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot open " + path);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

SealRecord record_of(const std::vector<unsigned char>& file, const Image& image) {
    const auto rec = read_at<SealRecord>(file, image.record);
    if (std::memcmp(rec.magic, quelvor::kSealMagic, sizeof rec.magic) != 0) fail("the seal record has no magic");
    if (rec.state != quelvor::kSealAwaiting && rec.state != quelvor::kSealSealed)
        fail("the library's record says it is not to be sealed");
    return rec;
}

int write_code(const std::string& library, const std::string& output) {
    const std::vector<unsigned char> file = load(library);
    const Image image = parse(file);
    (void)record_of(file, image);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    for (const Range& r : image.code)
        out.write(reinterpret_cast<const char*>(file.data() + r.offset), static_cast<std::streamsize>(r.size));
    out.close();
    if (!out) fail("cannot write " + output);
    return 0;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int store(const std::string& library, const std::string& hex) {
    const std::vector<unsigned char> file = load(library);
    const Image image = parse(file);
    SealRecord rec = record_of(file, image);
    if (hex.size() != 2 * sizeof rec.digest) fail("the digest must be 64 hex digits");
    for (std::size_t i = 0; i < sizeof rec.digest; ++i) {
        const int hi = hex_value(hex[2 * i]), lo = hex_value(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) fail("the digest must be 64 hex digits");
        rec.digest[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    rec.state = quelvor::kSealSealed;
    rec.image_base = image.image_base;
    std::fstream io(library, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(image.record));
    io.write(reinterpret_cast<const char*>(&rec), sizeof rec);
    io.close();
    if (!io) fail("cannot write " + library);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "code") == 0) return write_code(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "store") == 0) return store(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: quelvor-seal code LIBRARY OUTPUT\n"
                 "       quelvor-seal store LIBRARY DIGEST\n");
    return 2;
}
