#include "platform/pc/ZipUtil.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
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
    fs::create_directories(extractPath, ec);
    if (ec) return Fail("cannot create " + extractPath + ": " + ec.message());
    fs::path base = fs::weakly_canonical(fs::absolute(extractPath), ec);
    if (ec) return Fail("cannot resolve " + extractPath + ": " + ec.message());

    // First every entry is checked; nothing is written unless all of them pass.
    std::vector<Entry> entries;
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
        if (!directory && fs::exists(target))
            return Fail("file already exists: " + target.string());
        uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        total += size;
        if (total > maxBytes) return Fail("archive inflates past the limit");
        entries.push_back({static_cast<zip_uint64_t>(i), target, directory, size});
    }

    Result result;
    for (auto& e : entries) {
        if (e.directory) {
            fs::create_directories(e.target, ec);
            if (ec) return Fail("cannot create " + e.target.string() + ": " + ec.message());
            continue;
        }
        fs::create_directories(e.target.parent_path(), ec);
        if (ec)
            return Fail("cannot create " + e.target.parent_path().string() + ": " + ec.message());
        zip_file_t* in = zip_fopen_index(archive.get(), e.index, 0);
        if (!in) return Fail(std::string("cannot read entry: ") + zip_strerror(archive.get()));
        std::ofstream out(e.target, std::ios::binary | std::ios::trunc);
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
        if (failed) return Fail("cannot extract " + e.target.string());
        ++result.files;
    }
    result.ok = true;
    return result;
}

}  // namespace vorn::platform
