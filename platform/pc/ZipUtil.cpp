#include "platform/pc/ZipUtil.h"

#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

namespace vorn::platform {
namespace fs = std::filesystem;

namespace {

struct Entry {
    zip_uint64_t index;
    fs::path target;
    bool directory;
    uint64_t size;
};

struct Closer {
    void operator()(zip_t* z) const { zip_discard(z); }
};

bool Inside(const fs::path& base, const fs::path& target) {
    auto b = base.lexically_normal().string();
    auto t = target.lexically_normal().string();
    if (!b.empty() && b.back() != '/') b += '/';
    return t.rfind(b, 0) == 0 && t.size() > b.size();
}

ZipUtil::Result Fail(std::string error) {
    ZipUtil::Result r;
    r.error = std::move(error);
    return r;
}

// Files moved into place and folders made for them, so that a failure part-way can take
// every one of them back.
struct Placement {
    std::vector<fs::path> files;
    std::vector<fs::path> folders;  // made here, in the order made

    bool MakeFolders(const fs::path& folder) {
        std::vector<fs::path> missing;
        for (fs::path p = folder; !p.empty() && !fs::exists(p); p = p.parent_path())
            missing.push_back(p);
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            std::error_code ec;
            if (!fs::create_directory(*it, ec) && ec) return false;
            folders.push_back(*it);
        }
        return true;
    }
    void Undo() {
        std::error_code ec;
        for (auto& f : files) fs::remove(f, ec);
        for (auto it = folders.rbegin(); it != folders.rend(); ++it) fs::remove(*it, ec);
    }
};

// A fresh folder beside the target, on the same file system, for the inflated entries.
fs::path StagingFolder(const fs::path& base) {
    static std::atomic<uint64_t> next{0};
    for (;;) {
        fs::path p =
            base.parent_path() / ("." + base.filename().string() + ".extract-" +
                                  std::to_string(::getpid()) + "-" + std::to_string(next++));
        std::error_code ec;
        if (fs::create_directory(p, ec)) return p;
        if (ec) return {};
    }
}

// Inflates one entry into `path`; false when it cannot be read or says more than it declared.
bool Inflate(zip_t* archive, const Entry& e, const fs::path& path) {
    zip_file_t* in = zip_fopen_index(archive, e.index, 0);
    if (!in) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    char buf[64 * 1024];
    uint64_t written = 0;
    zip_int64_t n = 0;
    bool failed = !out;
    while (!failed && (n = zip_fread(in, buf, sizeof buf)) > 0) {
        written += static_cast<uint64_t>(n);
        if (written > e.size) {  // more than the entry declared
            failed = true;
            break;
        }
        out.write(buf, n);
        failed = !out;
    }
    if (n < 0) failed = true;
    zip_fclose(in);
    out.close();
    return !failed && out;
}

}  // namespace

ZipUtil::Result ZipUtil::ExtractZip(const std::string& zipFilePath, const std::string& extractPath,
                                    uint64_t maxBytes) {
    int code = 0;
    std::unique_ptr<zip_t, Closer> archive(zip_open(zipFilePath.c_str(), ZIP_RDONLY, &code));
    if (!archive) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        std::string text = zip_error_strerror(&err);
        zip_error_fini(&err);
        return Fail("cannot open " + zipFilePath + ": " + text);
    }
    std::error_code ec;
    fs::path base = fs::weakly_canonical(fs::absolute(extractPath), ec);
    if (ec) return Fail("cannot resolve " + extractPath + ": " + ec.message());

    // First every entry is checked; nothing is written unless all of them pass.
    std::vector<Entry> entries;
    std::set<std::string> targets;
    uint64_t total = 0;
    zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return Fail("unreadable entry " + std::to_string(i));
        std::string name = st.name;
        if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos)
            return Fail("entry \"" + name + "\" has no relative path");
        bool directory = name.back() == '/';
        // Resolving through what exists already also catches links inside the folder.
        fs::path target = fs::weakly_canonical(base / fs::path(name), ec);
        if (ec || !Inside(base, target))
            return Fail("entry \"" + name + "\" would be extracted outside " + extractPath);
        if (!targets.insert(target.lexically_normal().string()).second)
            return Fail("entry \"" + name + "\" appears twice");
        if (!directory && fs::exists(target))
            return Fail("file already exists: " + target.string());
        uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        // Checked: a declared size near 2^64 must not wrap the total past the cap.
        if (size > maxBytes - total) return Fail("archive inflates past the limit");
        total += size;
        entries.push_back({static_cast<zip_uint64_t>(i), target, directory, size});
    }

    // Then everything is inflated into a staging folder, and moved into place only when every
    // entry came out whole; a failure takes back whatever was placed.
    fs::create_directories(base.parent_path(), ec);
    fs::path staging = StagingFolder(base);
    if (staging.empty()) return Fail("cannot make a staging folder beside " + extractPath);
    struct Cleanup {
        fs::path path;
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } cleanup{staging};
    std::vector<std::pair<fs::path, fs::path>> moves;  // staged file, target
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (e.directory) continue;
        fs::path staged = staging / std::to_string(i);
        if (!Inflate(archive.get(), e, staged)) return Fail("cannot extract " + e.target.string());
        moves.emplace_back(staged, e.target);
    }
    Placement placed;
    if (!placed.MakeFolders(base)) {
        placed.Undo();
        return Fail("cannot create " + extractPath);
    }
    for (const auto& e : entries) {
        if (e.directory && !placed.MakeFolders(e.target)) {
            placed.Undo();
            return Fail("cannot create " + e.target.string());
        }
    }
    Result result;
    for (const auto& [staged, target] : moves) {
        if (!placed.MakeFolders(target.parent_path()) || fs::exists(target)) {
            placed.Undo();
            return Fail("cannot place " + target.string());
        }
        fs::rename(staged, target, ec);
        if (ec) {
            placed.Undo();
            return Fail("cannot place " + target.string() + ": " + ec.message());
        }
        placed.files.push_back(target);
        ++result.files;
    }
    result.ok = true;
    return result;
}

}  // namespace vorn::platform
