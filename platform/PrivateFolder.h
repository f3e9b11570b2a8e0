#pragma once

#include <string>

// A fresh folder in the temporary directory that only this user can enter (mode 0700), made
// with mkdtemp so that no other user can guess, race or pre-create its name. Its files, which
// the program names itself, are removed with it when the object goes.
class PrivateFolder
{
public:
    // `prefix` starts the folder's name; the temporary directory is $TMPDIR, else /tmp.
    explicit PrivateFolder(const std::string &prefix);
    ~PrivateFolder();

    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    bool isValid() const { return !path.empty(); }
    // The folder's path without a trailing "/"; empty when it could not be made.
    const std::string &folderPath() const { return path; }
    // The name pattern that was tried, and the errno value of the failure (0 when it was made).
    const std::string &triedPattern() const { return pattern; }
    int failure() const { return error; }

private:
    std::string pattern;
    std::string path;
    int error = 0;
};
