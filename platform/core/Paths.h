#pragma once
// Where the program and its files are.

#include <string>

namespace platform {

// Folder of the running executable with a trailing '/', e.g. "/opt/vent/bin/".
// Tests may override it (setProgramFolder) so a program's files come from a temp folder.
std::string programFolder();
void setProgramFolder(std::string folder);   // "" restores the real one
// The process's current directory, without a trailing '/'.
std::string currentDirectory();
// Appends a file name to a folder, inserting '/' only when needed.
std::string joinPath(const std::string& folder, const std::string& name);
// "dir/name.ext" -> "name.ext" / "dir/" / ".ext".
std::string extractFileName(const std::string& path);
std::string extractFilePath(const std::string& path);
std::string extractFileExt(const std::string& path);
bool fileExists(const std::string& path);

} // namespace platform
