#pragma once
// Built-in texts of the module's own controls (grid captions, date edit
// buttons, ...), replaceable per language by "traducaodevexpress.ini" beside
// the host's executable: one [section] per language, lines key=text.
#include <map>
#include <string>
#include <vector>

namespace korva::data {

class ControlTexts {
public:
    // Reads the INI file. Throws korva::Exception when the file exists but
    // cannot be read; returns false (nothing loaded) when there is no file.
    bool LoadFromFile(const std::string& path);
    // Index counted from 0 over the sections present, held within them.
    void SelectLanguage(int index);
    void SetActive(bool active) { active_ = active; }
    bool Active() const { return active_; }
    const std::string& SelectedSection() const { return selected_; }
    std::vector<std::string> Sections() const;
    // The translated text when active and present, else the built-in one.
    std::string Text(const std::string& key, const std::string& builtIn) const;

    // The process-wide instance the controls consult.
    static ControlTexts& Instance();

private:
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> sections_;
    std::string selected_;
    bool active_ = false;
};

} // namespace korva::data
