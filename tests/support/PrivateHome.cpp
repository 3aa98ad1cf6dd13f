// Every test program keeps its settings, local data and cache in a folder of
// its own, removed when it ends: the tool windows save "PositionForms.pfs"
// when they close, and a place saved by one test must neither reach the
// next test nor the user's own settings.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

class PrivateHome {
public:
    PrivateHome() {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "nuv-home-XXXXXX").string();
        if (error || !::mkdtemp(pattern.data())) return;  // the tests then run with the caller's folders
        folder_ = pattern;
        for (const auto& [name, sub] : {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"},
                                        std::pair{"XDG_CACHE_HOME", "cache"}})
            ::setenv(name, (folder_ / sub).c_str(), 1);
    }
    ~PrivateHome() {
        // A forked child that ends normally must not take the folder from its parent.
        if (folder_.empty() || ::getpid() != owner_) return;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::filesystem::path folder_;
    pid_t owner_ = ::getpid();
};

const PrivateHome privateHome;

}  // namespace
