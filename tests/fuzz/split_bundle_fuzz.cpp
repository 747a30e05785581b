// The bundle splitter over the fuzz bytes as a bundle, run inside a fresh
// temporary folder: the files it leaves there, their names and bytes, must
// be those that the bundle's format gives when read plainly: pieces of a
// line or 2046 characters, a form feed first naming a file, the rest its
// text written with CR LF line ends.
//
// Bytes: the bundle. One whose name lines could name a file outside the
// folder (a "/" or "\" anywhere, or a name that begins with "..") is refused.
#include "tools/prendle/split_bundle.h"

#include "fuzz_support.h"
#include "tests/plain/text_mode.h"

#include <cstdlib>
#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>

namespace {

constexpr std::size_t kPiece = 2046;
constexpr std::size_t kNameMax = 255; // the longest name the folder takes

std::string folder;

void empty_folder()
{
    DIR* d = opendir(".");
    fuzz::require(d != nullptr, "opendir");
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            fuzz::require(unlink(name.c_str()) == 0, "unlink");
    }
    closedir(d);
}

void remove_folder()
{
    if (folder.empty() || chdir(folder.c_str()) != 0)
        return;
    empty_folder();
    if (chdir("/") == 0)
        rmdir(folder.c_str());
}

std::string read_file(const std::string& name)
{
    std::string r;
    FILE* f = std::fopen(name.c_str(), "rb");
    fuzz::require(f != nullptr, "fopen a file left");
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        r.append(buf, n);
    std::fclose(f);
    return r;
}

// The files that the bundle gives, by name, with their bytes.
std::map<std::string, std::string> split_plainly(std::string_view bundle)
{
    std::string text = plain::read_text(bundle);
    std::map<std::string, std::string> files;
    std::string current;
    bool open = false;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t lf = text.find('\n', i);
        std::size_t end = lf == std::string::npos || lf - i >= kPiece ? i + kPiece : lf + 1;
        std::string_view piece = std::string_view(text).substr(i, end - i);
        i += piece.size();
        if (piece[0] != '\f') {
            if (open)
                files[current] += plain::encode_text(piece);
            continue;
        }
        std::size_t cut = piece.find_first_of(std::string_view("\n\r\x1a", 3), 1);
        std::string name(piece.substr(1, cut == std::string::npos ? cut : cut - 1));
        // An empty name, ".", a name too long for the folder and a name
        // that holds a NUL make no file.
        open = !name.empty() && name != "." && name.size() <= kNameMax &&
               name.find('\0') == std::string::npos;
        if (open) {
            current = name;
            files[current].clear();
        }
    }
    return files;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/split_bundle_fuzz.XXXXXX";
    fuzz::require(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    folder = pattern;
    fuzz::require(chdir(folder.c_str()) == 0, "chdir into the temporary folder");
    std::atexit(remove_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bundle(reinterpret_cast<const char*>(data), size);
    if (bundle.find_first_of("/\\") != std::string_view::npos ||
        bundle.find("\f..") != std::string_view::npos)
        return -1;
    static fuzz::MemFile file;
    file.set(bundle);
    {
        con::Stream in;
        fuzz::require(con::open_stream(in, file.name(), "r"), "open the bundle");
        fuzz::require(prendle::split_bundle(in, file.name()), "a write failed");
    }
    std::map<std::string, std::string> want = split_plainly(bundle);
    std::size_t left = 0;
    DIR* d = opendir(".");
    fuzz::require(d != nullptr, "opendir");
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        left++;
        auto it = want.find(name);
        fuzz::require(it != want.end(), "a file the bundle does not name");
        fuzz::require(read_file(name) == it->second, "a file's bytes differ from its section");
    }
    closedir(d);
    fuzz::require(left == want.size(), "a file the bundle names is missing");
    empty_folder();
    return 0;
}
