#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// Points HOME at a fresh empty folder for the object's lifetime, so the framework resolves the
// documents and settings folders inside it and a test never touches the real user's files.
// Create it before anything asks the framework for a folder.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const char* home = std::getenv("HOME"))
        {
            hadHome = true;
            previousHome = home;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "sprax-home-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path = pattern;
        setenv("HOME", path.c_str(), 1);
    }

    ~TemporaryHome()
    {
        if (hadHome)
            setenv("HOME", previousHome.c_str(), 1);
        else
            unsetenv("HOME");
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::filesystem::path& folder() const noexcept { return path; }

private:
    std::filesystem::path path;
    std::string previousHome;
    bool hadHome = false;
};
