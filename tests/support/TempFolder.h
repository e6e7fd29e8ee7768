#pragma once
// A folder of its own under the system's temporary folder, removed with
// everything in it when the object goes.
#include <string>

namespace korva::test {

class TempFolder {
public:
    // tag names the folder for whoever finds one left behind by a crash.
    explicit TempFolder(const std::string& tag = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // A path inside the folder (the file need not exist).
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace korva::test
