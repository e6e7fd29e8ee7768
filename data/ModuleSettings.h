#pragma once
// The installation's settings of the module: where a self-opened connection
// goes and the role password. Read from the environment (KORVA_SERVER_NAME,
// KORVA_USER_NAME, KORVA_PASSWORD, KORVA_ROLE_PASSWORD) over a settings file
// of lines KEY=value: the file named by KORVA_SETTINGS, else "korva.conf"
// where InstallationFile finds it. Nothing secret is built into the module.
#include <string>
#include <vector>

namespace korva::data {

struct ModuleSettings {
    std::string serverName;   // the database the connection logs in to by itself
    std::string userName;
    std::string password;
    std::string rolePassword; // enables KORVA_USER on a self-opened session

    static ModuleSettings Load();
};

// Folder of the running program (the host's executable, not this library).
std::string HostExecutableDir();

// The folders of the installation's files (korva.conf, traducaodevexpress.ini)
// for a program in programDir, first first: beside the program, where the
// suite keeps them; then the folder "korva" of the configuration folder of
// the prefix the program is installed under (/etc/korva for a program in
// /usr/bin, PREFIX/etc/korva for PREFIX/bin).
std::vector<std::string> InstallationFolders(const std::string& programDir);

// The first of InstallationFolders(HostExecutableDir()) that holds the file;
// the path beside the host when none does.
std::string InstallationFile(const std::string& name);

} // namespace korva::data
